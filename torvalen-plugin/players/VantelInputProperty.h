#pragma once
#include <cstdint>

#include "engine/core/VTypedObject.h"
#include "framework/VantelPropertyBase.h"

// What the driver of a unit wants, written by the input components (human,
// scripted AI, network) and read by the chassis, the boost and the player.
class VantelInputProperty : public VTypedObject, public VantelPropertyBase {
  VTYPE_DECLARE(VantelInputProperty)
public:
  VantelInputProperty() = default;
  ~VantelInputProperty() override = default;
  const char* getTypeName() const override { return GetTypeName(); }

  std::int32_t boostWanted = 0;
  std::int32_t primaryFire = 0;
  std::int32_t secondaryFire = 0;
  std::int32_t shareRequest = 0; // pass torvalen to the partner
  float steering = 0.0f;         // -1 left .. +1 right
  float throttle = 0.0f;         // accelerate minus brake, -1..1
};
