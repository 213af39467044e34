#pragma once
// 3x3 float matrix, mostly used as a rotation. Vectors are columns and are
// multiplied from the right (v' = M * v), so the columns of a rotation are the
// images of the local x, y and z axes: column 0 right, column 1 forward,
// column 2 up. Storage is column-major.
#include "engine/math/hkvMath.h"
#include "engine/math/hkvVec3.h"

class hkvMat3 {
public:
  // Identity.
  constexpr hkvMat3() = default;
  // Elements row by row, as the matrix is written on paper.
  constexpr hkvMat3(float r0c0, float r0c1, float r0c2, float r1c0, float r1c1, float r1c2, float r2c0,
                    float r2c1, float r2c2)
      : m{r0c0, r1c0, r2c0, r0c1, r1c1, r2c1, r0c2, r1c2, r2c2} {}

  void setIdentity() { *this = hkvMat3(); }
  void setZero() { *this = hkvMat3(0, 0, 0, 0, 0, 0, 0, 0, 0); }

  // Element access; row and column in 0..2.
  float& operator()(int row, int col) { return m[col * 3 + row]; }
  float operator()(int row, int col) const { return m[col * 3 + row]; }
  // The nine elements, column by column.
  const float* data() const { return m; }

  hkvVec3 getColumn(int col) const { return {m[col * 3], m[col * 3 + 1], m[col * 3 + 2]}; }
  void setColumn(int col, const hkvVec3& v);
  hkvVec3 getRow(int row) const { return {m[row], m[row + 3], m[row + 6]}; }
  void setRow(int row, const hkvVec3& v);

  // (a * b) * v == a * (b * v): b is applied first.
  hkvMat3 operator*(const hkvMat3& other) const;
  hkvMat3& operator*=(const hkvMat3& other) { return *this = *this * other; }
  hkvVec3 operator*(const hkvVec3& v) const;

  void transpose();
  hkvMat3 getTransposed() const;

  float getDeterminant() const;
  // General inverse (the transpose is enough for a pure rotation). Fails and
  // leaves the matrix untouched when it is singular or not finite.
  bool invert();

  bool isEqual(const hkvMat3& other, float epsilon = hkvMath::defaultEpsilon) const;
  bool isIdentity(float epsilon = hkvMath::defaultEpsilon) const { return isEqual(hkvMat3(), epsilon); }

  // Orientation in degrees, in the order entity orientations use:
  // M = Rz(yaw) * Ry(pitch) * Rx(roll) (see hkvEulerUtil).
  void setFromEulerAngles(float yawDeg, float pitchDeg, float rollDeg);
  // The inverse of setFromEulerAngles as (yaw, pitch, roll) in degrees; pitch in
  // -90..90, yaw and roll in -180..180. At pitch +-90 roll is 0 and yaw carries
  // the whole turn about z.
  hkvVec3 getEulerAngles() const;

  // Rotation by `radians` about `axis` (right-hand rule; the axis need not be
  // unit length). Fails and leaves the matrix untouched for a zero or
  // non-finite axis.
  bool setFromAxisAngle(const hkvVec3& axis, float radians);

  // Rotation whose local +y looks along `forward` and whose local +z lies in
  // the plane of `forward` and `up`: column 0 = normalise(forward x up),
  // column 1 = normalise(forward), column 2 = column 0 x column 1. Fails and
  // leaves the matrix untouched when forward is zero or parallel to up.
  bool setLookInDirection(const hkvVec3& forward, const hkvVec3& up = hkvVec3(0.0f, 0.0f, 1.0f));

private:
  float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};
