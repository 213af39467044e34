#pragma once
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvVec3.h"

// The matrix times a column vector, inline for the engine's inner loops
// (skinning). hkvMat3::operator* is this same sum, so both give the same
// result to the bit; the operator is a call through the shared library that
// the compiler does not inline.
inline hkvVec3 hkvMat3Apply(const hkvMat3& m, const hkvVec3& v) {
  return m.getColumn(0) * v.x + m.getColumn(1) * v.y + m.getColumn(2) * v.z;
}
