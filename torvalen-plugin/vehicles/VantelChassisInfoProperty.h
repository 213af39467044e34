#pragma once
#include <cstdint>

#include "engine/core/VTypedObject.h"
#include "framework/VantelPropertyBase.h"

// Speed and airborne state of a buggy, written by its chassis after every
// physics step.
class VantelChassisInfoProperty : public VTypedObject, public VantelPropertyBase {
  VTYPE_DECLARE(VantelChassisInfoProperty)
public:
  VantelChassisInfoProperty() = default;
  ~VantelChassisInfoProperty() override = default;
  const char* getTypeName() const override { return GetTypeName(); }

  float speed = 0.0f;        // m/s along the buggy's forward axis (negative backwards)
  std::int32_t airborne = 0; // 1 when no wheel touches anything
};
