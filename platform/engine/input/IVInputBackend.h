#pragma once

union SDL_Event;

// Where the input devices' state comes from: real devices (SDL2) or the
// virtual devices of tests and headless runs. One backend runs at a time
// (VInputDeviceManagerPC::setBackend); the game never knows which.
class IVInputBackend {
public:
  virtual ~IVInputBackend() = default;
  virtual const char* getName() const = 0;
  // Brings the backend up; false when it cannot run.
  virtual bool init() = 0;
  virtual void deInit() = 0;
  // Start of an input frame: brings the devices' live state up to date.
  virtual void update() = 0;
  // Sets a pad's motor speeds (0..0xFFFF each).
  virtual void setPadMotors(int pad, unsigned short first, unsigned short second) = 0;
  // An event of the SDL window (see VInputEventSink); ignored by default.
  virtual void handleSdlEvent(const SDL_Event&) {}
};
