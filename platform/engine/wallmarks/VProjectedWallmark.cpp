/*
 * Derives a wallmark's visibility from its age, lifetime and fade-out time, and the world box
 * around its triangle vertices.
 */
#include "engine/wallmarks/VProjectedWallmark.h"

#include <algorithm>

float VProjectedWallmark::GetFade() const {
  if (m_fAge <= m_fLifetime)
    return 1.0f;
  // With no fade-out it vanishes at once, but a zero lifetime as well means it never expires.
  if (m_fFadeOut <= 0.0f)
    return m_fLifetime > 0.0f ? 0.0f : 1.0f;
  // Lifetime 2, fade-out 4, age 3: 1 - 1/4 = 0.75.
  return std::clamp(1.0f - (m_fAge - m_fLifetime) / m_fFadeOut, 0.0f, 1.0f);
}

bool VProjectedWallmark::IsDead() const {
  if (m_fLifetime <= 0.0f && m_fFadeOut <= 0.0f)
    return false;
  return m_fAge >= m_fLifetime + m_fFadeOut;
}

bool VProjectedWallmark::GetBoundingBox(hkvVec3& min, hkvVec3& max) const {
  if (m_vertices.empty())
    return false;
  min = max = m_vertices.front().pos;
  for (const VSimpleVertex& v : m_vertices) {
    min.set(std::min(min.x, v.pos.x), std::min(min.y, v.pos.y), std::min(min.z, v.pos.z));
    max.set(std::max(max.x, v.pos.x), std::max(max.y, v.pos.y), std::max(max.z, v.pos.z));
  }
  return true;
}
