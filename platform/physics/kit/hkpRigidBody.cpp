/*
 * Wraps a Bullet rigid body and enforces the layer's own rules on it. Every setter checks its
 * input and keeps the old value with a warning when the check fails. applyMotionType maps the
 * motion type onto Bullet mass, inertia and collision flags. Gravity, damping and speed limits are
 * the layer's rather than Bullet's. integrateKeyframed moves keyframed bodies and applyStepLimits
 * damps and caps dynamic ones, each once per step length given. The world is told when the body
 * jumps, wakes, changes kind or gains a trigger volume, and a motion type change made during a
 * step is deferred through the world.
 */
#include "physics/kit/hkpRigidBody.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/Vision.h"
#include "physics/kit/BulletConversion.h"
#include "physics/kit/hkpShape.h"
#include "physics/kit/hkpTriangleMeshShape.h"
#include "physics/kit/hkpTriggerVolume.h"
#include "physics/kit/hkpWorld.h"

using BulletConversion::fromBullet;
using BulletConversion::toBullet;

namespace {

// A shape with a null Bullet shape, given to bodies that are created without a shape.
class EmptyShape : public hkpShape {
public:
  EmptyShape() : hkpShape(Type::Empty, nullptr) {}
};

const hkpShape* shapeOrEmpty(const hkpShape* shape) {
  if (shape)
    return shape;
  Vision::Error.Warning("Physics: a rigid body was created without a shape; it will not collide");
  // It is created once and shared by every body that was made without a shape.
  static const hkpShape* empty = new EmptyShape();
  return empty;
}

// The value as the kit stores it: the upper 16 bits of the float.
float halfPrecision(float v) {
  // Clearing the low 16 bits keeps the sign, the exponent and the top 7 mantissa bits, truncating
  // toward zero. For example, 0.3 becomes about 0.2988.
  return std::bit_cast<float>(std::bit_cast<std::uint32_t>(v) & 0xffff0000u);
}

// A finite value of 0 or more, else a warning and false.
bool acceptNotNegative(float v, const char* what) {
  if (std::isfinite(v) && v >= 0.0f)
    return true;
  Vision::Error.Warning("Physics: %s must be a finite number of 0 or more (got %g); the value is ignored",
                        what, v);
  return false;
}

// Masses, positions and gravity factors outside these ranges would overflow
// the solver's sums.
constexpr float MinMass = 1.0e-6f;
constexpr float MaxMass = 1.0e12f;
constexpr float MaxCoordinate = 1.0e7f;
constexpr float MaxGravityFactor = 1.0e4f;

bool usableMass(float mass) {
  return mass >= MinMass && mass <= MaxMass;
}

bool usablePosition(const hkVector4& p) {
  return p.isOk3() && std::fabs(p.x) <= MaxCoordinate && std::fabs(p.y) <= MaxCoordinate &&
         std::fabs(p.z) <= MaxCoordinate;
}

bool isDynamic(hkpMotion::MotionType t) {
  return t == hkpMotion::MOTION_DYNAMIC || t == hkpMotion::MOTION_SPHERE_INERTIA ||
         t == hkpMotion::MOTION_BOX_INERTIA;
}

bool isValidMotionType(hkpMotion::MotionType t) {
  return isDynamic(t) || t == hkpMotion::MOTION_KEYFRAMED || t == hkpMotion::MOTION_FIXED;
}

// Solid-box inertia per axis from the shape's local bounds: m/12 times the sum of the other two
// squared extents. For example, mass 12 and a 1×2×3 box give (13, 10, 5).
btVector3 boundingBoxInertia(const btCollisionShape* shape, float mass) {
  btVector3 lo, hi;
  shape->getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 e = hi - lo;
  return btVector3(mass / 12.0f * (e.y() * e.y() + e.z() * e.z()),
                   mass / 12.0f * (e.x() * e.x() + e.z() * e.z()),
                   mass / 12.0f * (e.x() * e.x() + e.y() * e.y()));
}

} // namespace

