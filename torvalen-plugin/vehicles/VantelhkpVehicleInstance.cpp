/*
 * Runs the game's vehicle rules inside applyAction, before the kit's own vehicle step, and ends by
 * writing the driver input that the kit then reads. The rules share the speed that is written
 * first, and they act on the chassis body through impulses, forces and linear damping. catchUp
 * sets the throttleFactor that setDriverInput applies. tether runs after boostOrLimitSpeed and can
 * overwrite its damping for the leader. The static functions hold the formulas apart from any
 * body.
 */
#include "vehicles/VantelhkpVehicleInstance.h"

#include <algorithm>
#include <cmath>

#include "physics/kit/hkpRigidBody.h"
#include "vehicles/VantelCatchUpSource.h"

namespace {
// The kit stores damping at half precision; this lifts the value so that it
// keeps what was meant after the cut.
constexpr float kHalfPrecisionLift = 1.0039063f;
constexpr float kKmhToMs = 0.2777778f;
} // namespace

// Example: x 15 between a 10 and b 20 gives 0.5; equal bounds return 1 instead of dividing by
// zero.
float clampedLinearFactor(float x, float a, float b) {
  if (b - a == 0.0f)
    return 1.0f;
  if (x < a)
    return 0.0f;
  if (x > b)
    return 1.0f;
  return (x - a) / (b - a);
}

void VantelhkpVehicleInstance::applyAction(const hkStepInfo& stepInfo) {
  // Runs first so that setDriverInput fills m_deviceStatus before the kit's step reads it.
  stepGame(stepInfo.m_deltaTime);
  hkpVehicleInstance::applyAction(stepInfo);
}

void VantelhkpVehicleInstance::stepGame(float dt) {
  if (!getEntity() || !isInitialized())
    return;
  speed = calcKMPH() * kKmhToMs;
  turn(dt);
  boostOrLimitSpeed(dt);
  catchUp();
  tether(dt);
  keepUpright();
  rightWhenTipped(dt);
  setDriverInput();
}

float VantelhkpVehicleInstance::turnImpulse(const TurnInput& in) {
  // Wanted yaw rate against the present one, clamped to -1..1.
  const float a = in.steering * (in.reversing ? 3.0f : -3.0f) - in.yawRate;
  // Together, b and c just clamp a to -1..1: -0.2 stays -0.2, and 1.5 becomes 1.
  const float b = a < -1.0f ? 0.0f : (a > 1.0f ? 1.0f : (a + 1.0f) * 0.5f);
  const float c = 2.0f * b - 1.0f;
  // Full strength up to the full-steering speed, 70 % from the top speed on.
  float e;
  if (in.topKmh == in.fullSteeringKmh)
    e = 1.0f;
  else if (in.kmh < in.fullSteeringKmh)
    e = 0.0f;
  else if (in.kmh > in.topKmh)
    e = 1.0f;
  else
    e = (in.kmh - in.fullSteeringKmh) / (in.topKmh - in.fullSteeringKmh);
  // Example: c 0.5, strength 1, e 0 and dt 1/60 give 0.5 x 2000 / 60, about 16.7.
  float j = (1.0f - 0.3f * e) * c * in.strength * 2000.0f * in.dt;
  if (in.boostCharging)
    j *= in.chargeFactor;
  return j;
}

void VantelhkpVehicleInstance::turn(float dt) {
  hkpRigidBody* body = getEntity();
  // The yaw rate is the angular velocity's component along the negated gravity vector; the impulse
  // is applied about the body's local z.
  const hkVector4 worldUp = -m_data.m_gravity;
  TurnInput in;
  in.steering = steeringInput;
  in.yawRate = body->getAngularVelocity().dot3(worldUp);
  in.kmh = speed * 3.6f;
  in.fullSteeringKmh = fullSteeringSpeed;
  in.topKmh = topSpeed;
  in.strength = turnStrength;
  in.chargeFactor = boostChargeTurnFactor;
  in.dt = dt;
  in.reversing = isReversing();
  in.boostCharging = boostCharging;
  const float j = turnImpulse(in);
  body->activate();
  body->applyAngularImpulse(body->getRotation().rotate(hkVector4(0.0f, 0.0f, j)));
}

float VantelhkpVehicleInstance::speedLimitDamping(float kmh, float topKmh, float maxKmh) {
  float f;
  if (maxKmh == topKmh)
    f = 1.0f;
  else if (kmh < topKmh)
    f = 0.0f;
  else if (kmh > maxKmh)
    f = 1.0f;
  else
    f = (kmh - topKmh) / (maxKmh - topKmh);
  // 0.05 up to the top speed, rising linearly to 2.55 at maxKmh: top 100, max 120 and a speed of
  // 110 km/h give 0.05 + 1.25 = 1.3.
  return 0.05f + 2.5f * f;
}

