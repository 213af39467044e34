#pragma once
#include "engine/math/hkvVec3.h"

// One live particle, in world space. Constraints may change its position and
// velocity; the rest belongs to the simulation.
struct VisParticle_t {
  hkvVec3 position;
  hkvVec3 velocity;
  float age = 0.0f;      // seconds since it was emitted
  float lifetime = 1.0f; // seconds it lives in all
  float size = 1.0f;     // edge length before the size curve, metres
  float angle = 0.0f;    // degrees, on the screen
  float spin = 0.0f;     // degrees per second

  // 0 when emitted, 1 at the end of its life.
  float getNormalizedAge() const { return lifetime > 0.0f ? age / lifetime : 1.0f; }
};
