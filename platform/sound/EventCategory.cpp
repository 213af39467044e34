/*
 * Gives access to a mixing category's name and volume, and pushes each volume change at once to
 * every event through the core's applyMixAll.
 */
#include "sound/EventCategory.h"

#include <cmath>

#include "sound/internal/Core.h"

namespace snd {

Result EventCategory::getName(const char** name) const {
  if (!name)
    return ERR_INVALID_PARAM;
  *name = m_name.c_str();
  return OK;
}

Result EventCategory::setVolume(float volume) {
  // Negative, NaN or infinite volumes are rejected and leave m_volume unchanged.
  if (!std::isfinite(volume) || volume < 0.0f)
    return ERR_INVALID_PARAM;
  m_volume = volume;
  m_core->applyMixAll();
  return OK;
}

Result EventCategory::getVolume(float* volume) const {
  if (!volume)
    return ERR_INVALID_PARAM;
  *volume = m_volume;
  return OK;
}

} // namespace snd
