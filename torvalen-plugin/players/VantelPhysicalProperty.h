#pragma once
#include <cstdint>

#include "engine/core/VTypedObject.h"
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvVec3.h"
#include "framework/VantelPropertyBase.h"

// The body's motion as the rigid body publishes it after every physics step,
// while some sibling has asked for it (requested != 0).
class VantelPhysicalProperty : public VTypedObject, public VantelPropertyBase {
  VTYPE_DECLARE(VantelPhysicalProperty)
public:
  VantelPhysicalProperty() = default;
  ~VantelPhysicalProperty() override = default;
  const char* getTypeName() const override { return GetTypeName(); }

  hkvVec3 linearVelocity;    // engine units per second
  hkvVec3 velocityDirection; // linear velocity / speed; zero while the body stands
  hkvMat3 rotation;          // the body's rotation
  float speed = 0.0f;        // length of the body's velocity in metres per second
  std::int32_t requested = 0; // set to 1 by every reader when it attaches
};
