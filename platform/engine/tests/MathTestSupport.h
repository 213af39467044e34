/*
 * Supplies gtest predicate helpers for the maths tests. The str overloads turn each vector,
 * quaternion and matrix type into text, and near, sameRotation and isRotation return an
 * AssertionResult that carries that text when a check fails. near works for any type that has
 * isEqual with an epsilon and a matching str overload.
 */
#pragma once
// Comparisons for the maths tests that print both values on failure.
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvMat4.h"
#include "engine/math/hkvQuat.h"
#include "engine/math/hkvVec2.h"
#include "engine/math/hkvVec3.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace mathtest {

inline std::string str(const hkvVec2& v) {
  std::ostringstream s;
  s << "(" << v.x << ", " << v.y << ")";
  return s.str();
}
inline std::string str(const hkvVec3& v) {
  std::ostringstream s;
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}
inline std::string str(const hkvQuat& q) {
  std::ostringstream s;
  s << "(" << q.x << ", " << q.y << ", " << q.z << ", w " << q.w << ")";
  return s.str();
}
inline std::string str(const hkvMat3& m) {
  // Built from the three rows, each printed as a vector.
  return "[" + str(m.getRow(0)) + " " + str(m.getRow(1)) + " " + str(m.getRow(2)) + "]";
}
inline std::string str(const hkvMat4& m) {
  // Prints only the 3x3 rotational part and the translation, so the bottom row never appears in a
  // message.
  return str(m.getRotationalPart()) + " + " + str(m.getTranslation());
}

template <typename T>::testing::AssertionResult near(const T& actual, const T& expected, float eps = 1e-5f) {
  if (actual.isEqual(expected, eps))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << str(actual) << " differs from " << str(expected) << " (eps " << eps << ")";
}

// q and -q are the same rotation.
inline ::testing::AssertionResult sameRotation(const hkvQuat& actual, const hkvQuat& expected,
                                               float eps = 1e-5f) {
  if (actual.isEqual(expected, eps) || actual.isEqual(-expected, eps))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << str(actual) << " is not the rotation " << str(expected);
}

// Orthonormal and right-handed.
inline ::testing::AssertionResult isRotation(const hkvMat3& m, float eps = 1e-5f) {
  // M transposed times M is the identity only when the columns are orthonormal. A determinant of 1
  // then rules out reflections, whose determinant is -1.
  if ((m.getTransposed() * m).isIdentity(eps) && hkvMath::isEqual(m.getDeterminant(), 1.0f, eps))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << str(m) << " is not a rotation";
}

} // namespace mathtest