// The Bullet body must exist before the setters run, because they write to it. The fields start at
// 0.5, 0.4 and 200, and these stay when the info's values are rejected. The velocities come after
// applyMotionType, which zeroes a fixed body's velocities.
hkpRigidBody::hkpRigidBody(const hkpRigidBodyCinfo& info)
    : hkpWorldObject(shapeOrEmpty(info.m_shape), hkpCollidable::OwnerType::RigidBody,
                     info.m_collisionFilterInfo),
      m_motionType(info.m_motionType), m_mass(info.m_mass), m_friction(0.5f), m_restitution(0.4f),
      m_maxLinearVelocity(200.0f), m_maxAngularVelocity(200.0f) {
  if (!isValidMotionType(m_motionType)) {
    Vision::Error.Warning("Physics: unknown motion type %d for a rigid body; it is made dynamic",
                          int(m_motionType));
    m_motionType = hkpMotion::MOTION_DYNAMIC;
  }
  if (!usableMass(m_mass)) {
    // Only dynamic bodies warn, because the others report a mass of 0. They still get 1, so that a
    // later switch to a dynamic type has a usable mass.
    if (isDynamic(m_motionType))
      Vision::Error.Warning(
          "Physics: a dynamic body's mass must lie between %g and %g kg (got %g); it gets 1", MinMass,
          MaxMass, m_mass);
    m_mass = 1.0f;
  }
  // The body is built with mass 0 and no motion state; applyMotionType sets the real mass and
  // inertia below.
  btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, getShape()->getBulletShape());
  m_body = std::make_unique<btRigidBody>(ci);
  setBulletObject(m_body.get());
  // With this flag, the world's gravity does not overwrite the body's own gravity. updateGravity
  // sets the body's gravity to the world gravity times the gravity factor.
  m_body->setFlags(m_body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  if (getShape()->getType() == hkpShape::Type::TriangleMesh)
    hkpTriangleMeshShape::weldContactsOf(m_body.get());
  // Damping is the layer's; Bullet's stays 0.
  m_body->setDamping(0.0f, 0.0f);
  hkVector4 position = info.m_position;
  if (!usablePosition(position)) {
    Vision::Error.Warning("Physics: a body position must lie within +-%g; the body starts at the origin",
                          MaxCoordinate);
    position.setZero();
  }
  hkQuaternion rotation = info.m_rotation;
  rotation.normalize();
  const btTransform t(toBullet(rotation), toBullet(position));
  m_body->setWorldTransform(t);
  // The previous pose equals the starting pose, so the body has no velocity from being placed.
  m_body->setInterpolationWorldTransform(t);
  setFriction(info.m_friction);
  setRestitution(info.m_restitution);
  setLinearDamping(info.m_linearDamping);
  setAngularDamping(info.m_angularDamping);
  setGravityFactor(info.m_gravityFactor);
  setMaxLinearVelocity(info.m_maxLinearVelocity);
  setMaxAngularVelocity(info.m_maxAngularVelocity);
  getCollidableRw()->setQualityType(info.m_qualityType);
  // Reads the mass fixed above and the shape, so it must follow the mass check.
  applyMotionType();
  if (!isFixed()) {
    setLinearVelocity(info.m_linearVelocity);
    setAngularVelocity(info.m_angularVelocity);
  }
  // Runs last, because it reads the activation state that applyMotionType and the velocities
  // leave.
  enableDeactivation(info.m_enableDeactivation);
}

hkpRigidBody::~hkpRigidBody() {
  // The volume is detached so that it no longer points at this body.
  if (m_triggerVolume)
    m_triggerVolume->detachFromBody();
}

