#pragma once
#include "physics/kit/hkVector4.h"

class hkpCollidable;

// A ray hit: the fraction of the ray at the hit (0 at m_from, 1 at m_to), the
// surface normal there and the body hit.
struct hkpWorldRayCastOutput {
  float m_hitFraction = 1.0f;
  hkVector4 m_normal;
  const hkpCollidable* m_rootCollidable = nullptr;

  bool hasHit() const { return m_rootCollidable != nullptr; }
  void reset() { *this = hkpWorldRayCastOutput(); }
};
