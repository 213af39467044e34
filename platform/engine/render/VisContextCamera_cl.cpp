/*
 * Registers the camera type and attaches the camera to a parent at an offset.
 */
#include "engine/render/VisContextCamera_cl.h"

#include "engine/core/VModule.h"

VTYPE_IMPLEMENT(VisContextCamera_cl, VisObject3D_cl, &gEngineModule)

void VisContextCamera_cl::AttachToEntity(VisObject3D_cl* parent, const hkvVec3& offset) {
  if (!parent) {
    DetachFromParent();
    return;
  }
  // A failed attach leaves the camera where it was.
  if (!AttachToParent(parent))
    return;
  SetLocalPosition(offset);
  SetLocalOrientation(hkvVec3(0.0f, 0.0f, 0.0f));
}
