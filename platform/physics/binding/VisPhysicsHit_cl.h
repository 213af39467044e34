#pragma once
#include "engine/math/hkvVec3.h"

class VisTypedEngineObject_cl;

// One hit of an engine ray cast.
class VisPhysicsHit_cl {
public:
  // 0 at the ray's start, 1 at its end.
  float fHitFraction = 1.0f;
  hkvVec3 vImpactPoint;
  // Surface normal at the hit.
  hkvVec3 vImpactNormal;
  // The entity whose rigid body was hit, or the static mesh instance; null
  // for other bodies.
  VisTypedEngineObject_cl* pHitObject = nullptr;
  // The body hit is static level geometry.
  bool isStaticGeometry = false;
};
