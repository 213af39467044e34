#pragma once
#include "engine/math/hkvVec3.h"

class VisBaseEntity_cl;
class VantelBaseEntity;
class VisStaticMeshInstance_cl;

// One queued impact; also the argument of VantelImpactInterface::onImpact.
// The record with every field zero is the empty record (a free queue slot).
struct VantelImpactInfo {
  VisBaseEntity_cl* otherEntity = nullptr;        // null when a static mesh was hit
  VantelBaseEntity* sensorEntity = nullptr;       // null marks an empty slot
  VisStaticMeshInstance_cl* staticMesh = nullptr; // null when a body was hit
  hkvVec3 contactPosition;
  hkvVec3 contactNormal;
  float strength = 0.0f;

  bool isEmpty() const {
    return !otherEntity && !sensorEntity && !staticMesh && contactPosition == hkvVec3() &&
           contactNormal == hkvVec3() && strength == 0.0f;
  }
};
