#pragma once
// The kit's vector: three coordinates and a fourth value that the kit's
// geometry ignores (0 unless set).
class hkVector4 {
public:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr hkVector4() = default;
  constexpr hkVector4(float x_, float y_, float z_, float w_ = 0.0f) : x(x_), y(y_), z(z_), w(w_) {}

  void set(float x_, float y_, float z_, float w_ = 0.0f) { *this = hkVector4(x_, y_, z_, w_); }
  void setZero() { *this = hkVector4(); }

  constexpr hkVector4 operator-() const { return {-x, -y, -z, -w}; }
  constexpr hkVector4 operator+(const hkVector4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
  constexpr hkVector4 operator-(const hkVector4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
  constexpr hkVector4 operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
  hkVector4& operator+=(const hkVector4& v) { return *this = *this + v; }
  hkVector4& operator-=(const hkVector4& v) { return *this = *this - v; }
  hkVector4& operator*=(float f) { return *this = *this * f; }

  constexpr float dot3(const hkVector4& v) const { return x * v.x + y * v.y + z * v.z; }
  constexpr hkVector4 cross(const hkVector4& v) const {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x, 0.0f};
  }
  float length3() const;
  constexpr float lengthSquared3() const { return dot3(*this); }
  // Scales the xyz part to length 1; false (and unchanged) when it is zero or
  // not finite.
  bool normalize3();
  bool isOk3() const;
};
