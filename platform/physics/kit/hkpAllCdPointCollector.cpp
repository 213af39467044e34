/*
 * Stores each contact point together with the root collidable of both sides, or null where a side
 * has no body.
 */
#include "physics/kit/hkpAllCdPointCollector.h"

#include <algorithm>

#include "physics/kit/hkpCdBody.h"
#include "physics/kit/hkpCdPoint.h"

void hkpAllCdPointCollector::addCdPoint(const hkpCdPoint& point) {
  m_hits.push_back({point.m_contact, point.m_cdBodyA ? point.m_cdBodyA->getRootCollidable() : nullptr,
                    point.m_cdBodyB ? point.m_cdBodyB->getRootCollidable() : nullptr});
}

void hkpAllCdPointCollector::sortHits() {
  // stable_sort keeps points of equal distance in the order they were added.
  std::stable_sort(m_hits.begin(), m_hits.end(), [](const hkpRootCdPoint& a, const hkpRootCdPoint& b) {
    return a.m_contact.getDistance() < b.m_contact.getDistance();
  });
}
