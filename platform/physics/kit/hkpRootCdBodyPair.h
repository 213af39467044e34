#pragma once
class hkpCollidable;

// One pair kept by hkpAllCdBodyPairCollector.
struct hkpRootCdBodyPair {
  const hkpCollidable* m_rootCollidableA = nullptr;
  const hkpCollidable* m_rootCollidableB = nullptr;
};
