#pragma once
#include "physics/kit/hkVector4.h"

// Construction values of a world.
struct hkpWorldCinfo {
  hkVector4 m_gravity{0.0f, 0.0f, -9.81f};
  // Region the broad phase is set up for. Bullet's broad phase (an AABB tree)
  // is not bounded: bodies outside this cube keep colliding.
  hkVector4 m_broadPhaseWorldMin{-1000.0f, -1000.0f, -1000.0f};
  hkVector4 m_broadPhaseWorldMax{1000.0f, 1000.0f, 1000.0f};
  // Kept for the record: Bullet has no time-of-impact response to tune.
  float m_toiCollisionResponseRotateNormal = 0.2f;
  // Contact listeners of bodies are called only when this is set.
  bool m_fireCollisionCallbacks = false;
  // Distance within which closest-point queries report bodies.
  float m_collisionTolerance = 0.1f;

  // The broad-phase region: a cube of edge `size` centred on the origin.
  void setBroadPhaseWorldSize(float size) {
    m_broadPhaseWorldMin.set(-0.5f * size, -0.5f * size, -0.5f * size);
    m_broadPhaseWorldMax.set(0.5f * size, 0.5f * size, 0.5f * size);
  }
};
