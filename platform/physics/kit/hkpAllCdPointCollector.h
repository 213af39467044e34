#pragma once
#include <vector>

#include "physics/kit/hkpCdPointCollector.h"
#include "physics/kit/hkpRootCdPoint.h"

// Keeps every point it is given.
class hkpAllCdPointCollector : public hkpCdPointCollector {
public:
  void addCdPoint(const hkpCdPoint& point) override;
  void reset() override { m_hits.clear(); }

  const std::vector<hkpRootCdPoint>& getHits() const { return m_hits; }
  int getNumHits() const { return static_cast<int>(m_hits.size()); }
  bool hasHit() const { return !m_hits.empty(); }
  // Orders the points by distance, nearest first (stable).
  void sortHits();

private:
  std::vector<hkpRootCdPoint> m_hits;
};
