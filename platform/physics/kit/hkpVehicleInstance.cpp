/*
 * Drives a ray-cast vehicle as an action on its chassis body. Each world step, applyAction runs
 * stepVehicle, which reads the driver's input, lays out every wheel's suspension ray from the
 * chassis transform, casts the rays, and then pushes the chassis (and any dynamic ground) with
 * suspension, tyre friction, air and damping impulses. init must succeed first: it checks that
 * every component describes the same number of wheels and sizes m_wheelsInfo, which all later
 * methods index in parallel with the component arrays. The order of the steps matters because
 * suspension forces set friction loads and drive torques feed both friction and wheel spin.
 */
#include "physics/kit/hkpVehicleInstance.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "physics/kit/BulletConversion.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpWorld.h"

using BulletConversion::fromBullet;
using BulletConversion::toBullet;

namespace {

constexpr float TwoPi = 6.2831853f;
// One radian per second is about 9.55 rpm.
constexpr float RadiansPerSecondToRpm = 60.0f / TwoPi;
// A wheel's suspension pushes with at most this acceleration (m/s^2) on the
// chassis mass; landings from great heights then take several steps.
constexpr float MaxSuspensionAcceleration = 400.0f;
// Friction acts this far from the contact point towards the height of the
// chassis's mass centre (1: at that height, no roll or pitch from the tyres).
constexpr float FrictionPointLift = 0.8f;

// Accepts a vector that isOk3 passes and whose length is above 1e-6, so normalising it later is
// meaningful.
bool usable(const hkVector4& v) {
  return v.isOk3() && v.lengthSquared3() > 1e-12f;
}

// Returns `fallback` when normalize3 reports failure, for example on a zero vector.
hkVector4 normalized(const hkVector4& v, const hkVector4& fallback) {
  hkVector4 n = v;
  return n.normalize3() ? n : fallback;
}

// Rotation of `v` about the unit `axis` by `angle` radians.
hkVector4 rotateAbout(const hkVector4& v, const hkVector4& axis, float angle) {
  return hkQuaternion(axis, angle).rotate(v);
}

bool isDynamic(const hkpRigidBody* body) {
  return body && !body->isFixedOrKeyframed();
}

// getVelocityInLocalPoint takes an offset from the centre of mass, not a world position, hence the
// subtraction.
btVector3 pointVelocity(const btRigidBody* body, const btVector3& point) {
  return body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
}

} // namespace

// The driver's wishes for one step.
struct hkpVehicleInstance::StepInput {
  float steering = 0.0f; // -1..1
  float throttle = 0.0f; // 0..1
  float brake = 0.0f;    // 0..1
  bool handbrake = false;
  float forwardSpeed = 0.0f; // m/s
};

hkpVehicleInstance::hkpVehicleInstance(hkpRigidBody* chassis) : hkpUnaryAction(chassis) {}

hkpVehicleInstance::~hkpVehicleInstance() = default;

bool hkpVehicleInstance::init() {
  m_initialized = false;
  const int n = m_data.m_numWheels;
  // Every failed check leaves m_initialized false, so stepVehicle does nothing until init
  // succeeds.
  auto fail = [](const char* what) {
    Vision::Error.Warning("Physics: vehicle set-up: %s; the vehicle will not drive", what);
    return false;
  };
  if (!getEntity())
    return fail("no chassis body");
  if (n <= 0)
    return fail("no wheels");
  // Later code indexes each of these arrays by wheel without bounds checks, so the sizes must all
  // match here.
  if (static_cast<int>(m_data.m_wheelParams.size()) != n ||
      static_cast<int>(m_suspension.m_wheelParams.size()) != n ||
      static_cast<int>(m_brake.m_wheelBrakingProperties.size()) != n ||
      static_cast<int>(m_transmission.m_wheelsTorqueRatio.size()) != n ||
      static_cast<int>(m_steering.m_doesWheelSteer.size()) != n)
    return fail("the components do not describe every wheel");
  if (m_transmission.m_gearsRatio.empty())
    return fail("no gears");
  for (const hkpVehicleData::WheelParameters& w : m_data.m_wheelParams)
    if (!(w.m_radius > 0.0f) || !(w.m_mass > 0.0f) || !std::isfinite(w.m_radius) || !std::isfinite(w.m_mass))
      return fail("a wheel's radius and mass must be above 0");
  for (const hkpVehicleSuspension::WheelSuspension& s : m_suspension.m_wheelParams)
    if (!(s.m_length >= 0.0f) || !usable(s.m_direction) || !s.m_hardpoint.isOk3())
      return fail("a suspension needs a hardpoint, a direction and a length of 0 or more");
  if (!usable(m_data.m_chassisUp) || !usable(m_data.m_chassisForward) || !usable(m_data.m_chassisRight))
    return fail("the chassis orientation needs three axes");
  // The axes are normalised once here, so that every later rotation of them gives a unit vector.
  m_data.m_chassisUp.normalize3();
  m_data.m_chassisForward.normalize3();
  m_data.m_chassisRight.normalize3();
  m_wheelsInfo.assign(static_cast<std::size_t>(n), WheelInfo());
  m_currentGear = 0;
  m_isReversing = false;
  m_clutchDelayCountdown = 0.0f;
  m_rpm = m_engine.m_minRPM;
  // Both the chassis check and the sizing of m_wheelsInfo above must come first, because this
  // reads the chassis transform and writes every wheel's entry.
  updateWheelGeometry();
  for (WheelInfo& w : m_wheelsInfo)
    w.m_currentSuspensionLength = 0.0f;
  // Until the first ray cast, every wheel shows at full extension.
  for (int i = 0; i < n; ++i)
    m_wheelsInfo[i].m_currentSuspensionLength = m_suspension.m_wheelParams[i].m_length;
  m_initialized = true;
  return true;
}

