#pragma once
#include "framework/VantelPropertyBase.h"

// Damage numbers of one entity, published by its damageable.
class VantelDamageInfoProperty : public VantelPropertyBase {
public:
  const char* getTypeName() const override { return "VantelDamageInfoProperty"; }

  float damage = 0.0f;
  float maxDamage = 100.0f;
  bool canTakeDamage = true;
};
