#pragma once
#include <cstdint>

#include "engine/core/VTypedObject.h"
#include "framework/VantelPropertyBase.h"
#include "players/PlayerNumber.h"

// Which player a unit (a buggy or one of its modules) belongs to.
class VantelPlayerProperty : public VTypedObject, public VantelPropertyBase {
  VTYPE_DECLARE(VantelPlayerProperty)
public:
  VantelPlayerProperty() = default;
  ~VantelPlayerProperty() override = default;
  const char* getTypeName() const override { return GetTypeName(); }

  PlayerNumber::Enum playerNumber = PlayerNumber::Player1;
  bool belongsToPlayer = false;  // player buggies and their front rams
  bool takesImpactDamage = true; // cleared while a player's shield is up
  float displayValue = 0.0f;     // secondary weapon gauge: remaining cooldown / cooldown
};