void hkpVehicleInstance::addedToWorld(hkpWorld* world) {
  m_wheelCollide.addToWorld(world);
}

void hkpVehicleInstance::removedFromWorld(hkpWorld*) {
  m_wheelCollide.removeFromWorld();
}

float hkpVehicleInstance::calcKMPH() const {
  const hkpRigidBody* chassis = getEntity();
  if (!chassis)
    return 0.0f;
  // The result is signed: negative when the vehicle rolls backwards along its forward axis.
  const hkVector4 forward = chassis->getRotation().rotate(m_data.m_chassisForward);
  return chassis->getLinearVelocity().dot3(forward) * 3.6f;
}

void hkpVehicleInstance::calcCurrentPositionAndRotation(int wheel, hkVector4& positionOut,
                                                        hkQuaternion& rotationOut) const {
  const hkpRigidBody* chassis = getEntity();
  // An invalid wheel index or a missing chassis gives the origin and an identity rotation.
  if (!chassis || wheel < 0 || wheel >= getNumWheels()) {
    positionOut.setZero();
    rotationOut.setIdentity();
    return;
  }
  const WheelInfo& w = m_wheelsInfo[wheel];
  const hkQuaternion chassisRotation = chassis->getRotation();
  const hkTransform transform = chassis->getTransform();
  const hkpVehicleSuspension::WheelSuspension& s = m_suspension.m_wheelParams[wheel];
  hkVector4 direction = normalized(s.m_direction, hkVector4(0, 0, -1));
  // The wheel centre sits at the hardpoint, pushed out along the suspension direction by the
  // current spring length, all in world space.
  positionOut = transform.transformPosition(s.m_hardpoint) +
                chassisRotation.rotate(direction) * w.m_currentSuspensionLength;
  // Steering about the chassis's up axis (to the right is clockwise seen
  // from above), then the spin about the axle (rolling forward turns the top
  // of the wheel forward).
  const hkQuaternion steer(m_data.m_chassisUp, -w.m_steeringAngle);
  const hkQuaternion spin(m_data.m_chassisRight, -w.m_spinAngle);
  rotationOut = chassisRotation * steer * spin;
  rotationOut.normalize();
}

void hkpVehicleInstance::applyAction(const hkStepInfo& stepInfo) {
  stepVehicle(stepInfo);
}

void hkpVehicleInstance::stepVehicle(const hkStepInfo& stepInfo) {
  hkpRigidBody* chassis = getEntity();
  const float dt = stepInfo.m_deltaTime;
  // A fixed or keyframed chassis is not driven, and a zero or NaN time step is skipped.
  if (!m_initialized || !chassis || !(dt > 0.0f) || chassis->isFixedOrKeyframed())
    return;
  const float mass = chassis->getMass();

  StepInput in;
  readDriverInput(in);
  // Only driver input wakes the chassis, so a parked vehicle with no input is left asleep.
  if (in.throttle > 0.0f || in.brake > 0.0f || in.steering != 0.0f || in.handbrake)
    chassis->activate();

  // Steering angles are set before the geometry update so that this step's rays, spin axes and
  // friction directions all use them.
  m_mainSteeringAngle = m_steering.steeringAngle(in.steering, in.forwardSpeed);
  for (std::size_t i = 0; i < m_wheelsInfo.size(); ++i)
    m_wheelsInfo[i].m_steeringAngle = m_steering.m_doesWheelSteer[i] ? m_mainSteeringAngle : 0.0f;

  updateWheelGeometry();
  collideWheels();
  applySuspension(dt, mass);

  // Stays all zero when the clutch delay makes updateTransmission return early.
  std::vector<float> driveTorque(m_wheelsInfo.size(), 0.0f);
  updateTransmission(in, dt, driveTorque);
  applyFriction(in, dt, driveTorque);
  updateWheelSpin(in, dt, driveTorque);
  applyAerodynamics(dt, mass);
  applyVelocityDamper(dt);

  // The summed drive torque of the grounded wheels twists the chassis about its right axis, scaled
  // by m_extraTorqueFactor.
  if (m_data.m_extraTorqueFactor != 0.0f) {
    float total = 0.0f;
    for (std::size_t i = 0; i < m_wheelsInfo.size(); ++i)
      if (m_wheelsInfo[i].m_inContact)
        total += driveTorque[i];
    const hkVector4 right = chassis->getRotation().rotate(m_data.m_chassisRight);
    chassis->applyAngularImpulse(right * (-m_data.m_extraTorqueFactor * total * dt));
  }
  // Releases the bodies that collideWheels gathered for this step's rays.
  m_wheelCollide.releaseBodies();
}

