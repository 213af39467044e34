#pragma once

// An input device (keyboard, mouse, pad). Controls are numbered as in
// VInputCodeTable and read 0..1 (keys and buttons 0 or 1, stick directions
// and triggers continuous). Backends write the device's live state; the
// device manager's Update takes it as the state of a new input frame, which
// is what every query reads until the next Update.
class IVInputDevice {
public:
  IVInputDevice() = default;
  IVInputDevice(const IVInputDevice&) = delete;
  IVInputDevice& operator=(const IVInputDevice&) = delete;
  virtual ~IVInputDevice() = default;

  // The control's value in the current input frame; 0 for unknown controls
  // and for a device that is not connected.
  virtual float GetRawControlValue(unsigned control) const = 0;
  // The same through a dead zone (see applyDeadZone).
  float GetControlValue(unsigned control, float deadZone) const {
    return applyDeadZone(GetRawControlValue(control), deadZone);
  }
  // Connected (always true for keyboard and mouse).
  virtual bool IsActive() const { return true; }

  // Values up to the dead zone read 0; above it the range is stretched so
  // that the value still runs continuously from 0 to 1. Dead zones are
  // clamped to 0..1; a dead zone of 1 never lets a value through.
  static float applyDeadZone(float value, float deadZone);

  // Device manager: takes the live state as the new frame's state.
  virtual void latchFrame() = 0;
  // Device manager: everything released (and a pad disconnected).
  virtual void reset() = 0;
};
