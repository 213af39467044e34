/*
 * Pins a body that has fallen below the death height at the pose it had when first seen there. The
 * write lock is taken only when the physics module exists.
 */
#include "multiplayer/DeathHeightStop.h"

#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpRigidBody.h"

void holdBodyStill(hkpRigidBody* body, const hkVector4& position, const hkQuaternion& rotation) {
  vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance();
  if (physics)
    physics->MarkForWrite();
  body->setPosition(position);
  body->setRotation(rotation);
  body->setLinearVelocity(hkVector4(0, 0, 0));
  body->setAngularVelocity(hkVector4(0, 0, 0));
  if (physics)
    physics->UnmarkForWrite();
}

bool DeathHeightStop::step(hkpRigidBody* body, float deathHeight) {
  // Written as !(z < h), so a NaN height also releases the hold.
  if (!body || !(body->getPosition().z < deathHeight)) {
    m_holding = false;
    return false;
  }
  if (!m_holding) {
    m_holding = true;
    m_position = body->getPosition();
    m_rotation = body->getRotation();
  }
  holdBodyStill(body, m_position, m_rotation);
  return true;
}
