/*
 * A rigid transform held as a quaternion and a translation: points are rotated and then shifted,
 * while directions are only rotated. The inverse uses the conjugate rotation, which undoes the
 * rotation only while the quaternion stays unit length.
 */
#pragma once
#include "physics/kit/hkQuaternion.h"
#include "physics/kit/hkVector4.h"

// A rigid transform: rotation, then translation. (a * b) applies b first.
class hkTransform {
public:
  constexpr hkTransform() = default;
  constexpr hkTransform(const hkQuaternion& rotation, const hkVector4& translation)
      : m_rotation(rotation), m_translation(translation) {}

  static constexpr hkTransform getIdentity() { return {}; }
  void setIdentity() { *this = hkTransform(); }

  const hkQuaternion& getRotation() const { return m_rotation; }
  void setRotation(const hkQuaternion& rotation) { m_rotation = rotation; }
  const hkVector4& getTranslation() const { return m_translation; }
  void setTranslation(const hkVector4& translation) { m_translation = translation; }

  hkTransform operator*(const hkTransform& other) const;
  hkTransform getInverse() const;

  hkVector4 transformPosition(const hkVector4& p) const { return m_rotation.rotate(p) + m_translation; }
  // The translation plays no part here.
  hkVector4 transformDirection(const hkVector4& d) const { return m_rotation.rotate(d); }

private:
  hkQuaternion m_rotation;
  hkVector4 m_translation;
};
