/*
 * Maps a parameter's clamped value through the project's curves to a pitch offset in octaves and a
 * volume factor, which the owning event reads when it remixes. Setting a value refuses
 * information-only or unusable events, clamps the value and has the owner reapply its mix at once.
 */
#include "sound/EventParameter.h"

#include <algorithm>
#include <cmath>

#include "sound/Event.h"
#include "sound/ProjectData.h"

namespace snd {
namespace {

float evaluate(const ParameterCurve& curve, float x) {
  const std::vector<CurvePoint>& pts = curve.points;
  // A curve with no points is neutral: a volume curve gives 1, which leaves the product unchanged,
  // and a pitch curve gives 0, which leaves the sum unchanged.
  if (pts.empty())
    return curve.effect == CurveEffect::Volume ? 1.0f : 0.0f;
  // Values beyond either end keep that end point's effect.
  if (x <= pts.front().value)
    return pts.front().effect;
  if (x >= pts.back().value)
    return pts.back().effect;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    if (x <= pts[i].value) {
      const CurvePoint& a = pts[i - 1];
      const CurvePoint& b = pts[i];
      float span = b.value - a.value;
      // Interpolates linearly between neighbours: points (0,0) and (10,1) at x 4 give t 0.4 and
      // effect 0.4. A zero span, from two points at the same value, takes the later point.
      float t = span > 0.0f ? (x - a.value) / span : 1.0f;
      return a.effect + (b.effect - a.effect) * t;
    }
  }
  return pts.back().effect;
}

} // namespace

EventParameter::EventParameter(Event* owner, const ParameterData* data)
    : m_owner(owner), m_data(data), m_value(data->initial) {}

Result EventParameter::getName(const char** name) const {
  if (!name)
    return ERR_INVALID_PARAM;
  *name = m_data->name.c_str();
  return OK;
}

Result EventParameter::getRange(float* minimum, float* maximum) const {
  if (minimum)
    *minimum = m_data->minimum;
  if (maximum)
    *maximum = m_data->maximum;
  return OK;
}

Result EventParameter::setValue(float value) {
  if (m_owner->isInfoOnly())
    return ERR_EVENT_INFO_ONLY;
  if (Result r = m_owner->usable(); r != OK)
    return r;
  if (!std::isfinite(value))
    return ERR_INVALID_PARAM;
  m_value = std::clamp(value, m_data->minimum, m_data->maximum);
  m_owner->applyMix();
  return OK;
}

Result EventParameter::getValue(float* value) const {
  if (!value)
    return ERR_INVALID_PARAM;
  *value = m_value;
  return OK;
}

float EventParameter::pitchOctaves() const {
  float octaves = 0.0f;
  for (const ParameterCurve& c : m_data->curves) {
    if (c.effect == CurveEffect::Pitch)
      octaves += evaluate(c, m_value);
  }
  return octaves;
}

float EventParameter::volumeFactor() const {
  float factor = 1.0f;
  for (const ParameterCurve& c : m_data->curves) {
    if (c.effect == CurveEffect::Volume)
      factor *= evaluate(c, m_value);
  }
  return factor;
}

} // namespace snd
