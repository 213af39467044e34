#pragma once
#include <vector>

#include "physics/kit/hkVector4.h"
#include "physics/kit/hkpPhantom.h"

struct hkpWorldRayCastInput;
struct hkpWorldRayCastOutput;

// An axis-aligned box in a world that keeps the bodies around it: setAabb
// collects the bodies whose bounds overlap the box (through the collision
// filter with the phantom's information), and ray casts then test only those.
// Cheap when many rays start in one small region (the wheels of a vehicle).
// A body that leaves the world is dropped from the list at once.
class hkpAabbPhantom : public hkpPhantom {
public:
  hkpAabbPhantom(const hkVector4& min, const hkVector4& max, hkUint32 filterInfo = 0);

  const hkVector4& getMin() const { return m_min; }
  const hkVector4& getMax() const { return m_max; }
  // Moves the box and, in a world, collects the overlapping bodies anew.
  void setAabb(const hkVector4& min, const hkVector4& max);
  const std::vector<hkpRigidBody*>& getOverlappingBodies() const { return m_bodies; }

  // The nearest hit among the overlapping bodies (none outside a world).
  void castRay(const hkpWorldRayCastInput& input, hkpWorldRayCastOutput& output) const;

  void bodyLeftWorld(hkpRigidBody* body) override;
  void addedToWorld() override;
  void removedFromWorld() override { m_bodies.clear(); }

private:
  void collect();

  hkVector4 m_min;
  hkVector4 m_max;
  std::vector<hkpRigidBody*> m_bodies;
};
