#pragma once
#include <vector>

#include "physics/kit/hkpRayHitCollector.h"
#include "physics/kit/hkpWorldRayCastOutput.h"

// Keeps every hit of a ray.
class hkpAllRayHitCollector : public hkpRayHitCollector {
public:
  void addRayHit(const hkpWorldRayCastOutput& hit) override { m_hits.push_back(hit); }
  void reset() override { m_hits.clear(); }

  const std::vector<hkpWorldRayCastOutput>& getHits() const { return m_hits; }
  int getNumHits() const { return static_cast<int>(m_hits.size()); }
  // Orders the hits along the ray, nearest first.
  void sortHits();

private:
  std::vector<hkpWorldRayCastOutput> m_hits;
};
