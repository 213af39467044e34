#include "engine/input/VJoypad.h"

#include <algorithm>

#include "engine/input/IVInputBackend.h"
#include "engine/input/VInputDeviceManagerPC.h"

float VJoypad::GetRawControlValue(unsigned control) const {
  const VInputCodeTable::PadControl* c = VInputCodeTable::findPadControl(control);
  if (!c || !m_connected)
    return 0.0f;
  switch (c->source) {
  case VInputCodeTable::PadSource::Button:
    return m_buttons[control] ? 1.0f : 0.0f;
  case VInputCodeTable::PadSource::AxisNegative:
    // Only the negative half counts, as a positive magnitude: an axis at -0.6 reads 0.6, and at
    // +0.3 it reads 0.
    return std::max(0.0f, -m_axes[c->sdlIndex]);
  case VInputCodeTable::PadSource::AxisPositive:
  case VInputCodeTable::PadSource::Trigger:
    return std::max(0.0f, m_axes[c->sdlIndex]);
  }
  return 0.0f;
}

void VJoypad::SetMotorSpeeds(unsigned short first, unsigned short second) {
  if (m_index < 0)
    return;
  m_motors = {first, second};
  // The speeds are stored even when no backend runs, so GetMotorSpeed still reports them.
  if (IVInputBackend* backend = VInputDeviceManagerPC::getBackend())
    backend->setPadMotors(m_index, first, second);
}

void VJoypad::setConnected(bool connected) {
  if (m_index < 0)
    return;
  m_liveConnected = connected;
  if (!connected) {
    m_liveButtons.fill(false);
    m_liveAxes.fill(0.0f);
  }
}

void VJoypad::setButton(unsigned control, bool down) {
  const VInputCodeTable::PadControl* c = VInputCodeTable::findPadControl(control);
  if (!c || c->source != VInputCodeTable::PadSource::Button)
    return;
  m_liveButtons[control] = down;
  if (down)
    m_tapped[control] = true;
}

void VJoypad::setAxis(int axis, float value) {
  if (axis < 0 || axis >= AXES)
    return;
  float low = axis >= 4 ? 0.0f : -1.0f; // triggers are 0..1
  // value == value is false only for NaN, which reads 0.
  m_liveAxes[axis] = value == value ? std::clamp(value, low, 1.0f) : 0.0f;
}

void VJoypad::latchFrame() {
  m_connected = m_liveConnected;
  for (unsigned i = 0; i < CONTROLS; ++i) {
    // The tap flag keeps a press that was released before this latch down for this one frame.
    m_buttons[i] = m_connected && (m_liveButtons[i] || m_tapped[i]);
    m_tapped[i] = false;
  }
  for (int i = 0; i < AXES; ++i)
    m_axes[i] = m_connected ? m_liveAxes[i] : 0.0f;
}

void VJoypad::reset() {
  m_liveConnected = m_connected = false;
  m_liveButtons.fill(false);
  m_tapped.fill(false);
  m_liveAxes.fill(0.0f);
  m_buttons.fill(false);
  m_axes.fill(0.0f);
  m_motors = {0, 0};
}
