#include "engine/render/VTimeOfDay.h"

#include <algorithm>
#include <cmath>

#include "engine/render/VRenderView.h"

namespace {
constexpr float kPi = 3.14159265358979f;
// Highest elevation of the sun at noon.
constexpr float kNoonElevation = 60.0f * kPi / 180.0f;
// Light never comes from lower than this (sin of the elevation), so that
// nothing is lit from below when the sun or moon stands at the horizon.
constexpr float kLowestLight = 0.08f;

constexpr float kDayLight[3] = {1.0f, 0.97f, 0.92f};
constexpr float kLowSunLight[3] = {1.0f, 0.55f, 0.28f};
constexpr float kMoonLight[3] = {0.24f, 0.29f, 0.45f};
constexpr float kNightAmbient[3] = {0.38f, 0.45f, 0.65f};
constexpr float kDuskAmbient[3] = {1.0f, 0.8f, 0.7f};

const VColorRef kNightZenith(6, 10, 28);
const VColorRef kNightHorizon(24, 30, 56);
const VColorRef kNightGround(10, 11, 16);
const VColorRef kDuskZenith(58, 62, 120);
const VColorRef kDuskHorizon(248, 142, 78);

float smoothstep(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float mix(float a, float b, float t) {
  return a + (b - a) * t;
}

VColorRef mixColor(VColorRef a, VColorRef b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return VColorRef(std::uint8_t(std::lround(mix(a.r, b.r, t))), std::uint8_t(std::lround(mix(a.g, b.g, t))),
                   std::uint8_t(std::lround(mix(a.b, b.b, t))), a.a);
}

// The direction towards the sun: east (+x) at sunrise, up and to the south
// (-y) at noon, west at sunset, below the horizon at night.
hkvVec3 towardsSun(float dayTime) {
  const float a = 2.0f * kPi * (dayTime - 0.25f);
  const hkvVec3 east(1, 0, 0);
  const hkvVec3 noon(0, -std::cos(kNoonElevation), std::sin(kNoonElevation));
  return east * std::cos(a) + noon * std::sin(a);
}

// How far the sun stands above the horizon (sin of its elevation).
float sunHeight(float dayTime) {
  return towardsSun(dayTime).z;
}

float daylightOf(float height) {
  return smoothstep(-0.12f, 0.12f, height);
}

float duskOf(float height) {
  return std::clamp(1.0f - std::fabs(height - 0.02f) / 0.26f, 0.0f, 1.0f);
}
} // namespace

void VTimeOfDay::SetDayTime(float dayTime) {
  if (!std::isfinite(dayTime))
    return;
  dayTime -= std::floor(dayTime);
  m_dayTime = dayTime >= 1.0f ? 0.0f : dayTime;
  m_active = true;
}

void VTimeOfDay::Reset() {
  m_dayTime = 0.5f;
  m_active = false;
}

VTimeOfDay::Lighting VTimeOfDay::lightingAt(float dayTime) {
  Lighting l;
  const hkvVec3 sun = towardsSun(dayTime);
  const float height = sun.z;
  l.daylight = daylightOf(height);
  l.dusk = duskOf(height);
  // By day the sun lights, by night the moon opposite to it.
  hkvVec3 towardsLight = l.daylight >= 0.5f ? sun : -sun;
  towardsLight.z = std::max(towardsLight.z, kLowestLight);
  towardsLight.normalize();
  l.lightDir = -towardsLight;
  const float high = smoothstep(0.0f, 0.4f, height);
  for (int c = 0; c < 3; ++c) {
    const float sunColor = mix(kLowSunLight[c], kDayLight[c], high);
    l.lightColor[c] = mix(kMoonLight[c], sunColor, l.daylight);
    const float dayAmbient = mix(1.0f, kDuskAmbient[c], l.dusk * 0.6f);
    l.ambientColor[c] = mix(kNightAmbient[c], dayAmbient, l.daylight);
  }
  l.ambient = mix(0.25f, 0.35f, l.daylight);
  return l;
}

void VTimeOfDay::tintSky(float dayTime, VColorRef& zenith, VColorRef& horizon, VColorRef& ground) {
  const float height = sunHeight(dayTime);
  const float daylight = daylightOf(height), dusk = duskOf(height);
  zenith = mixColor(mixColor(kNightZenith, zenith, daylight), kDuskZenith, dusk * 0.5f);
  horizon = mixColor(mixColor(kNightHorizon, horizon, daylight), kDuskHorizon, dusk * 0.8f);
  ground = mixColor(kNightGround, ground, daylight);
}

void VTimeOfDay::applyTo(VRenderView& view) const {
  if (!m_active)
    return;
  const Lighting l = GetLighting();
  view.lightDir = l.lightDir;
  view.ambient = l.ambient;
  for (int c = 0; c < 3; ++c) {
    view.lightColor[c] = l.lightColor[c];
    view.ambientColor[c] = l.ambientColor[c];
  }
  view.timeOfDayActive = true;
  view.dayTime = m_dayTime;
}
