#pragma once
struct hkpWorldRayCastOutput;

// Receives every hit of a ray, in no particular order.
class hkpRayHitCollector {
public:
  virtual ~hkpRayHitCollector() = default;
  virtual void addRayHit(const hkpWorldRayCastOutput& hit) = 0;
  virtual void reset() {}
};
