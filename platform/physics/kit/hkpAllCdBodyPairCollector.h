/*
 * Pair collector that stores every reported pair as its two root collidables. reset empties the
 * list, so one collector can serve several queries.
 */
#pragma once
#include <vector>

#include "physics/kit/hkpCdBodyPairCollector.h"
#include "physics/kit/hkpRootCdBodyPair.h"

// Keeps every pair it is given, in order.
class hkpAllCdBodyPairCollector : public hkpCdBodyPairCollector {
public:
  void addCdBodyPair(const hkpCdBody& bodyA, const hkpCdBody& bodyB) override;
  void reset() override { m_hits.clear(); }

  const std::vector<hkpRootCdBodyPair>& getHits() const { return m_hits; }
  int getNumHits() const { return static_cast<int>(m_hits.size()); }

private:
  std::vector<hkpRootCdBodyPair> m_hits;
};