void hkpRigidBody::applyMotionType() {
  btVector3 inertia(0, 0, 0);
  const bool dynamic = isDynamic(m_motionType);
  if (dynamic) {
    const btCollisionShape* shape = getShape()->getBulletShape();
    switch (m_motionType) {
    case hkpMotion::MOTION_BOX_INERTIA:
      inertia = boundingBoxInertia(shape, m_mass);
      break;
    // Takes the largest of the shape's own moments on all three axes. For example, (2, 3, 5)
    // becomes (5, 5, 5).
    case hkpMotion::MOTION_SPHERE_INERTIA: {
      const btVector3 own = toBullet(getShape()->calculateInertia(m_mass));
      const float i = std::max({own.x(), own.y(), own.z()});
      inertia.setValue(i, i, i);
      break;
    }
    default:
      inertia = toBullet(getShape()->calculateInertia(m_mass));
      break;
    }
  }
  // A huge body's inertia may not fit a float: it then does not turn.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(inertia[i]))
      inertia[i] = std::numeric_limits<float>::max();
  // Keyframed and fixed bodies get mass 0 in Bullet. m_mass itself is kept, so switching back to a
  // dynamic type restores it.
  m_body->setMassProps(dynamic ? m_mass : 0.0f, inertia);
  // The flags are read after setMassProps and both kind flags are cleared. Only the flag that
  // matches the motion type is then set, whatever setMassProps left.
  int flags = m_body->getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (m_motionType == hkpMotion::MOTION_KEYFRAMED)
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  else if (m_motionType == hkpMotion::MOTION_FIXED)
    flags |= btCollisionObject::CF_STATIC_OBJECT;
  m_body->setCollisionFlags(flags);
  // Turns the new local inertia into world space at the present rotation.
  m_body->updateInertiaTensor();
  if (isFixed()) {
    m_body->setLinearVelocity(btVector3(0, 0, 0));
    m_body->setAngularVelocity(btVector3(0, 0, 0));
  }
  // Gravity is set again after the mass change. Outside a world there is no gravity to apply.
  if (getWorld())
    updateGravity(getWorld()->getGravity());
  updateContinuousCollision();
}

void hkpRigidBody::updateContinuousCollision() {
  // A threshold of zero means no sweep, which is what keyframed, fixed and non-convex bodies keep.
  m_sweepThreshold = 0.0f;
  m_sweepPenetration = 0.0f;
  m_sweepReach = 0.0f;
  if (!m_body || !isDynamic(m_motionType) || !getShape()->isConvex())
    return;
  // Every dynamic body, whatever its quality type: a chassis coming down at
  // 50 m/s moves 0.8 m a step, more than its height, and discrete steps let
  // it through the ground or sink it so deep that its contacts push it out
  // below. A sphere swept inside the body (Bullet's own way) let a corner
  // that came down first go that deep before the sphere touched: the sweep
  // takes the body's own shape, turned as it turns in the step.
  const btCollisionShape* shape = getShape()->getBulletShape();
  btVector3 lo, hi;
  shape->getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 size = hi - lo;
  // For example, a 0.2×1×1 box gives threshold 0.1 and penetration min(0.05, 0.02) = 0.02.
  const float half = 0.5f * std::min({size.x(), size.y(), size.z()});
  // The negated comparison also rejects NaN.
  if (!(half > 0.0f) || !std::isfinite(half))
    return;
  m_sweepThreshold = half;
  // This is Bullet's bounding radius of the shape as it turns about its centre.
  m_sweepReach = shape->getAngularMotionDisc();
  // More than a body lying on the ground sinks into it between its steps,
  // far less than its middle.
  m_sweepPenetration = std::min(0.05f, 0.2f * half);
}

// Only stores the value; nothing in this file reads it.
void hkpCollidable::setQualityType(int type) {
  m_qualityType = type;
}

void hkpRigidBody::setMotionType(hkpMotion::MotionType type, hkpEntityActivation activation,
                                 hkpUpdateCollisionFilterOnEntityMode filterUpdate) {
  if (!isValidMotionType(type)) {
    Vision::Error.Warning("Physics: unknown motion type %d; the body keeps its motion type", int(type));
    return;
  }
  // An unchanged type returns before the body is taken out of its world.
  if (type == m_motionType)
    return;
  hkpWorld* world = getWorld();
  // The reference keeps the body alive until a deferred call runs; that call drops it. When the
  // change is not deferred, the reference is dropped at once.
  addReference();
  if (world && world->deferWhileStepping([this, type, activation, filterUpdate] {
        setMotionType(type, activation, filterUpdate);
        removeReference();
      }))
    return;
  removeReference();
  // Bullet sorts bodies by kind when they are added: a live body is taken out
  // and put back (its pairs are then checked against the filter again).
  if (world)
    world->detachBulletBody(this);
  m_motionType = type;
  applyMotionType();
  if (world)
    world->attachBulletBody(this);
  if (activation == HK_ENTITY_ACTIVATION_DO_ACTIVATE)
    activate();
}

