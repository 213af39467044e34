#pragma once
#include <memory>
#include <vector>

#include "physics/kit/hkQuaternion.h"
#include "physics/kit/hkTransform.h"
#include "physics/kit/hkVector4.h"
#include "physics/kit/hkpMotion.h"
#include "physics/kit/hkpRigidBodyCinfo.h"
#include "physics/kit/hkpWorldObject.h"

class btRigidBody;
class hkpAction;
class hkpContactListener;
class hkpTriggerVolume;

// A rigid body. Created with one reference (its creator's); a world holds
// another while the body is in it.
//
// Semantics that differ from Bullet's own and are applied by the layer:
// - damping is a rate per second of any size (e^-(damping * dt) per step);
// - damping and gravity factor are stored at half precision (the upper 16
//   bits of the float), so a getter returns the value slightly truncated;
// - keyframed bodies move by the velocity set on them;
// - maximum linear and angular speeds are enforced each step;
// - a dynamic body collides continuously: a step that moves any point of it
//   by more than its smallest half size is swept. Against fixed and
//   keyframed bodies the sweep takes the body's own shape, turning as it
//   turns, and the body stops where it runs into one: it neither passes
//   through thin objects (the ground's triangles) within one step nor comes
//   into them much further than its sweep's allowance, whichever way it is
//   turned. Dynamic and keyframed bodies it meets on its way get a contact
//   ahead (from a sphere inside it), which the solver keeps them apart by;
// - a deactivated body neither moves nor collides until it is activated (or
//   an active body runs into it).
// Impulses and forces act on dynamic bodies only; on a sleeping body they
// take effect once it is activated.
class hkpRigidBody : public hkpWorldObject {
public:
  explicit hkpRigidBody(const hkpRigidBodyCinfo& info);
  ~hkpRigidBody() override;

  hkpMotion::MotionType getMotionType() const { return m_motionType; }
  // Also on a live body. Switching to a dynamic type uses the body's mass.
  void
  setMotionType(hkpMotion::MotionType type, hkpEntityActivation activation = HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                hkpUpdateCollisionFilterOnEntityMode filterUpdate = HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);
  bool isFixed() const { return m_motionType == hkpMotion::MOTION_FIXED; }
  bool isKeyframed() const { return m_motionType == hkpMotion::MOTION_KEYFRAMED; }
  bool isFixedOrKeyframed() const { return isFixed() || isKeyframed(); }

  // Pose. Setting it moves the body at once, without a sweep (a teleport).
  hkVector4 getPosition() const;
  hkQuaternion getRotation() const;
  hkTransform getTransform() const;
  void setPosition(const hkVector4& position);
  void setRotation(const hkQuaternion& rotation);
  void setPositionAndRotation(const hkVector4& position, const hkQuaternion& rotation);
  void setTransform(const hkTransform& transform);
  hkVector4 getCenterOfMassInWorld() const { return getPosition(); }

  hkVector4 getLinearVelocity() const;
  void setLinearVelocity(const hkVector4& velocity);
  hkVector4 getAngularVelocity() const;
  void setAngularVelocity(const hkVector4& velocity);
  // Velocity of the body's material at a world point.
  hkVector4 getPointVelocity(const hkVector4& point) const;

  void applyLinearImpulse(const hkVector4& impulse);
  void applyAngularImpulse(const hkVector4& impulse);
  void applyPointImpulse(const hkVector4& impulse, const hkVector4& point);
  // A force acting for deltaTime: the impulse force * deltaTime now.
  void applyForce(float deltaTime, const hkVector4& force);
  void applyForce(float deltaTime, const hkVector4& force, const hkVector4& point);
  void applyTorque(float deltaTime, const hkVector4& torque);

  // 0 while the body is fixed or keyframed.
  float getMass() const;
  // Kept for when the body is (or becomes) dynamic; must be above 0.
  void setMass(float mass);

  float getFriction() const { return m_friction; }
  void setFriction(float friction);
  float getRestitution() const { return m_restitution; }
  void setRestitution(float restitution);

  float getLinearDamping() const { return m_linearDamping; }
  void setLinearDamping(float damping);
  float getAngularDamping() const { return m_angularDamping; }
  void setAngularDamping(float damping);
  float getGravityFactor() const { return m_gravityFactor; }
  void setGravityFactor(float factor);
  float getMaxLinearVelocity() const { return m_maxLinearVelocity; }
  void setMaxLinearVelocity(float speed);
  float getMaxAngularVelocity() const { return m_maxAngularVelocity; }
  void setMaxAngularVelocity(float speed);

  void activate();
  // Puts the body to sleep at once.
  void requestDeactivation();
  bool isActive() const;
  // With deactivation off the body never falls asleep by itself (an explicit
  // requestDeactivation still works).
  void enableDeactivation(bool enable);
  bool isDeactivationEnabled() const { return m_deactivationEnabled; }

  // Listeners are not owned; a listener must be removed before it dies.
  void addContactListener(hkpContactListener* listener);
  void removeContactListener(hkpContactListener* listener);
  const std::vector<hkpContactListener*>& getContactListeners() const { return m_contactListeners; }

  // The actions of the body's world that act on this body.
  int getNumActions() const { return static_cast<int>(m_actions.size()); }
  hkpAction* getAction(int i) const { return m_actions[i]; }

  // Inside the layer.
  btRigidBody* getBulletBody() const { return m_body.get(); }
  hkpTriggerVolume* getTriggerVolume() const { return m_triggerVolume; }
  void setTriggerVolume(hkpTriggerVolume* volume);
  // Keyframed motion and the layer's damping, speed limits and activation
  // rules for one step of dt.
  void integrateKeyframed(float dt);
  void applyStepLimits(float dt);
  void updateGravity(const hkVector4& worldGravity);
  // Continuous collision on or off after a change of motion type: on for
  // dynamic bodies.
  void updateContinuousCollision();
  // A step that moves a point of the body further than this is swept; 0: no
  // step is (metres).
  float getSweepThreshold() const { return m_sweepThreshold; }
  // How far into what it runs into a swept body may come (metres): a body
  // that lies in contact with the ground this deep or less sweeps freely.
  float getSweepPenetration() const { return m_sweepPenetration; }
  // How far the body reaches from its centre of mass (metres).
  float getSweepReach() const { return m_sweepReach; }
  // The sphere inside the body whose sweep finds the moving bodies it meets
  // (metres).
  float getSweepSphereRadius() const { return 0.8f * m_sweepThreshold; }

private:
  friend class hkpWorld;

  void applyMotionType();
  void afterTeleport();

  std::unique_ptr<btRigidBody> m_body;
  hkpMotion::MotionType m_motionType;
  float m_mass;
  float m_friction;
  float m_restitution;
  float m_linearDamping = 0.0f;
  float m_angularDamping = 0.0f;
  float m_gravityFactor = 1.0f;
  float m_maxLinearVelocity;
  float m_maxAngularVelocity;
  bool m_deactivationEnabled = true;
  float m_sweepThreshold = 0.0f;
  float m_sweepPenetration = 0.0f;
  float m_sweepReach = 0.0f;
  std::vector<hkpContactListener*> m_contactListeners;
  std::vector<hkpAction*> m_actions;
  hkpTriggerVolume* m_triggerVolume = nullptr;
};

// Actions and constraints act on entities; every entity is a rigid body.
using hkpEntity = hkpRigidBody;
