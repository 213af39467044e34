#pragma once
#include "engine/core/VTypedObject.h"
#include "framework/VantelPropertyBase.h"

// The damage numbers of one unit, published by its damageable for the other
// components (the player, blink on damage, the HUD's boss bars).
class VantelDamageInfoProperty : public VTypedObject, public VantelPropertyBase {
  VTYPE_DECLARE(VantelDamageInfoProperty)
public:
  VantelDamageInfoProperty() = default;
  ~VantelDamageInfoProperty() override = default;

  const char* getTypeName() const override { return GetTypeName(); }

  float damage = 0.0f;       // taken so far, between 0 and maxDamage
  float maxDamage = 100.0f;  // the unit dies at this damage
  bool canTakeDamage = true; // mirror of the damageable's switch
};
