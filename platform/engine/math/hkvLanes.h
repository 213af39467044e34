#pragma once
#include "engine/math/hkvVec3.h"

// x, y, z and a spare lane side by side in one vector register, for the
// engine's inner loops (skinning, particle quads) that work out the three
// axes of a vector at once. Each lane takes exactly the operations hkvVec3's
// operators take for its axis, so the results are the same to the bit.
using hkvLanes = float __attribute__((vector_size(16)));

inline hkvLanes hkvLanesOf(const hkvVec3& v) {
  return hkvLanes{v.x, v.y, v.z, 0.0f};
}

// The same value in all four lanes.
inline hkvLanes hkvSplat(float f) {
  return hkvLanes{f, f, f, f};
}
