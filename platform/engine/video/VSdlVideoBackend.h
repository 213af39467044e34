#pragma once
#include <string>

#include "engine/video/IVVideoBackend.h"

struct SDL_Window;

// An SDL2 window with an OpenGL 3.3 core context.
class VSdlVideoBackend : public IVVideoBackend {
public:
  VSdlVideoBackend();
  ~VSdlVideoBackend() override;

  // True when a display can be reached (an X11 or Wayland display is named in
  // the environment).
  static bool isDisplayAvailable();

  const char* getName() const override { return "sdl"; }
  bool open(const VVideoConfig& config, const std::string& title, std::string& error) override;
  void close() override;
  std::vector<VVideoMode> getModes() override;
  bool setMode(int width, int height, bool fullScreen, std::string& error) override;
  void setVSync(bool waitVRetrace) override;
  void swapBuffers() override;
  void setTitle(const std::string& title) override;
  void setIcon(int width, int height, const std::uint8_t* rgba) override;
  void setCursorVisible(bool visible) override;
  bool isForeground() const override { return m_foreground; }
  Events pumpEvents(const EventListener& listener) override;
  void* getGLProcAddress(const char* name) const override;
  void getDrawableSize(int& width, int& height) const override;

private:
  bool initSubsystem(std::string& error);
  void quitSubsystem();
  bool applyFullScreen(int width, int height, bool fullScreen, std::string& error);

  unsigned long m_serial; // of the backends made in the process, from 1
  SDL_Window* m_window = nullptr;
  void* m_context = nullptr;
  bool m_subsystem = false;
  // Why the window system did not start (each driver was asked, a display
  // whose server takes connections a whole round): the answer from then on,
  // without asking again. The start lists the modes and then opens the
  // window through one backend.
  std::string m_startFailure;
  bool m_foreground = true;
};
