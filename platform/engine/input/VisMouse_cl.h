#pragma once
#include <array>

#include "engine/input/IVInputDevice.h"

// The mouse: cursor position in window pixels, movement, three buttons and
// the wheel, as of the current input frame. Controls 31 (left), 32 (right)
// and 33 (middle) are its buttons.
class VisMouse_cl : public IVInputDevice {
public:
  float GetX() const { return m_x; }
  float GetY() const { return m_y; }
  // Movement during the last input frame, scaled by the sensitivity.
  float GetDeltaX() const { return m_deltaX; }
  float GetDeltaY() const { return m_deltaY; }
  bool IsLeftButtonPressed() const { return m_buttons[0]; }
  bool IsRightButtonPressed() const { return m_buttons[1]; }
  bool IsMiddleButtonPressed() const { return m_buttons[2]; }
  // Wheel clicks summed since start (forward positive), and those of the
  // last input frame.
  int GetWheelPosition() const { return m_wheel; }
  int GetWheelDelta() const { return m_wheelDelta; }
  // True when the last input frame moved the mouse or the wheel or changed
  // a button.
  bool HasChanged() const { return m_changed; }

  float GetRawControlValue(unsigned control) const override;

  // Backends. A button pressed and released between two frames counts as
  // pressed for one frame.
  void setPosition(float x, float y);
  void addMotion(float dx, float dy);
  // Sets the position and counts the way there as movement.
  void moveTo(float x, float y);
  void setButton(unsigned control, bool down);
  void addWheel(int clicks);
  void latchFrame() override;
  void reset() override;

protected:
  float m_sensitivity = 1.0f;

private:
  // Live state.
  float m_liveX = 0.0f, m_liveY = 0.0f;
  float m_motionX = 0.0f, m_motionY = 0.0f;
  std::array<bool, 3> m_liveButtons{};
  std::array<bool, 3> m_tapped{};
  int m_liveWheel = 0;
  // Frame state.
  float m_x = 0.0f, m_y = 0.0f;
  float m_deltaX = 0.0f, m_deltaY = 0.0f;
  std::array<bool, 3> m_buttons{};
  int m_wheel = 0;
  int m_wheelDelta = 0;
  bool m_changed = false;
};
