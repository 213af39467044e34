#pragma once
// Scalar helpers shared by the maths types and game code.
#include <cmath>

namespace hkvMath {

inline constexpr float pi = 3.14159265358979323846f;

// Tolerance of the isEqual/isZero comparisons when none is given.
inline constexpr float defaultEpsilon = 1.0e-5f;

// A vector whose components all lie within +-normalizeEpsilon cannot be normalised.
inline constexpr float normalizeEpsilon = 1.0e-6f;

inline constexpr float degToRad(float degrees) {
  return degrees * (pi / 180.0f);
}
inline constexpr float radToDeg(float radians) {
  return radians * (180.0f / pi);
}

// Clamps v into [lo, hi]; lo must not be above hi.
template <typename T> constexpr T clamp(T v, T lo, T hi) {
  return v < lo ? lo : (hi < v ? hi : v);
}

// a at t = 0, b at t = 1; t is not clamped.
inline constexpr float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

// False for NaN and for both infinities.
inline bool isFinite(float v) {
  return std::isfinite(v);
}

inline bool isEqual(float a, float b, float epsilon = defaultEpsilon) {
  return std::fabs(a - b) <= epsilon;
}
inline bool isZero(float v, float epsilon = defaultEpsilon) {
  return std::fabs(v) <= epsilon;
}

} // namespace hkvMath
