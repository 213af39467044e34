#pragma once
// 4x4 affine transform: a 3x3 part (rotation, possibly with scale) and a
// translation; the bottom row is always (0, 0, 0, 1). Points are columns
// multiplied from the right (p' = M * p). Storage is column-major, the layout
// OpenGL expects.
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvMath.h"
#include "engine/math/hkvVec3.h"

class hkvMat4 {
public:
  // Identity.
  constexpr hkvMat4() = default;
  hkvMat4(const hkvMat3& rotation, const hkvVec3& translation) { set(rotation, translation); }

  void setIdentity() { *this = hkvMat4(); }
  void set(const hkvMat3& rotation, const hkvVec3& translation) {
    setRotationalPart(rotation);
    setTranslation(translation);
  }

  // Element access (read only, so the bottom row stays 0, 0, 0, 1); row and column in 0..3.
  float operator()(int row, int col) const { return m[col * 4 + row]; }
  // The sixteen elements, column by column.
  const float* data() const { return m; }

  hkvMat3 getRotationalPart() const;
  void setRotationalPart(const hkvMat3& rotation);
  hkvVec3 getTranslation() const { return {m[12], m[13], m[14]}; }
  void setTranslation(const hkvVec3& t) {
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
  }

  // (a * b) applies b first, then a.
  hkvMat4 operator*(const hkvMat4& other) const;
  hkvMat4& operator*=(const hkvMat4& other) { return *this = *this * other; }

  // A point is turned and moved, a direction only turned.
  hkvVec3 transformPosition(const hkvVec3& p) const { return transformDirection(p) + getTranslation(); }
  hkvVec3 transformDirection(const hkvVec3& d) const { return getRotationalPart() * d; }

  // Fails and leaves the transform untouched when the 3x3 part is singular.
  bool invert();

  bool isEqual(const hkvMat4& other, float epsilon = hkvMath::defaultEpsilon) const;
  bool isIdentity(float epsilon = hkvMath::defaultEpsilon) const { return isEqual(hkvMat4(), epsilon); }

private:
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
