#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/video/VVideoConfig.h"
#include "engine/video/VVideoMode.h"

union SDL_Event;

// What Vision::Video needs from a window system: the SDL window with its
// OpenGL context, or the null video of headless runs.
class IVVideoBackend {
public:
  // Receives every window-system event the backend pumps.
  using EventListener = std::function<void(const SDL_Event&)>;

  virtual ~IVVideoBackend() = default;
  virtual const char* getName() const = 0;

  // Opens the output in the configuration's mode; false with a reason.
  virtual bool open(const VVideoConfig& config, const std::string& title, std::string& error) = 0;
  virtual void close() = 0;

  // The display's true-colour modes, ascending by width, height and refresh
  // rate, without duplicates. Works before open; never empty.
  virtual std::vector<VVideoMode> getModes() = 0;

  // Changes the mode synchronously; false (mode unchanged) with a reason.
  virtual bool setMode(int width, int height, bool fullScreen, std::string& error) = 0;
  virtual void setVSync(bool waitVRetrace) = 0;
  virtual void swapBuffers() = 0;

  virtual void setTitle(const std::string& title) = 0;
  // Icon from width x height RGBA pixels.
  virtual void setIcon(int width, int height, const std::uint8_t* rgba) = 0;
  virtual void setCursorVisible(bool visible) = 0;
  virtual bool isForeground() const = 0;

  // Handles pending window-system events: focus changes and the window's
  // close button are reported through the callbacks; every event also goes
  // to the listener when one is set.
  struct Events {
    bool focusLost = false;
    bool focusGained = false;
    bool quitRequested = false;
  };
  virtual Events pumpEvents(const EventListener& listener) = 0;

  // Entry point of the window's OpenGL context by name; null without a GL
  // context (null video).
  virtual void* getGLProcAddress(const char* name) const = 0;
  // Size of the window's drawable surface in pixels (the presented picture is
  // scaled to it).
  virtual void getDrawableSize(int& width, int& height) const = 0;
};