hkVector4 hkpRigidBody::getPosition() const {
  return fromBullet(m_body->getWorldTransform().getOrigin());
}

hkQuaternion hkpRigidBody::getRotation() const {
  return fromBullet(m_body->getWorldTransform().getRotation());
}

hkTransform hkpRigidBody::getTransform() const {
  return fromBullet(m_body->getWorldTransform());
}

void hkpRigidBody::setPosition(const hkVector4& position) {
  setPositionAndRotation(position, getRotation());
}

void hkpRigidBody::setRotation(const hkQuaternion& rotation) {
  setPositionAndRotation(getPosition(), rotation);
}

void hkpRigidBody::setPositionAndRotation(const hkVector4& position, const hkQuaternion& rotation) {
  setTransform(hkTransform(rotation, position));
}

void hkpRigidBody::setTransform(const hkTransform& transform) {
  if (!usablePosition(transform.getTranslation())) {
    // A rejected position leaves both position and rotation as they were.
    Vision::Error.Warning("Physics: a body position outside +-%g is ignored", MaxCoordinate);
    return;
  }
  hkQuaternion q = transform.getRotation();
  q.normalize();
  const btTransform t(toBullet(q), toBullet(transform.getTranslation()));
  m_body->setWorldTransform(t);
  // No velocity from the jump (Bullet derives a keyframed body's velocity
  // from its last two poses).
  m_body->setInterpolationWorldTransform(t);
  // World-space inertia depends on the rotation, so it is rebuilt after a turn.
  m_body->updateInertiaTensor();
  afterTeleport();
}

void hkpRigidBody::afterTeleport() {
  if (getWorld())
    getWorld()->updateBulletAabb(this);
}

hkVector4 hkpRigidBody::getLinearVelocity() const {
  return fromBullet(m_body->getLinearVelocity());
}

void hkpRigidBody::setLinearVelocity(const hkVector4& velocity) {
  // A fixed body keeps zero velocity. Non-finite values are ignored with a warning.
  if (isFixed())
    return;
  if (!velocity.isOk3()) {
    Vision::Error.Warning("Physics: a linear velocity that is not finite is ignored");
    return;
  }
  m_body->setLinearVelocity(toBullet(velocity));
  m_body->setInterpolationLinearVelocity(toBullet(velocity));
}

hkVector4 hkpRigidBody::getAngularVelocity() const {
  return fromBullet(m_body->getAngularVelocity());
}

void hkpRigidBody::setAngularVelocity(const hkVector4& velocity) {
  if (isFixed())
    return;
  if (!velocity.isOk3()) {
    Vision::Error.Warning("Physics: an angular velocity that is not finite is ignored");
    return;
  }
  m_body->setAngularVelocity(toBullet(velocity));
  m_body->setInterpolationAngularVelocity(toBullet(velocity));
}

hkVector4 hkpRigidBody::getPointVelocity(const hkVector4& point) const {
  // Velocity at a point is v + w × (p − centre of mass), with p given in world space.
  return fromBullet(m_body->getVelocityInLocalPoint(toBullet(point) - m_body->getCenterOfMassPosition()));
}

void hkpRigidBody::applyLinearImpulse(const hkVector4& impulse) {
  // Non-finite impulses are dropped without a warning, unlike velocities.
  if (impulse.isOk3())
    m_body->applyCentralImpulse(toBullet(impulse));
}

void hkpRigidBody::applyAngularImpulse(const hkVector4& impulse) {
  if (impulse.isOk3())
    m_body->applyTorqueImpulse(toBullet(impulse));
}

void hkpRigidBody::applyPointImpulse(const hkVector4& impulse, const hkVector4& point) {
  if (impulse.isOk3() && point.isOk3())
    m_body->applyImpulse(toBullet(impulse), toBullet(point) - m_body->getCenterOfMassPosition());
}

