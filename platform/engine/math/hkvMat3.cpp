/*
 * Implements the out-of-line hkvMat3 operations on the column-major nine-float array. Products and
 * transposes are built column by column through setColumn and getRow. Matrix times vector goes
 * through hkvMat3Apply, so callers that inline it get the same bits. Euler angles pass through
 * hkvEulerUtil in radians, reordered between (yaw, pitch, roll) and (roll, pitch, yaw). The
 * builders that can fail write nothing until their checks pass.
 */
#include "engine/math/hkvMat3.h"

#include "engine/math/hkvEulerUtil.h"
#include "engine/math/hkvMat3Apply.h"

#include <cmath>

// Column col occupies m[col*3] to m[col*3+2]; col must be 0..2 and is not checked.
void hkvMat3::setColumn(int col, const hkvVec3& v) {
  m[col * 3] = v.x;
  m[col * 3 + 1] = v.y;
  m[col * 3 + 2] = v.z;
}

// A row is strided by 3, at m[row], m[row+3] and m[row+6].
void hkvMat3::setRow(int row, const hkvVec3& v) {
  m[row] = v.x;
  m[row + 3] = v.y;
  m[row + 6] = v.z;
}

hkvMat3 hkvMat3::operator*(const hkvMat3& other) const {
  hkvMat3 r;
  // Column col of the product is this matrix applied to column col of other, so other acts first.
  for (int col = 0; col < 3; ++col)
    r.setColumn(col, *this * other.getColumn(col));
  return r;
}

hkvVec3 hkvMat3::operator*(const hkvVec3& v) const {
  return hkvMat3Apply(*this, v);
}

void hkvMat3::transpose() {
  *this = getTransposed();
}

hkvMat3 hkvMat3::getTransposed() const {
  hkvMat3 r;
  for (int i = 0; i < 3; ++i)
    r.setColumn(i, getRow(i));
  return r;
}

float hkvMat3::getDeterminant() const {
  return getColumn(0).dot(getColumn(1).cross(getColumn(2)));
}

bool hkvMat3::invert() {
  // The rows of the inverse are the cross products of the columns, over the determinant.
  const hkvVec3 c0 = getColumn(0), c1 = getColumn(1), c2 = getColumn(2);
  // For columns (2,0,0), (0,2,0) and (0,0,2): r0 = (4,0,0) and det = 8, so row 0 of the inverse is
  // (0.5,0,0).
  const hkvVec3 r0 = c1.cross(c2), r1 = c2.cross(c0), r2 = c0.cross(c1);
  const float det = c0.dot(r0);
  // The negated comparison also rejects a NaN determinant.
  if (!(std::fabs(det) > 0.0f))
    return false;
  hkvMat3 inv;
  inv.setRow(0, r0 / det);
  inv.setRow(1, r1 / det);
  inv.setRow(2, r2 / det);
  // A tiny nonzero determinant can overflow the quotients; checking before the assignment leaves
  // the matrix untouched on failure.
  for (float e : inv.m)
    if (!hkvMath::isFinite(e))
      return false;
  *this = inv;
  return true;
}

bool hkvMat3::isEqual(const hkvMat3& other, float epsilon) const {
  for (int i = 0; i < 9; ++i)
    if (!hkvMath::isEqual(m[i], other.m[i], epsilon))
      return false;
  return true;
}

// Degrees are converted and passed in hkvEulerUtil's (roll, pitch, yaw) order.
void hkvMat3::setFromEulerAngles(float yawDeg, float pitchDeg, float rollDeg) {
  *this = hkvEulerUtil::ConvertEulerToMat3_Rad(hkvMath::degToRad(rollDeg), hkvMath::degToRad(pitchDeg),
                                               hkvMath::degToRad(yawDeg));
}

hkvVec3 hkvMat3::getEulerAngles() const {
  float roll = 0.0f, pitch = 0.0f, yaw = 0.0f;
  hkvEulerUtil::ConvertMat3ToEuler_Rad(*this, roll, pitch, yaw);
  // Reordered back to (yaw, pitch, roll) to match setFromEulerAngles.
  return {hkvMath::radToDeg(yaw), hkvMath::radToDeg(pitch), hkvMath::radToDeg(roll)};
}

bool hkvMat3::setFromAxisAngle(const hkvVec3& axis, float radians) {
  hkvVec3 a = axis;
  if (!a.normalize())
    return false;
  // Rodrigues' formula with unit axis a: c times identity, plus s times the cross-product matrix
  // of a, plus t times a times a transposed.
  const float c = std::cos(radians), s = std::sin(radians), t = 1.0f - c;
  *this = hkvMat3(t * a.x * a.x + c, t * a.x * a.y - s * a.z, t * a.x * a.z + s * a.y, //
                  t * a.x * a.y + s * a.z, t * a.y * a.y + c, t * a.y * a.z - s * a.x, //
                  t * a.x * a.z - s * a.y, t * a.y * a.z + s * a.x, t * a.z * a.z + c);
  return true;
}

bool hkvMat3::setLookInDirection(const hkvVec3& forward, const hkvVec3& up) {
  hkvVec3 f = forward;
  if (!f.normalize())
    return false;
  // Forward (0,1,0) with up (0,0,1) gives right (1,0,0) and column 2 (0,0,1), which is the
  // identity.
  hkvVec3 right = f.cross(up);
  if (!right.normalize())
    return false;
  // Columns are written only after both normalisations succeed.
  setColumn(0, right);
  setColumn(1, f);
  setColumn(2, right.cross(f));
  return true;
}
