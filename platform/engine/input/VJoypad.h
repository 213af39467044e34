#pragma once
#include <array>

#include "engine/input/IVInputDevice.h"
#include "engine/input/VInputCodeTable.h"

// A game pad (VInputDeviceManagerPC::GetPad). Controls as in
// VInputCodeTable; a pad that is not connected reads 0 everywhere.
class VJoypad : public IVInputDevice {
public:
  // index: the pad slot (0, 1); -1 for the stand-in of a pad that does not
  // exist, which never connects.
  explicit VJoypad(int index) : m_index(index) {}

  int GetPadIndex() const { return m_index; }
  bool IsActive() const override { return m_connected; }
  float GetRawControlValue(unsigned control) const override;

  // Vibration: speeds of the first (left, low-frequency) and the second
  // (right, high-frequency) motor, 0..0xFFFF; they stay until set again.
  void SetMotorSpeeds(unsigned short first, unsigned short second);
  unsigned short GetMotorSpeed(int motor) const { return motor == 0 || motor == 1 ? m_motors[motor] : 0; }

  // Backends. Axes are indexed as VInputCodeTable::PadAxis: sticks -1..1,
  // triggers 0..1 (values are clamped; NaN reads 0).
  void setConnected(bool connected);
  bool isConnectedLive() const { return m_liveConnected; }
  void setButton(unsigned control, bool down);
  void setAxis(int axis, float value);
  void latchFrame() override;
  void reset() override;

private:
  static constexpr unsigned CONTROLS = VInputCodeTable::PAD_CONTROL_COUNT;
  static constexpr int AXES = VInputCodeTable::PAD_AXIS_COUNT;

  int m_index;
  bool m_liveConnected = false;
  std::array<bool, CONTROLS> m_liveButtons{};
  std::array<bool, CONTROLS> m_tapped{};
  std::array<float, AXES> m_liveAxes{};
  bool m_connected = false;
  std::array<bool, CONTROLS> m_buttons{};
  std::array<float, AXES> m_axes{};
  std::array<unsigned short, 2> m_motors{};
};