void hkpRigidBody::applyForce(float deltaTime, const hkVector4& force) {
  // A force becomes the impulse force × deltaTime. For example, 10 N over 0.016 s gives 0.16 N·s.
  applyLinearImpulse(force * deltaTime);
}

void hkpRigidBody::applyForce(float deltaTime, const hkVector4& force, const hkVector4& point) {
  applyPointImpulse(force * deltaTime, point);
}

void hkpRigidBody::applyTorque(float deltaTime, const hkVector4& torque) {
  applyAngularImpulse(torque * deltaTime);
}

float hkpRigidBody::getMass() const {
  // Keyframed and fixed bodies report 0 even though m_mass keeps the stored value.
  return isDynamic(m_motionType) ? m_mass : 0.0f;
}

void hkpRigidBody::setMass(float mass) {
  if (!usableMass(mass)) {
    Vision::Error.Warning("Physics: a body's mass must lie between %g and %g kg (got %g); the mass is kept",
                          MinMass, MaxMass, mass);
    return;
  }
  m_mass = mass;
  // Other types keep a Bullet mass of 0, so only a dynamic body needs the mass and inertia
  // rebuilt.
  if (isDynamic(m_motionType))
    applyMotionType();
}

void hkpRigidBody::setFriction(float friction) {
  if (!acceptNotNegative(friction, "friction"))
    return;
  m_friction = friction;
  m_body->setFriction(friction);
}

void hkpRigidBody::setRestitution(float restitution) {
  if (!acceptNotNegative(restitution, "restitution"))
    return;
  m_restitution = restitution;
  m_body->setRestitution(restitution);
}

void hkpRigidBody::setLinearDamping(float damping) {
  if (acceptNotNegative(damping, "linear damping"))
    m_linearDamping = halfPrecision(damping);
}

void hkpRigidBody::setAngularDamping(float damping) {
  if (acceptNotNegative(damping, "angular damping"))
    m_angularDamping = halfPrecision(damping);
}

void hkpRigidBody::setGravityFactor(float factor) {
  // The negated comparison also rejects NaN. The factor is stored at half precision, like the
  // damping values.
  if (!(std::fabs(factor) <= MaxGravityFactor)) {
    Vision::Error.Warning("Physics: a gravity factor outside +-%g is ignored (got %g)", MaxGravityFactor,
                          factor);
    return;
  }
  m_gravityFactor = halfPrecision(factor);
  if (getWorld())
    updateGravity(getWorld()->getGravity());
}

void hkpRigidBody::setMaxLinearVelocity(float speed) {
  if (acceptNotNegative(speed, "maximum linear velocity"))
    m_maxLinearVelocity = speed;
}

void hkpRigidBody::setMaxAngularVelocity(float speed) {
  if (acceptNotNegative(speed, "maximum angular velocity"))
    m_maxAngularVelocity = speed;
}

void hkpRigidBody::activate() {
  if (isFixed())
    return;
  const bool wasAsleep = !m_body->isActive();
  // With deactivation off, the body is woken into a state that never falls asleep.
  m_body->forceActivationState(m_deactivationEnabled ? ACTIVE_TAG : DISABLE_DEACTIVATION);
  m_body->setDeactivationTime(0.0f);
  // Pairs with other sleeping bodies were not made while it slept.
  if (wasAsleep && getWorld())
    getWorld()->updateCollisionFilterOnWorldObject(this);
}

void hkpRigidBody::requestDeactivation() {
  if (isFixed())
    return;
  m_body->forceActivationState(ISLAND_SLEEPING);
}

bool hkpRigidBody::isActive() const {
  return !isFixed() && m_body->isActive();
}

void hkpRigidBody::enableDeactivation(bool enable) {
  m_deactivationEnabled = enable;
  if (isFixed())
    return;
  const int state = m_body->getActivationState();
  // A sleeping body is left asleep when deactivation is switched off; applyStepLimits pins it
  // awake once it wakes.
  if (!enable && state != ISLAND_SLEEPING)
    m_body->forceActivationState(DISABLE_DEACTIVATION);
  else if (enable && state == DISABLE_DEACTIVATION)
    m_body->forceActivationState(ACTIVE_TAG);
}

