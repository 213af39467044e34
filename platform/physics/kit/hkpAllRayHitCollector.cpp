/*
 * Orders the collected hits by hit fraction, nearest first; equal fractions keep their arrival
 * order.
 */
#include "physics/kit/hkpAllRayHitCollector.h"

#include <algorithm>

void hkpAllRayHitCollector::sortHits() {
  std::stable_sort(m_hits.begin(), m_hits.end(),
                   [](const hkpWorldRayCastOutput& a, const hkpWorldRayCastOutput& b) {
                     return a.m_hitFraction < b.m_hitFraction;
                   });
}
