#pragma once
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvVec3.h"

// The matrix times a column vector: hkvMat3::operator*'s sum. Code that
// works it out inline (the skinning, boxes turned for culling) sums in this
// order, so that it gives the operator's result to the bit.
inline hkvVec3 hkvMat3Apply(const hkvMat3& m, const hkvVec3& v) {
  return m.getColumn(0) * v.x + m.getColumn(1) * v.y + m.getColumn(2) * v.z;
}