void hkpVehicleInstance::readDriverInput(StepInput& in) {
  const hkpRigidBody* chassis = getEntity();
  const hkVector4 forward = chassis->getRotation().rotate(m_data.m_chassisForward);
  in.forwardSpeed = chassis->getLinearVelocity().dot3(forward);
  in.steering = m_driverInput.steeringCurve(m_deviceStatus.m_positionX);
  // Negative y is throttle and positive y is brake, so only one of the two is ever nonzero.
  const float y = std::isfinite(m_deviceStatus.m_positionY) ? m_deviceStatus.m_positionY : 0.0f;
  in.throttle = y < 0.0f ? m_driverInput.pedal(-y) : 0.0f;
  in.brake = y > 0.0f ? m_driverInput.pedal(y) : 0.0f;
  in.handbrake = m_deviceStatus.m_handbrakeButtonPressed;

  const bool wantsReverse =
      m_deviceStatus.m_reverseButtonPressed || (m_driverInput.m_autoReverse && in.brake > 0.0f);
  // Reversing latches: it starts only below m_reverseStartSpeed forward (any backward speed
  // counts), then stays on while it is wanted, even if the speed rises again. Releasing the button
  // (or the brake, with auto-reverse) ends it.
  if (!wantsReverse)
    m_isReversing = false;
  else if (m_isReversing || in.forwardSpeed < m_driverInput.m_reverseStartSpeed)
    m_isReversing = true;
  if (m_isReversing) {
    // While reversing, the pedal is ignored: full throttle and no brake.
    in.throttle = 1.0f;
    in.brake = 0.0f;
  }
}

void hkpVehicleInstance::updateWheelGeometry() {
  const hkpRigidBody* chassis = getEntity();
  const hkTransform transform = chassis->getTransform();
  const hkQuaternion rotation = transform.getRotation();
  const hkVector4 up = rotation.rotate(m_data.m_chassisUp);
  const hkVector4 right = rotation.rotate(m_data.m_chassisRight);
  for (std::size_t i = 0; i < m_wheelsInfo.size(); ++i) {
    WheelInfo& w = m_wheelsInfo[i];
    const hkpVehicleSuspension::WheelSuspension& s = m_suspension.m_wheelParams[i];
    w.m_hardPointWs = transform.transformPosition(s.m_hardpoint);
    // A suspension direction that cannot be normalised after rotation falls back to straight down
    // along the chassis.
    w.m_suspensionDirectionWs = normalized(rotation.rotate(s.m_direction), -up);
    // The ray reaches from the hardpoint to where the tyre's bottom would be at full extension.
    const float reach = s.m_length + m_data.m_wheelParams[i].m_radius;
    w.m_rayEndPointWs = w.m_hardPointWs + w.m_suspensionDirectionWs * reach;
    w.m_spinAxisWs = rotateAbout(right, up, -w.m_steeringAngle);
  }
}