float VantelhkpVehicleInstance::leaderThrottleFactor(float ahead, float range, float speed) {
  // h is the lead as a fraction of range and t is the speed across 5..15 m/s; the factor drops
  // only when both are high. A 20 m lead with range 20 at 15 m/s gives 0, and a 10 m lead gives
  // 0.5.
  const float h = clampedLinearFactor(std::min(ahead, range), 0.0f, range);
  const float t = speed < 5.0f ? 0.0f : (speed > 15.0f ? 1.0f : (speed - 5.0f) * 0.1f);
  return std::min(1.0f, (1.0f - t) + (1.0f - h));
}

float VantelhkpVehicleInstance::uprightStrength(float d) {
  // Full strength below d 0.8, falling linearly to 0 at 0.99 (5.263158 is 1/0.19); d 0.9 gives
  // about 0.47.
  if (d >= 0.99f)
    return 0.0f;
  return d < 0.8f ? 1.0f : 1.0f - (d - 0.8f) * 5.263158f;
}

void VantelhkpVehicleInstance::boostOrLimitSpeed(float dt) {
  hkpRigidBody* body = getEntity();
  float d;
  if (boosting) {
    // The boost pushes along local +y, scaled by 60. A negative throttle turns it round, and any
    // upward world z part is dropped.
    hkVector4 force = body->getRotation().rotate(hkVector4(0.0f, boostForce * 60.0f, 0.0f));
    if (throttleInput < 0.0f)
      force = -force;
    if (force.z > 0.0f)
      force.z = 0.0f;
    body->activate();
    body->applyForce(dt, force);
    d = 0.05f;
  } else {
    d = speedLimitDamping(speed * 3.6f, topSpeed, maxLinearVelocity);
  }
  body->setLinearDamping((extraLinearDamping + d) * kHalfPrecisionLift);
}

bool VantelhkpVehicleInstance::trackProgress(float& own, float& other, hkvVec3& ownPosition,
                                             hkvVec3& otherPosition) const {
  if (playerNumber != PlayerNumber::Player1 && playerNumber != PlayerNumber::Player2)
    return false;
  const VantelCatchUpSource* source = VantelCatchUpSource::sSource;
  if (!source)
    return false;
  const int me = playerNumber;
  // 1 - me gives the partner only while the two players' enum values are 0 and 1.
  const int partner = 1 - me;
  if (!source->getPlayerOnTrack(me, ownPosition) || !source->getPlayerOnTrack(partner, otherPosition))
    return false;
  own = source->getTrackProgress(ownPosition.x, ownPosition.y);
  other = source->getTrackProgress(otherPosition.x, otherPosition.y);
  if (own < 0.0f || other < 0.0f)
    return false;
  // The track wraps: across the start the smaller value is a lap further.
  if (std::fabs(own - other) > 0.75f) {
    if (own < other)
      own += 1.0f;
    else
      other += 1.0f;
  }
  return true;
}

void VantelhkpVehicleInstance::catchUp() {
  float p, q;
  hkvVec3 ownPosition, otherPosition;
  // Only the player ahead gets a new throttleFactor; otherwise throttleFactor keeps the value last
  // set.
  if (!trackProgress(p, q, ownPosition, otherPosition) || !(p > q))
    return;
  const float perMetre = VantelCatchUpSource::sSource->getProgressPerMetre();
  if (!(perMetre > 0.0f))
    return;
  throttleFactor = leaderThrottleFactor((p - q) / perMetre, catchUpRange, speed);
}

void VantelhkpVehicleInstance::tether(float dt) {
  float p, q;
  hkvVec3 ownPosition, otherPosition;
  if (!twoPlayerCatchUp || !trackProgress(p, q, ownPosition, otherPosition))
    return;
  const float perMetre = VantelCatchUpSource::sSource->getProgressPerMetre();
  if (!(perMetre > 0.0f))
    return;
  hkvVec3 direction = otherPosition - ownPosition;
  const float length = direction.getLength();
  if (length > 0.0f)
    direction /= length;
  // Half the gap, divided by 50 m of progress, equals the gap in metres divided by 100, so a
  // threshold of 0.33 pulls from 33 m apart.
  if (std::fabs(p - (p + q) * 0.5f) / (50.0f * perMetre) < tetherThreshold)
    return;
  hkpRigidBody* body = getEntity();
  body->applyForce(dt, hkVector4(direction.x, direction.y, direction.z) * tetherForce);
  if (p > q) {
    // The damping grows with speed and is full at 27.78 m/s (100 km/h); it replaces the leader's
    // damping set in boostOrLimitSpeed for this step.
    const float s = speed < 0.0f ? 0.0f : (speed > 27.777779f ? 1.0f : speed * 0.036f);
    body->setLinearDamping(s * leaderDamping * kHalfPrecisionLift);
  }
}

void VantelhkpVehicleInstance::keepUpright() {
  if (!(keepUprightForce > 0.0f))
    return;
  hkpRigidBody* body = getEntity();
  const hkQuaternion rotation = body->getRotation();
  hkVector4 target(0.0f, 0.0f, 1.0f);
  if (airborne) {
    // In the air the buggy is held with its nose a little raised.
    hkVector4 forward = rotation.rotate(m_data.m_chassisForward);
    forward.z = 0.25f;
    forward.normalize3();
    hkVector4 side = hkVector4(0.0f, 0.0f, 1.0f).cross(forward);
    side.normalize3();
    target = forward.cross(side);
  }
  const hkVector4 up = rotation.rotate(m_data.m_chassisUp);
  const float k = uprightStrength(up.dot3(target));
  if (k <= 0.0f)
    return;
  hkVector4 axis = up.cross(target);
  // With up exactly on or opposite the target, the axis is zero and no impulse follows.
  if (!axis.normalize3())
    return;
  body->activate();
  body->applyAngularImpulse(axis * (keepUprightForce * k));
}

