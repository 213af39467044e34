#pragma once
#include <cstdint>

#include "engine/core/VTypedObject.h"
#include "framework/VantelPropertyBase.h"

// The boost's state as the boost component publishes it; the chassis reads
// it for the boost push and the stronger turning while recharging.
class VantelBoostProperty : public VTypedObject, public VantelPropertyBase {
  VTYPE_DECLARE(VantelBoostProperty)
public:
  VantelBoostProperty() = default;
  ~VantelBoostProperty() override = default;
  const char* getTypeName() const override { return GetTypeName(); }

  std::int32_t boosting = 0;
  std::int32_t recharging = 0;
  std::int32_t boostStarted = 0; // 1 in the update that starts a boost
  float charge = 1.0f;           // 0..1
};
