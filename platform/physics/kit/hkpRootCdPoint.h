#pragma once
#include "physics/kit/hkContactPoint.h"

class hkpCollidable;

// One point kept by hkpAllCdPointCollector.
struct hkpRootCdPoint {
  hkContactPoint m_contact;
  const hkpCollidable* m_rootCollidableA = nullptr;
  const hkpCollidable* m_rootCollidableB = nullptr;
};
