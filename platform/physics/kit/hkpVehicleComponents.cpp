// The small computations of the vehicle's components.
#include <algorithm>
#include <cmath>

#include "physics/kit/hkpVehicleDriverInputAnalog.h"
#include "physics/kit/hkpVehicleEngine.h"
#include "physics/kit/hkpVehicleSteering.h"
#include "physics/kit/hkpVehicleTransmission.h"

namespace {

float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

// The value of a curve through (x0, a), (x1, b), (x2, c) at x, flat outside.
float threePointCurve(float x, float x0, float x1, float x2, float a, float b, float c) {
  // Example: x = 3250 with x0 = 1000 and x1 = 5500 gives t = 0.5, so the result is midway between
  // a and b. The 1e-6 floor keeps a segment with coinciding end points from dividing by zero.
  if (x <= x0)
    return a;
  if (x < x1)
    return lerp(a, b, (x - x0) / std::max(x1 - x0, 1e-6f));
  if (x < x2)
    return lerp(b, c, (x - x1) / std::max(x2 - x1, 1e-6f));
  return c;
}

} // namespace

// NaN and infinity count as a released pedal. After the dead zone the rest of the travel is
// stretched back over 0..1: with dz = 0.2, a value of 0.6 gives 0.4 / 0.8 = 0.5. Clamping dz to
// 0.99 keeps the divisor at 0.01 or more.
float hkpVehicleDriverInputAnalog::pedal(float value) const {
  if (!std::isfinite(value))
    return 0.0f;
  const float v = std::clamp(value, 0.0f, 1.0f);
  const float dz = std::clamp(m_deadZone, 0.0f, 0.99f);
  return v <= dz ? 0.0f : (v - dz) / (1.0f - dz);
}

float hkpVehicleDriverInputAnalog::steeringCurve(float x) const {
  if (!std::isfinite(x))
    return 0.0f;
  // The curve works on the magnitude after the dead zone, and the sign is put back at the end, so
  // left and right steering are mirror images.
  const float magnitude = pedal(std::fabs(x));
  const float change = std::clamp(m_slopeChangePointX, 0.0f, 1.0f);
  const float atChange = change * m_initialSlope;
  float out;
  // With the defaults (change 0.8, slope 0.7), a magnitude of 0.5 gives 0.35; 0.9 gives 0.56 + 0.1
  // x 0.44 / 0.2 = 0.78; and 1 reaches full lock at 1.0. The change >= 1 case avoids dividing by
  // zero.
  if (magnitude <= change || change >= 1.0f)
    out = magnitude * m_initialSlope;
  else
    out = atChange + (magnitude - change) * (1.0f - atChange) / (1.0f - change);
  out = std::clamp(out, 0.0f, 1.0f);
  return x < 0.0f ? -out : out;
}

float hkpVehicleSteering::steeringAngle(float input, float speed) const {
  float angle = std::clamp(input, -1.0f, 1.0f) * m_maxSteeringAngle;
  const float s = std::fabs(speed);
  // Above that speed the angle shrinks in proportion to speed: with a limit of 10 m/s, driving at
  // 20 m/s halves the angle. A limit of 0 or less turns the reduction off.
  if (m_maxSpeedFullSteeringAngle > 0.0f && s > m_maxSpeedFullSteeringAngle)
    angle *= m_maxSpeedFullSteeringAngle / s;
  return angle;
}

float hkpVehicleEngine::driveTorque(float rpm, float throttle) const {
  // Written as a negated comparison so that a NaN rpm also gives no torque.
  if (!(rpm <= m_maxRPM))
    return 0.0f;
  const float factor =
      threePointCurve(rpm, m_minRPM, m_optRPM, m_maxRPM, m_torqueFactorAtMinRPM, 1.0f, m_torqueFactorAtMaxRPM);
  return std::clamp(throttle, 0.0f, 1.0f) * factor * m_maxTorque;
}

float hkpVehicleEngine::resistanceTorque(float rpm) const {
  const float factor = threePointCurve(rpm, m_minRPM, m_optRPM, m_maxRPM, m_resistanceFactorAtMinRPM,
                                       m_resistanceFactorAtOptRPM, m_resistanceFactorAtMaxRPM);
  // Past the maximum the resistance keeps rising, so the engine cannot run away.
  const float overspeed = rpm > m_maxRPM ? (rpm - m_maxRPM) / std::max(m_maxRPM, 1.0f) : 0.0f;
  return std::max(0.0f, factor * (1.0f + 10.0f * overspeed) * m_maxTorque);
}

float hkpVehicleTransmission::calculatePrimaryTransmissionRatio(float topSpeedKmh, float wheelRadius,
                                                                 float maxRPM, float topGearRatio) {
  constexpr float radiansPerSecondToRpm = 60.0f * 0.15915494f; // 60 / (2 pi)
  // Example before the headroom factor: 180 km/h is 50 m/s, which on a 0.4 m wheel is 125 rad/s,
  // about 1194 wheel rpm. The primary ratio then makes the top gear reach maxRPM at that wheel
  // speed.
  const float wheelRpm = topSpeedKmh * TopSpeedHeadroom / 3.6f / wheelRadius * radiansPerSecondToRpm;
  // A zero, negative or non-finite wheel speed, or a top gear ratio that is not positive, falls
  // back to a ratio of 1.
  if (!(wheelRpm > 0.0f) || !(topGearRatio > 0.0f) || !std::isfinite(wheelRpm))
    return 1.0f;
  return maxRPM / wheelRpm / topGearRatio;
}