void hkpVehicleInstance::collideWheels() {
  if (m_wheelsInfo.empty())
    return;
  // The region every ray lies in, widened by the wheels' radii.
  hkVector4 lo = m_wheelsInfo[0].m_hardPointWs, hi = lo;
  float widen = 0.0f;
  for (std::size_t i = 0; i < m_wheelsInfo.size(); ++i) {
    for (const hkVector4& p : {m_wheelsInfo[i].m_hardPointWs, m_wheelsInfo[i].m_rayEndPointWs}) {
      lo.set(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
      hi.set(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    widen = std::max(widen, m_data.m_wheelParams[i].m_radius);
  }
  const hkVector4 margin(widen, widen, widen);
  m_wheelCollide.collectBodies(lo - margin, hi + margin, getEntity());

  for (std::size_t i = 0; i < m_wheelsInfo.size(); ++i) {
    WheelInfo& w = m_wheelsInfo[i];
    const float length = m_suspension.m_wheelParams[i].m_length;
    const float radius = m_data.m_wheelParams[i].m_radius;
    hkpVehicleRayCastWheelCollide::Hit hit;
    m_wheelCollide.castRay(w.m_hardPointWs, w.m_rayEndPointWs, hit);
    w.m_inContact = hit.m_hit;
    // No hit: the spring is fully extended, the contact sits at the ray's end, and the normal
    // points back up the suspension.
    if (!hit.m_hit) {
      w.m_currentSuspensionLength = length;
      w.m_contactBody = nullptr;
      w.m_contactNormal = -w.m_suspensionDirectionWs;
      w.m_contactPosition = w.m_rayEndPointWs;
      continue;
    }
    // The fraction runs along the whole ray, length plus radius. Example: length 0.5, radius 0.4
    // and fraction 0.5 give a distance of 0.45 and a spring length of 0.05. A fraction of 0.2
    // gives 0.18 - 0.4 < 0, clamped to 0 (bottomed out).
    const float distance = hit.m_hitFraction * (length + radius);
    w.m_currentSuspensionLength = std::clamp(distance - radius, 0.0f, length);
    w.m_contactBody = hit.m_body;
    w.m_contactPosition = hit.m_position;
    w.m_contactNormal = normalized(hit.m_normal, -w.m_suspensionDirectionWs);
  }
}

void hkpVehicleInstance::applySuspension(float dt, float chassisMass) {
  hkpRigidBody* chassis = getEntity();
  btRigidBody* body = chassis->getBulletBody();
  const hkVector4 up = chassis->getRotation().rotate(m_data.m_chassisUp);
  const float clipCos = std::clamp(m_data.m_normalClippingAngleCos, -1.0f, 1.0f);
  for (std::size_t i = 0; i < m_wheelsInfo.size(); ++i) {
    WheelInfo& w = m_wheelsInfo[i];
    w.m_suspensionForce = 0.0f;
    if (!w.m_inContact)
      continue;
    const hkpVehicleSuspension::WheelSuspension& s = m_suspension.m_wheelParams[i];
    // Ground steeper than the clipping angle pushes as if it were that steep.
    hkVector4 normal = w.m_contactNormal;
    const float cosine = normal.dot3(up);
    // Example: with the default 0.1, a vertical wall (cosine 0) is tilted until its normal's
    // cosine with up is 0.1, roughly 84 degrees from up. A normal pointing straight down has no
    // tangent and becomes up.
    if (cosine < clipCos) {
      hkVector4 tangent = normal - up * cosine;
      if (tangent.normalize3())
        normal = up * clipCos + tangent * std::sqrt(std::max(0.0f, 1.0f - clipCos * clipCos));
      else
        normal = up;
      w.m_contactNormal = normal;
    }
    // Dividing by the normal's share along the spring axis turns the speed along the normal into
    // the spring's own speed. The 0.1 floor caps that amplification at ten times for contacts
    // steep to the spring.
    const float denominator = std::max(normal.dot3(-w.m_suspensionDirectionWs), 0.1f);
    const btVector3 point = toBullet(w.m_contactPosition);
    btVector3 relative = pointVelocity(body, point);
    if (w.m_contactBody)
      relative -= pointVelocity(w.m_contactBody->getBulletBody(), point);
    // Positive while the spring shortens.
    const float compressionSpeed = -fromBullet(relative).dot3(normal) / denominator;
    const float compression = s.m_length - w.m_currentSuspensionLength;
    const float damping = compressionSpeed > 0.0f ? s.m_dampingCompression : s.m_dampingRelaxation;
    // Acceleration is strength times compression plus damping times compression speed. Example:
    // strength 50 and compression 0.1 give 5 m/s^2 before damping. The clamp keeps the spring from
    // ever pulling, and the result scales with the chassis mass.
    float acceleration = s.m_strength * compression + damping * compressionSpeed;
    acceleration = std::clamp(acceleration, 0.0f, MaxSuspensionAcceleration);
    w.m_suspensionForce = acceleration * chassisMass;
    const hkVector4 impulse = normal * (w.m_suspensionForce * dt);
    chassis->applyPointImpulse(impulse, w.m_contactPosition);
    hkpRigidBody* ground = w.m_contactBody;
    if (isDynamic(ground)) {
      // Dynamic ground gets the opposite impulse, capped at its mass times
      // m_maxContactBodyAcceleration times dt: for 100 kg, 2 m/s^2 and dt 1/60, that is 3.33 N s.
      const float limit = ground->getMass() * m_data.m_wheelParams[i].m_maxContactBodyAcceleration * dt;
      const float length = impulse.length3();
      ground->applyPointImpulse(impulse * (-(length > limit ? limit / length : 1.0f)), w.m_contactPosition);
      ground->activate();
    }
  }
}

void hkpVehicleInstance::updateTransmission(const StepInput& in, float dt, std::vector<float>& driveTorque) {
  const std::vector<float>& ratios = m_transmission.m_wheelsTorqueRatio;
  // The wheels' spin is averaged with the torque ratios as weights, so only driven wheels set the
  // engine speed; with no driven wheel the weighted sum is left undivided.
  float wheelSpin = 0.0f;
  float ratioSum = 0.0f;
  for (std::size_t i = 0; i < m_wheelsInfo.size(); ++i) {
    wheelSpin += ratios[i] * m_wheelsInfo[i].m_spinVelocity;
    ratioSum += ratios[i];
  }
  if (ratioSum > 0.0f)
    wheelSpin /= ratioSum;

  const int topGear = static_cast<int>(m_transmission.m_gearsRatio.size()) - 1;
  // Keeps the gear index valid even if the gear list changed since the last step.
  m_currentGear = std::clamp(m_currentGear, 0, topGear);
  auto gearRatio = [&] {
    // The reverse ratio is negated so that drive torque turns the wheels backwards.
    return m_isReversing ? -m_transmission.m_reverseGearRatio : m_transmission.m_gearsRatio[m_currentGear];
  };
  auto engineRpm = [&] {
    return std::fabs(wheelSpin * gearRatio() * m_transmission.m_primaryTransmissionRatio) *
           RadiansPerSecondToRpm;
  };
  m_rpm = engineRpm();
  if (m_isReversing) {
    m_currentGear = 0;
  } else if (m_rpm > m_transmission.m_upshiftRPM && m_currentGear < topGear) {
    ++m_currentGear;
    m_clutchDelayCountdown = m_transmission.m_clutchDelayTime;
    m_rpm = engineRpm();
  } else if (m_rpm < m_transmission.m_downshiftRPM && m_currentGear > 0) {
    --m_currentGear;
    m_clutchDelayCountdown = m_transmission.m_clutchDelayTime;
    m_rpm = engineRpm();
  }
  // The engine never turns slower than its minimum, even with the wheels stopped.
  m_rpm = std::max(m_rpm, m_engine.m_minRPM);

  // During the clutch delay the wheels get no torque at all, neither drive nor engine braking.
  if (m_clutchDelayCountdown > 0.0f) {
    m_clutchDelayCountdown -= dt;
    m_torque = 0.0f;
    return;
  }
  const float drive = m_engine.driveTorque(m_rpm, in.throttle);
  const float resistance = m_engine.resistanceTorque(m_rpm);
  m_torque = drive - resistance;
  // The resistance works against the wheels' turning and fades out as they
  // stop, so that it never drives them.
  const float gearing = gearRatio() * m_transmission.m_primaryTransmissionRatio;
  // Example: a wheel spin of 0.25 rad/s gives a fade of 0.5, so half the resistance. At zero spin
  // the fade is 0, so the sign picked for that case does nothing.
  const float against = wheelSpin > 0.0f ? -1.0f : 1.0f;
  const float fade = std::min(1.0f, std::fabs(wheelSpin) / 0.5f);
  const float total = drive * gearing + against * resistance * std::fabs(gearing) * fade;
  for (std::size_t i = 0; i < m_wheelsInfo.size(); ++i)
    driveTorque[i] = total * ratios[i];
}

void hkpVehicleInstance::applyFriction(const StepInput& in, float dt, const std::vector<float>& driveTorque) {
  hkpRigidBody* chassis = getEntity();
  btRigidBody* body = chassis->getBulletBody();
  const hkQuaternion rotation = chassis->getRotation();
  const hkVector4 up = rotation.rotate(m_data.m_chassisUp);
  const hkVector4 forward = rotation.rotate(m_data.m_chassisForward);
  const hkVector4 centre = fromBullet(body->getCenterOfMassPosition());

  // Brakes: blocking needs a pedal held long enough, or the handbrake.
  for (std::size_t i = 0; i < m_wheelsInfo.size(); ++i) {
    WheelInfo& w = m_wheelsInfo[i];
    const hkpVehicleBrake::WheelBrake& b = m_brake.m_wheelBrakingProperties[i];
    // The in.brake > 0 test keeps a blocking threshold of 0 from counting a released pedal. With
    // the defaults and dt 1/60, a pedal held at 0.9 or more blocks after 15 steps.
    if (in.brake > 0.0f && in.brake >= b.m_minPedalInputToBlock)
      w.m_timeAtBlockingPedal += dt;
    else
      w.m_timeAtBlockingPedal = 0.0f;
    w.m_isBlocked =
        (in.handbrake && b.m_isConnectedToHandbrake) ||
        (w.m_timeAtBlockingPedal > 0.0f && w.m_timeAtBlockingPedal >= m_brake.m_wheelsMinTimeToBlock);
  }

  // The average load of each axle, for the friction equaliser.
  std::vector<float> axleLoad, axleCount;
  for (std::size_t i = 0; i < m_wheelsInfo.size(); ++i) {
    // Negative axle numbers count as axle 0, and only wheels on the ground add to an axle's load.
    const int axle = std::max(0, m_data.m_wheelParams[i].m_axle);
    if (axle >= static_cast<int>(axleLoad.size())) {
      axleLoad.resize(static_cast<std::size_t>(axle) + 1, 0.0f);
      axleCount.resize(static_cast<std::size_t>(axle) + 1, 0.0f);
    }
    if (m_wheelsInfo[i].m_inContact) {
      axleLoad[axle] += m_wheelsInfo[i].m_suspensionForce;
      axleCount[axle] += 1.0f;
    }
  }

  struct Contact {
    std::size_t wheel;
    btVector3 point;
    btVector3 forward;
    btVector3 side;
    btRigidBody* under;  // the body the wheel stands on (a moving platform's velocity counts), else null
    btRigidBody* ground; // dynamic ground, which takes the reaction, else null
    float groundLimit;   // largest impulse the ground may take
    float forwardMass;
    float sideMass;
    float maxImpulse; // friction circle
    float driveImpulse;
    float brakeImpulse; // largest rolling brake impulse
    float accumulatedSide = 0.0f;
    float accumulatedBrake = 0.0f;
    float appliedForward = 0.0f;
    float appliedSide = 0.0f;
  };
  std::vector<Contact> contacts;
  contacts.reserve(m_wheelsInfo.size());
  for (std::size_t i = 0; i < m_wheelsInfo.size(); ++i) {
    WheelInfo& w = m_wheelsInfo[i];
    w.m_sideSlipVelocity = 0.0f;
    w.m_forwardSlipVelocity = 0.0f;
    w.m_skidEnergyDensity = 0.0f;
    if (!w.m_inContact)
      continue;
    const hkpVehicleData::WheelParameters& p = m_data.m_wheelParams[i];
    const hkVector4 normal = w.m_contactNormal;
    hkVector4 wheelForward = rotateAbout(forward, up, -w.m_steeringAngle);
    // The steered forward direction is flattened onto the contact plane, and the side direction is
    // perpendicular to both it and the normal.
    wheelForward = normalized(wheelForward - normal * wheelForward.dot3(normal), forward);
    const hkVector4 side = normalized(wheelForward.cross(normal), rotation.rotate(m_data.m_chassisRight));
    // Friction acts between the contact and the height of the mass centre.
    const float below = (centre - w.m_contactPosition).dot3(up);
    // Moving the friction point 80% of the way up to the mass centre's height reduces the roll and
    // pitch the tyre forces cause.
    const hkVector4 at = w.m_contactPosition + up * (below * FrictionPointLift);

    Contact c;
    c.wheel = i;
    c.point = toBullet(at);
    c.forward = toBullet(wheelForward);
    c.side = toBullet(side);
    c.under = w.m_contactBody ? w.m_contactBody->getBulletBody() : nullptr;
    c.ground = isDynamic(w.m_contactBody) ? w.m_contactBody->getBulletBody() : nullptr;
    c.groundLimit = c.ground ? w.m_contactBody->getMass() * p.m_maxContactBodyAcceleration * dt : 0.0f;
    // The impulse per unit of relative speed along `direction` at the point, counting the dynamic
    // ground's share, so that multiplying by a speed gives the impulse that cancels it.
    auto effectiveMass = [&](const btVector3& direction) {
      float denominator = body->computeImpulseDenominator(c.point, direction);
      if (c.ground)
        denominator += c.ground->computeImpulseDenominator(c.point, direction);
      return denominator > 0.0f ? 1.0f / denominator : 0.0f;
    };
    c.forwardMass = effectiveMass(c.forward);
    c.sideMass = effectiveMass(c.side);

    btVector3 relative = pointVelocity(body, c.point);
    if (c.under)
      relative -= pointVelocity(c.under, c.point);
    const float sideSpeed = relative.dot(c.side);
    const float forwardSpeed = relative.dot(c.forward);
    w.m_sideSlipVelocity = sideSpeed;
    // Forward slip is the ground speed minus the rim speed from the spin left by the previous
    // step.
    w.m_forwardSlipVelocity = forwardSpeed - w.m_spinVelocity * p.m_radius;

    const float equalizer = std::clamp(m_data.m_frictionEqualizer, 0.0f, 1.0f);
    const int axle = std::max(0, p.m_axle);
    const float axleAverage = axleCount[axle] > 0.0f ? axleLoad[axle] / axleCount[axle] : w.m_suspensionForce;
    // Example: an own load of 4000 N, an axle average of 5000 N and an equaliser of 0.5 give a
    // load of 4500 N.
    const float load = w.m_suspensionForce + (axleAverage - w.m_suspensionForce) * equalizer;
    const float slip = std::fabs(w.m_sideSlipVelocity) + std::fabs(w.m_forwardSlipVelocity);
    const float friction =
        std::min(std::max(p.m_maxFriction, p.m_friction), p.m_friction + p.m_viscosityFriction * slip);
    c.maxImpulse = std::max(0.0f, friction * load * dt);

    const float brakeTorque = in.brake * m_brake.m_wheelBrakingProperties[i].m_maxBreakingTorque +
                              (in.handbrake && m_brake.m_wheelBrakingProperties[i].m_isConnectedToHandbrake
                                   ? m_brake.m_wheelBrakingProperties[i].m_maxBreakingTorque
                                   : 0.0f);
    c.driveImpulse = w.m_isBlocked ? 0.0f : driveTorque[i] / p.m_radius * dt;
    // A blocked wheel slides: its brake is as strong as the friction allows.
    c.brakeImpulse = w.m_isBlocked ? c.maxImpulse : brakeTorque / p.m_radius * dt;
    contacts.push_back(c);
  }

  // Sequential impulses: each wheel in turn removes its sideways sliding and
  // brakes its rolling against the velocities the other wheels left; drive
  // and brake share one friction circle with the side grip.
  for (int iteration = 0; iteration < FrictionIterations; ++iteration) {
    for (Contact& c : contacts) {
      btVector3 relative = pointVelocity(body, c.point);
      if (c.under)
        relative -= pointVelocity(c.under, c.point);
      c.accumulatedSide =
          std::clamp(c.accumulatedSide - relative.dot(c.side) * c.sideMass, -c.maxImpulse, c.maxImpulse);
      c.accumulatedBrake = std::clamp(c.accumulatedBrake - relative.dot(c.forward) * c.forwardMass,
                                      -c.brakeImpulse, c.brakeImpulse);
      float forwardImpulse = c.driveImpulse + c.accumulatedBrake;
      float sideImpulse = c.accumulatedSide;
      const float magnitude = std::sqrt(forwardImpulse * forwardImpulse + sideImpulse * sideImpulse);
      // Example: a circle of 10 with forward and side both 8 gives a magnitude of 11.3, scaled to
      // about 7.07 each.
      if (magnitude > c.maxImpulse && magnitude > 0.0f) {
        const float scale = c.maxImpulse / magnitude;
        forwardImpulse *= scale;
        sideImpulse *= scale;
      }
      const btVector3 delta =
          c.forward * (forwardImpulse - c.appliedForward) + c.side * (sideImpulse - c.appliedSide);
      c.appliedForward = forwardImpulse;
      c.appliedSide = sideImpulse;
      // Only the change since the last pass is applied, so the chassis ends up having received
      // exactly the last clamped totals.
      body->applyImpulse(delta, c.point - body->getCenterOfMassPosition());
      if (c.ground) {
        // The ground takes the reaction, up to what it may be given per step.
        const float length = delta.length();
        const float scale = length > c.groundLimit && length > 0.0f ? c.groundLimit / length : 1.0f;
        // The reaction is capped per pass, so over all passes the ground can receive up to
        // FrictionIterations times groundLimit.
        c.ground->applyImpulse(-delta * scale, c.point - c.ground->getCenterOfMassPosition());
      }
    }
  }
  for (const Contact& c : contacts) {
    WheelInfo& w = m_wheelsInfo[c.wheel];
    const float wanted =
        std::sqrt((c.driveImpulse + c.accumulatedBrake) * (c.driveImpulse + c.accumulatedBrake) +
                  c.accumulatedSide * c.accumulatedSide);
    // Skidding (the wanted impulse exceeds the circle) records the sliding friction force;
    // otherwise the value stays at the 0 set above.
    if (wanted > c.maxImpulse && dt > 0.0f)
      w.m_skidEnergyDensity = c.maxImpulse / dt; // the friction force while sliding
  }
}

void hkpVehicleInstance::updateWheelSpin(const StepInput& in, float dt,
                                         const std::vector<float>& driveTorque) {
  const hkpRigidBody* chassis = getEntity();
  btRigidBody* body = chassis->getBulletBody();
  const hkQuaternion rotation = chassis->getRotation();
  const hkVector4 up = rotation.rotate(m_data.m_chassisUp);
  const hkVector4 forward = rotation.rotate(m_data.m_chassisForward);
  for (std::size_t i = 0; i < m_wheelsInfo.size(); ++i) {
    WheelInfo& w = m_wheelsInfo[i];
    const hkpVehicleData::WheelParameters& p = m_data.m_wheelParams[i];
    // A blocked wheel does not turn; a wheel on the ground takes the spin that matches rolling
    // without slip at its contact.
    if (w.m_isBlocked) {
      w.m_spinVelocity = 0.0f;
    } else if (w.m_inContact) {
      // Rolling: the wheel turns with the ground under it.
      hkVector4 wheelForward = rotateAbout(forward, up, -w.m_steeringAngle);
      btVector3 relative = pointVelocity(body, toBullet(w.m_contactPosition));
      if (w.m_contactBody)
        relative -= pointVelocity(w.m_contactBody->getBulletBody(), toBullet(w.m_contactPosition));
      w.m_spinVelocity = fromBullet(relative).dot3(wheelForward) / p.m_radius;
    } else {
      // In the air the engine and the brake act on the wheel alone.
      const float inertia = 0.5f * p.m_mass * p.m_radius * p.m_radius;
      const float brakeTorque = in.brake * m_brake.m_wheelBrakingProperties[i].m_maxBreakingTorque;
      float spin = w.m_spinVelocity + driveTorque[i] / inertia * dt;
      const float braking = brakeTorque / inertia * dt;
      spin = spin > 0.0f ? std::max(0.0f, spin - braking) : std::min(0.0f, spin + braking);
      // The engine cannot turn the wheels faster than its maximum.
      const float gear = m_isReversing ? m_transmission.m_reverseGearRatio
                                       : m_transmission.m_gearsRatio[static_cast<std::size_t>(m_currentGear)];
      const float gearing = std::fabs(gear * m_transmission.m_primaryTransmissionRatio);
      if (gearing > 0.0f) {
        // Example: 7500 rpm is about 785 rad/s at the engine; with a total gearing of 10, the
        // wheel is limited to 78.5 rad/s.
        const float limit = m_engine.m_maxRPM / RadiansPerSecondToRpm / gearing;
        spin = std::clamp(spin, -limit, limit);
      }
      w.m_spinVelocity = spin;
    }
    // The spin angle is kept within 0..2 pi, and fmod's negative results are shifted up.
    w.m_spinAngle = std::fmod(w.m_spinAngle + w.m_spinVelocity * dt, TwoPi);
    if (w.m_spinAngle < 0.0f)
      w.m_spinAngle += TwoPi;
  }
}

void hkpVehicleInstance::applyAerodynamics(float dt, float chassisMass) {
  hkpRigidBody* chassis = getEntity();
  const hkVector4 velocity = chassis->getLinearVelocity();
  const float speed = velocity.length3();
  const hkVector4 up = chassis->getRotation().rotate(m_data.m_chassisUp);
  // Example with the defaults at 30 m/s: pressure 585 N, drag 409.5 N against the motion, and a
  // lift coefficient of -0.3 giving 175.5 N of downforce.
  const float pressure = 0.5f * m_aerodynamics.m_airDensity * m_aerodynamics.m_frontalArea * speed * speed;
  hkVector4 force = up * (pressure * m_aerodynamics.m_liftCoefficient);
  if (speed > 0.0f)
    force += velocity * (-pressure * m_aerodynamics.m_dragCoefficient / speed);
  // Extra gravity is an acceleration, so it is scaled by the chassis mass to become a force.
  force += m_aerodynamics.m_extraGravity * chassisMass;
  chassis->applyLinearImpulse(force * dt);
}

void hkpVehicleInstance::applyVelocityDamper(float dt) {
  hkpRigidBody* chassis = getEntity();
  const hkVector4 spin = chassis->getAngularVelocity();
  // The faster collision damping applies only while the chassis spins faster than
  // m_collisionThreshold.
  const float rate = spin.length3() > m_velocityDamper.m_collisionThreshold
                         ? m_velocityDamper.m_collisionSpinDamping
                         : m_velocityDamper.m_normalSpinDamping;
  if (rate <= 0.0f)
    return;
  // Spin is reduced by the fraction rate times dt, floored at 0 so that a large rate stops it
  // rather than reversing it.
  chassis->setAngularVelocity(spin * std::max(0.0f, 1.0f - rate * dt));
}
