/*
 * Holds a unit's current torvalen and its maximum as public floats, both 1 by default, with engine
 * type information for lookups.
 */
#pragma once
#include "engine/core/VTypedObject.h"
#include "framework/VantelPropertyBase.h"

// The unit's torvalen resource.
class VantelTorvalenProperty : public VTypedObject, public VantelPropertyBase {
  VTYPE_DECLARE(VantelTorvalenProperty)
public:
  VantelTorvalenProperty() = default;
  ~VantelTorvalenProperty() override = default;
  const char* getTypeName() const override { return GetTypeName(); }

  float current = 1.0f;
  float maximum = 1.0f; // the player component sets 60
};
