#pragma once
#include "engine/math/hkvVec3.h"

class VisTypedEngineObject_cl;

// The first hit of VisCollisionToolkit_cl::TraceLine.
struct VisTraceLineInfo_t {
  bool detected = false;
  // Distance from the line's start (engine units).
  float distance = 0.0f;
  hkvVec3 touchPoint;
  // Surface normal at the hit (for an entity: the face of its bounding box).
  hkvVec3 normal;
  // The static mesh instance or entity hit (null for level geometry that
  // wraps no instance).
  VisTypedEngineObject_cl* hitObject = nullptr;
};