void hkpRigidBody::addContactListener(hkpContactListener* listener) {
  // Null and duplicate listeners are ignored, so each listener is called once per event.
  if (listener &&
      std::find(m_contactListeners.begin(), m_contactListeners.end(), listener) == m_contactListeners.end())
    m_contactListeners.push_back(listener);
}

void hkpRigidBody::removeContactListener(hkpContactListener* listener) {
  // Removes every entry that equals the listener; a listener that is not present changes nothing.
  std::erase(m_contactListeners, listener);
}

void hkpRigidBody::setTriggerVolume(hkpTriggerVolume* volume) {
  m_triggerVolume = volume;
  int flags = m_body->getCollisionFlags();
  // With this flag, Bullet still finds the body's pairs but does not push bodies apart for them.
  if (volume)
    flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  else
    flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  m_body->setCollisionFlags(flags);
  if (getWorld())
    getWorld()->triggerVolumeChanged(this);
}

void hkpRigidBody::integrateKeyframed(float dt) {
  // Only active keyframed bodies move.
  if (!isKeyframed() || !m_body->isActive())
    return;
  const btTransform current = m_body->getWorldTransform();
  btTransform next(current.getRotation(), current.getOrigin() + m_body->getLinearVelocity() * dt);
  // Exact turn by angular velocity * dt (Bullet's own integration caps the
  // turn per step).
  const btVector3 w = m_body->getAngularVelocity();
  const btScalar angle = w.length() * dt;
  if (angle > btScalar(1e-9)) {
    // The turn is applied on the left, that is, about a world axis. For example, w = (0, 0, 2π)
    // with dt 0.25 gives a quarter turn about z.
    btQuaternion turn(w / w.length(), angle);
    btQuaternion q = turn * current.getRotation();
    q.normalize();
    next.setRotation(q);
  }
  // Bullet derives the velocity it solves with from these two poses.
  m_body->setInterpolationWorldTransform(current);
  m_body->setWorldTransform(next);
}

void hkpRigidBody::applyStepLimits(float dt) {
  const int state = m_body->getActivationState();
  // A body that was woken before its deactivation was switched off is pinned awake here.
  if (!m_deactivationEnabled && (state == ACTIVE_TAG || state == WANTS_DEACTIVATION))
    m_body->forceActivationState(DISABLE_DEACTIVATION);
  if (!isDynamic(m_motionType) || !m_body->isActive())
    return;
  btVector3 v = m_body->getLinearVelocity();
  btVector3 w = m_body->getAngularVelocity();
  // Last line of defence: motion that overflowed stops instead of spreading.
  if (!std::isfinite(v.length2()) || !std::isfinite(w.length2())) {
    Vision::Error.Warning("Physics: a body's velocity overflowed; the body is stopped");
    v.setZero();
    w.setZero();
  }
  if (m_linearDamping > 0.0f)
    v *= std::exp(-m_linearDamping * dt);
  if (m_angularDamping > 0.0f)
    w *= std::exp(-m_angularDamping * dt);
  const float speed = v.length();
  // For example, a speed of 300 with a maximum of 200 is scaled by 2/3, which keeps the direction.
  if (speed > m_maxLinearVelocity)
    v *= m_maxLinearVelocity / speed;
  const float spin = w.length();
  if (spin > m_maxAngularVelocity)
    w *= m_maxAngularVelocity / spin;
  m_body->setLinearVelocity(v);
  m_body->setAngularVelocity(w);
}

void hkpRigidBody::updateGravity(const hkVector4& worldGravity) {
  m_body->setGravity(toBullet(worldGravity * m_gravityFactor));
}

hkpRigidBody* hkpGetRigidBody(const hkpCollidable* collidable) {
  // Returns null for a null collidable and for a collidable owned by a phantom.
  if (!collidable || collidable->getOwnerType() != hkpCollidable::OwnerType::RigidBody)
    return nullptr;
  return static_cast<hkpRigidBody*>(collidable->getOwner());
}
