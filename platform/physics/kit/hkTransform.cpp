/*
 * Composes and inverts rigid transforms. The composed rotation is renormalized so that repeated
 * products do not drift from unit length.
 */
#include "physics/kit/hkTransform.h"

hkTransform hkTransform::operator*(const hkTransform& other) const {
  hkQuaternion r = m_rotation * other.m_rotation;
  r.normalize();
  return {r, transformPosition(other.m_translation)};
}

hkTransform hkTransform::getInverse() const {
  const hkQuaternion inv = m_rotation.getConjugate();
  return {inv, -inv.rotate(m_translation)};
}
