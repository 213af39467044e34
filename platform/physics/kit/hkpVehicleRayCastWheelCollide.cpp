/*
 * Manages the wheel collide's phantom and its ray casts. The phantom is created empty, joins a
 * world through addToWorld, and is resized every step by collectBodies, which fills the body list
 * that castRay searches. removeFromWorld and the destructor clear that list and take the phantom
 * out. castRay reports no hit unless collectBodies has run in a world and found bodies.
 */
#include "physics/kit/hkpVehicleRayCastWheelCollide.h"

#include "physics/kit/hkpAabbPhantom.h"
#include "physics/kit/hkpCollidable.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpWorld.h"
#include "physics/kit/hkpWorldRayCastInput.h"
#include "physics/kit/hkpWorldRayCastOutput.h"

hkpVehicleRayCastWheelCollide::hkpVehicleRayCastWheelCollide()
    : m_phantom(new hkpAabbPhantom(hkVector4(), hkVector4())) {}

hkpVehicleRayCastWheelCollide::~hkpVehicleRayCastWheelCollide() {
  removeFromWorld();
  // Drops the collide's own reference only after the phantom has left its world.
  m_phantom->removeReference();
}

void hkpVehicleRayCastWheelCollide::addToWorld(hkpWorld* world) {
  if (!world || m_phantom->getWorld() == world)
    return;
  // Leaving another world first also forgets bodies collected there.
  removeFromWorld();
  m_phantom->setCollisionFilterInfo(m_wheelCollisionFilterInfo);
  world->addPhantom(m_phantom);
}

void hkpVehicleRayCastWheelCollide::removeFromWorld() {
  m_bodies.clear();
  if (hkpWorld* world = m_phantom->getWorld())
    world->removePhantom(m_phantom);
}

hkpWorld* hkpVehicleRayCastWheelCollide::getWorld() const {
  return m_phantom->getWorld();
}

void hkpVehicleRayCastWheelCollide::collectBodies(const hkVector4& min, const hkVector4& max,
                                                  const hkpRigidBody* chassis) {
  m_bodies.clear();
  if (!m_phantom->getWorld())
    return;
  // The filter info is a public field that may change after addToWorld, so it is reapplied before
  // each overlap query.
  if (m_phantom->getCollisionFilterInfo() != m_wheelCollisionFilterInfo)
    m_phantom->setCollisionFilterInfo(m_wheelCollisionFilterInfo);
  m_phantom->setAabb(min, max);
  for (hkpRigidBody* body : m_phantom->getOverlappingBodies())
    if (body != chassis && !body->getTriggerVolume())
      m_bodies.push_back(body);
}

void hkpVehicleRayCastWheelCollide::castRay(const hkVector4& from, const hkVector4& to, Hit& hit) const {
  hit = Hit();
  hkpWorld* world = m_phantom->getWorld();
  if (!world || m_bodies.empty())
    return;
  hkpWorldRayCastInput input;
  input.m_from = from;
  input.m_to = to;
  input.m_filterInfo = m_wheelCollisionFilterInfo;
  hkpWorldRayCastOutput output;
  world->castRayAgainst(m_bodies, input, output);
  if (!output.hasHit())
    return;
  hit.m_hit = true;
  hit.m_hitFraction = output.m_hitFraction;
  // Example: from z 1 to z -1 at fraction 0.25 gives z 0.5.
  hit.m_position = from + (to - from) * output.m_hitFraction;
  hit.m_normal = output.m_normal;
  hit.m_body = hkpGetRigidBody(output.m_rootCollidable);
}
