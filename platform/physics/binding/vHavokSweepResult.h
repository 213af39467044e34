#pragma once
#include "engine/math/hkvVec3.h"

class hkpCollidable;

// One hit of a body swept through the world (vHavokPhysicsModule::PerformSweep).
struct vHavokSweepResult {
  // Distance (engine units) the body travels along the sweep until it touches.
  float m_fDistance = 0.0f;
  hkvVec3 m_vContactPoint;
  // Surface normal of what was hit, towards the swept body.
  hkvVec3 m_vNormal;
  const hkpCollidable* m_pHitCollidable = nullptr;
};
