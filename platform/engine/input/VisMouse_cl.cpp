/*
 * Backends write the live state, and latchFrame turns it into the frame state. The summed motion
 * becomes the delta, scaled by the sensitivity. The wheel total minus the previous total becomes
 * the wheel delta. A change flag is set when the position, motion, wheel or any button changed.
 */
#include "engine/input/VisMouse_cl.h"

#include <algorithm>
#include <cmath>

namespace {
// Index into the button arrays for a control code, or -1.
int buttonIndex(unsigned control) {
  switch (control) {
  case 31:
    return 0;
  case 32:
    return 1;
  case 33:
    return 2;
  default:
    return -1;
  }
}
} // namespace

float VisMouse_cl::GetRawControlValue(unsigned control) const {
  int i = buttonIndex(control);
  return i >= 0 && m_buttons[i] ? 1.0f : 0.0f;
}

void VisMouse_cl::setPosition(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y))
    return;
  m_liveX = x;
  m_liveY = y;
}

void VisMouse_cl::addMotion(float dx, float dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy))
    return;
  m_motionX += dx;
  m_motionY += dy;
}

void VisMouse_cl::moveTo(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y))
    return;
  // The movement runs from the last live position. From 0,0 to 100,40 it adds 100 and 40, which
  // become a delta of 25 and 10 at a sensitivity of 0.25.
  addMotion(x - m_liveX, y - m_liveY);
  setPosition(x, y);
}

void VisMouse_cl::setButton(unsigned control, bool down) {
  int i = buttonIndex(control);
  if (i < 0)
    return;
  m_liveButtons[i] = down;
  if (down)
    m_tapped[i] = true;
}

void VisMouse_cl::addWheel(int clicks) {
  // Saturating: a flood of wheel events must not overflow.
  long long sum = static_cast<long long>(m_liveWheel) + clicks;
  // The total is clamped to ±2^30, so the difference between two totals in latchFrame also stays
  // within int range.
  m_liveWheel = static_cast<int>(std::max<long long>(-(1LL << 30), std::min<long long>(1LL << 30, sum)));
}

void VisMouse_cl::latchFrame() {
  // Motion counts as a change even when the position ends where it was, for example after a move
  // of +5 and then -5 through addMotion.
  bool changed =
      m_liveX != m_x || m_liveY != m_y || m_motionX != 0.0f || m_motionY != 0.0f || m_liveWheel != m_wheel;
  m_x = m_liveX;
  m_y = m_liveY;
  m_deltaX = m_motionX * m_sensitivity;
  m_deltaY = m_motionY * m_sensitivity;
  m_motionX = m_motionY = 0.0f;
  m_wheelDelta = m_liveWheel - m_wheel;
  m_wheel = m_liveWheel;
  for (int i = 0; i < 3; ++i) {
    bool down = m_liveButtons[i] || m_tapped[i];
    // A click pressed and released between frames counts as a change even if the button already
    // read as down.
    changed |= down != m_buttons[i] || (m_tapped[i] && !m_liveButtons[i]);
    m_buttons[i] = down;
    m_tapped[i] = false;
  }
  m_changed = changed;
}

void VisMouse_cl::reset() {
  m_liveX = m_liveY = m_motionX = m_motionY = 0.0f;
  m_liveButtons.fill(false);
  m_tapped.fill(false);
  m_liveWheel = 0;
  m_x = m_y = m_deltaX = m_deltaY = 0.0f;
  m_buttons.fill(false);
  m_wheel = m_wheelDelta = 0;
  m_changed = false;
}
