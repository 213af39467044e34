#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/video/IVVideoBackend.h"
#include "engine/video/VVideoConfig.h"

class VisAppConfig_cl;

// The engine's video (Vision::Video): the window and its mode, presenting
// frames, gamma, the mouse cursor and the window's title and icon.
class VisVideo_cl {
public:
  // Which window system the video runs on.
  enum class Backend {
    Auto, // the SDL window when a display is available, else the null video
    Sdl,  // an SDL window with OpenGL (fails without a display)
    Null, // no window: headless runs and tests
  };

  VisVideo_cl();
  ~VisVideo_cl();
  VisVideo_cl(const VisVideo_cl&) = delete;
  VisVideo_cl& operator=(const VisVideo_cl&) = delete;

  // Chooses the backend for the next start (and for the mode list before
  // it). The main program picks Null for headless runs.
  void SetBackendChoice(Backend backend) {
    m_choice = backend;
    m_probe.reset();
  }
  Backend GetBackendChoice() const { return m_choice; }

  bool IsInitialized() const { return m_initialized; }
  bool IsHeadless() const;
  // The mode in effect (0 x 0 while the video is down).
  const VVideoConfig& GetCurrentConfig() const { return m_config; }
  int GetXRes() const { return m_config.m_iWidth; }
  int GetYRes() const { return m_config.m_iHeight; }

  // Sets the mode synchronously: the new size is in effect when the call
  // returns, and Vision::Callbacks.OnVideoChanged has fired. A colour depth of
  // 0 keeps the current one; the three-argument form keeps full screen as it
  // is. False (nothing changed) with a warning for a mode that cannot be set.
  bool ChangeScreenResolution(int width, int height, int colorDepth, bool fullScreen);
  bool ChangeScreenResolution(int width, int height, int colorDepth);

  // Shows the frame the renderer recorded since the last one (with gamma)
  // and handles window events. Does nothing while rendering is suspended.
  void Present();
  // While suspended, frames are neither drawn nor presented (level loading
  // redraws resume, draw and suspend again).
  void SuspendRendering() { m_suspended = true; }
  void ResumeRendering() { m_suspended = false; }
  bool IsRenderingSuspended() const { return m_suspended; }

  // Gamma exponents per channel: each colour channel c (0..1) is shown as
  // c^gamma, so 1 leaves the picture unchanged and smaller values brighten
  // it. Values must be finite and in 0.1..10; others are refused with a warning.
  bool SetGamma(float red, float green, float blue);
  void GetGamma(float& red, float& green, float& blue) const;

  bool IsWindowInForeground() const;
  void SetWindowTitle(const char* title);
  // Window icon from an uncompressed 32-bit .dds file; false with a warning
  // when it cannot be read.
  bool SetWindowIcon(const char* ddsFileName);
  void SetMouseCursorVisible(bool visible);
  bool IsMouseCursorVisible() const { return m_cursorVisible; }

  // Engine side.
  bool init(const VisAppConfig_cl& config);
  // Why the last init opened no window (its backend's reason); empty when
  // it did.
  const std::string& getStartError() const { return m_startError; }
  void deInit();
  IVVideoBackend* getBackend() const { return m_backend.get(); }
  // The display's modes (see IVVideoBackend::getModes), also before the
  // start: then from the backend the next start opens its window with, so
  // that the start asks a display that cannot be opened once, not twice.
  std::vector<VVideoMode> getModes();
  // Every window-system event goes to this listener (input devices).
  void setEventListener(IVVideoBackend::EventListener listener) { m_listener = std::move(listener); }
  // Handles window events (Present does it too).
  void pumpEvents();
  // A close request of the window system made by a script or test (the
  // window's close button, the desktop closing the window): the next event
  // pump tells the application to quit, as for a real one.
  void requestClose() { m_closeRequested = true; }
  int getPresentCount() const { return m_presentCount; }

private:
  std::unique_ptr<IVVideoBackend> createBackend() const;
  void fireVideoChanged();

  Backend m_choice = Backend::Auto;
  std::unique_ptr<IVVideoBackend> m_backend;
  // The backend that listed the modes before the start, for the start.
  std::unique_ptr<IVVideoBackend> m_probe;
  IVVideoBackend::EventListener m_listener;
  VVideoConfig m_config;
  std::string m_startError;
  bool m_initialized = false;
  bool m_suspended = false;
  bool m_cursorVisible = true;
  bool m_closeRequested = false;
  float m_gamma[3] = {1.0f, 1.0f, 1.0f};
  int m_presentCount = 0;
};

namespace Vision {
extern VisVideo_cl Video;
}
