#pragma once
#include "physics/kit/hkBaseTypes.h"
#include "physics/kit/hkQuaternion.h"
#include "physics/kit/hkVector4.h"
#include "physics/kit/hkpMotion.h"

class hkpShape;

// Construction values of a rigid body.
struct hkpRigidBodyCinfo {
  const hkpShape* m_shape = nullptr;
  hkpMotion::MotionType m_motionType = hkpMotion::MOTION_DYNAMIC;
  float m_mass = 1.0f; // used while the body is dynamic
  hkVector4 m_position;
  hkQuaternion m_rotation;
  hkVector4 m_linearVelocity;
  hkVector4 m_angularVelocity;
  float m_friction = 0.5f;
  float m_restitution = 0.4f;
  // Damping is a rate per second (velocity falls by e^-(damping * t)); any
  // value of 0 or more.
  float m_linearDamping = 0.0f;
  float m_angularDamping = 0.05f;
  float m_gravityFactor = 1.0f;
  float m_maxLinearVelocity = 200.0f;  // m/s
  float m_maxAngularVelocity = 200.0f; // rad/s
  hkUint32 m_collisionFilterInfo = 0;
  int m_qualityType = -1;
  bool m_enableDeactivation = true;
};
