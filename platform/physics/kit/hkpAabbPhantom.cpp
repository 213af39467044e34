/*
 * The phantom caches the bodies that overlap its box. collect refills the list from the world
 * whenever the box moves or the phantom joins a world, and empties it outside one.
 */
#include "physics/kit/hkpAabbPhantom.h"

#include <algorithm>

#include "physics/kit/hkpWorld.h"
#include "physics/kit/hkpWorldRayCastInput.h"
#include "physics/kit/hkpWorldRayCastOutput.h"

hkpAabbPhantom::hkpAabbPhantom(const hkVector4& min, const hkVector4& max, hkUint32 filterInfo)
    : hkpPhantom(nullptr, filterInfo), m_min(min), m_max(max) {}

void hkpAabbPhantom::setAabb(const hkVector4& min, const hkVector4& max) {
  m_min = min;
  m_max = max;
  collect();
}

void hkpAabbPhantom::collect() {
  if (hkpWorld* world = getWorld())
    world->getBodiesInAabb(m_min, m_max, getCollisionFilterInfo(), m_bodies);
  else
    m_bodies.clear();
}

void hkpAabbPhantom::addedToWorld() {
  collect();
}

void hkpAabbPhantom::bodyLeftWorld(hkpRigidBody* body) {
  // Removes every entry of the leaving body, so the cached list holds only bodies still in the
  // world.
  std::erase(m_bodies, body);
}

void hkpAabbPhantom::castRay(const hkpWorldRayCastInput& input, hkpWorldRayCastOutput& output) const {
  if (hkpWorld* world = getWorld())
    world->castRayAgainst(m_bodies, input, output);
  else
    output.reset();
}
