#pragma once
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/VisObject3D_cl.h"

// The camera of a render context: a 3D object like any other, so it can be
// placed directly or attached to an object it then follows. It looks along
// its direction (the local x axis, column 0 of the rotation), the local z
// axis (column 2) is up and the local y axis points to the left.
class VisContextCamera_cl : public VisObject3D_cl {
  VTYPE_DECLARE(VisContextCamera_cl)
public:
  VisContextCamera_cl() = default;

  // Attaches the camera to `parent` at `offset` (in the parent's space) with
  // the parent's orientation; null detaches it where it is.
  void AttachToEntity(VisObject3D_cl* parent, const hkvVec3& offset);

  hkvVec3 getForward() const { return GetRotationMatrix().getColumn(0); }
  hkvVec3 getRight() const { return -GetRotationMatrix().getColumn(1); }
  hkvVec3 getUp() const { return GetRotationMatrix().getColumn(2); }
};
