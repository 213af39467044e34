/*
 * Implements hkvMat4's products, inverse and comparison by splitting the transform into its
 * hkvMat3 part and its translation, then recombining them with set.
 */
#include "engine/math/hkvMat4.h"

hkvMat3 hkvMat4::getRotationalPart() const {
  return hkvMat3(m[0], m[4], m[8], //
                 m[1], m[5], m[9], //
                 m[2], m[6], m[10]);
}

void hkvMat4::setRotationalPart(const hkvMat3& rotation) {
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row)
      m[col * 4 + row] = rotation(row, col);
}

hkvMat4 hkvMat4::operator*(const hkvMat4& other) const {
  const hkvMat3 r = getRotationalPart();
  // [Ra|ta] * [Rb|tb] = [Ra*Rb | Ra*tb + ta].
  return hkvMat4(r * other.getRotationalPart(), r * other.getTranslation() + getTranslation());
}

bool hkvMat4::invert() {
  hkvMat3 r = getRotationalPart();
  if (!r.invert())
    return false;
  set(r, -(r * getTranslation()));
  return true;
}

bool hkvMat4::isEqual(const hkvMat4& other, float epsilon) const {
  for (int i = 0; i < 16; ++i)
    if (!hkvMath::isEqual(m[i], other.m[i], epsilon))
      return false;
  return true;
}