float VantelhkpVehicleInstance::rightingGrowth(float seconds) {
  // Starts at 1, rises by 3 per second and is capped at 10 from 3 s on.
  return std::min(10.0f, 1.0f + 3.0f * std::max(0.0f, seconds));
}

void VantelhkpVehicleInstance::rightWhenTipped(float dt) {
  const auto stop = [this] {
    tippedSeconds = 0.0f;
    rightingSeconds = 0.0f;
  };
  if (!selfRighting || !(keepUprightForce > 0.0f)) {
    stop();
    return;
  }
  hkpRigidBody* body = getEntity();
  const hkQuaternion rotation = body->getRotation();
  const hkVector4 up = rotation.rotate(m_data.m_chassisUp);
  const hkVector4 worldUp(0.0f, 0.0f, 1.0f);
  if (up.dot3(worldUp) >= RightingTipped) {
    stop();
    rightingSign = 1.0f;
    return;
  }
  const float linear = body->getLinearVelocity().length3();
  const hkVector4 angular = body->getAngularVelocity();
  // Before a push starts, the still time must run unbroken: any movement zeroes it.
  if (rightingSeconds <= 0.0f) {
    if (linear < RightingStillSpeed && angular.length3() < RightingStillTurn)
      tippedSeconds += dt;
    else
      tippedSeconds = 0.0f;
    if (tippedSeconds < RightingDelay)
      return;
    ++rightings;
  } else if (linear > RightingThrown) {
    stop();
    return;
  }
  rightingSeconds += dt;
  // On its roof no push rolls it over (the roof's edge holds it), and a push
  // that has not rolled it either way round is given up: it is set back on
  // its wheels where it lies, facing as it did.
  if (up.dot3(worldUp) < RightingOnTheRoof || rightingSeconds > 2.0f * RightingTurnBack) {
    flipUpright();
    stop();
    rightingSign = 1.0f;
    return;
  }
  if (rightingSeconds > RightingTurnBack && rightingSign > 0.0f)
    rightingSign = -1.0f; // held up (a wall on that side): the other way round
  // Turning the up axis towards the world's up (or away from it).
  hkVector4 axis = up.cross(worldUp) * rightingSign;
  // No impulse is given while the buggy already rolls that way faster than RightingRollRate.
  if (!axis.normalize3() || angular.dot3(axis) >= RightingRollRate)
    return;
  const float seconds = rightingSign > 0.0f ? rightingSeconds : rightingSeconds - RightingTurnBack;
  body->activate();
  // The factor dt x 60 keeps the push per second the same at any step length.
  body->applyAngularImpulse(axis * (keepUprightForce * rightingGrowth(seconds) * dt * 60.0f));
}

void VantelhkpVehicleInstance::flipUpright() {
  hkpRigidBody* body = getEntity();
  const hkQuaternion rotation = body->getRotation();
  // Its heading: where its nose points, else (standing on its nose or tail)
  // where its roof faces.
  hkVector4 forward = rotation.rotate(m_data.m_chassisForward);
  forward.z = 0.0f;
  if (forward.length3() < 0.1f) {
    forward = rotation.rotate(m_data.m_chassisUp);
    forward.z = 0.0f;
  }
  if (!forward.normalize3())
    forward = hkVector4(0.0f, 1.0f, 0.0f);
  // The turn about the world's up that takes the chassis's forward axis
  // (its local +y) to that heading.
  const hkVector4 local = m_data.m_chassisForward;
  // Example: forward +y and heading +x give 0 - π/2, a turn about z that takes +y onto +x.
  const float angle = std::atan2(forward.y, forward.x) - std::atan2(local.y, local.x);
  body->setPositionAndRotation(body->getPosition() + hkVector4(0.0f, 0.0f, RightingLift),
                               hkQuaternion(hkVector4(0.0f, 0.0f, 1.0f), angle));
  body->setLinearVelocity(hkVector4());
  body->setAngularVelocity(hkVector4());
  body->activate();
}

void VantelhkpVehicleInstance::setDriverInput() {
  m_deviceStatus.m_positionX = steeringInput;
  // The kit's pedal gets the negated product: throttle 0.8 at factor 0.5 gives -0.4. Reversing, or
  // moving under 10 m/s without forward throttle, gives 0.
  m_deviceStatus.m_positionY =
      !isReversing() && (speed > 10.0f || throttleInput > 0.0f) ? -(throttleFactor * throttleInput) : 0.0f;
  m_deviceStatus.m_reverseButtonPressed = throttleInput < 0.0f;
  m_deviceStatus.m_handbrakeButtonPressed = false;
}
