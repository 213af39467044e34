/*
 * Owns the one window backend, SDL or null, opens it on init, and routes mode changes, events,
 * presenting, title, icon and cursor through it. Before init, a probe backend answers mode
 * queries, and init takes that probe over. Mode changes fire OnVideoChanged, pumped focus changes
 * fire the foreground callbacks, and a close request quits the application.
 */
#include "engine/video/VisVideo_cl.h"

#include <cmath>
#include <vector>

#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/render/VDataFile.h"
#include "engine/render/VDdsImage.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/video/VNullVideoBackend.h"
#include "engine/video/VSdlVideoBackend.h"
#include "engine/video/VisVideoChangedDataObject_cl.h"

namespace Vision {
VisVideo_cl Video;
}

VisVideo_cl::VisVideo_cl() = default;

VisVideo_cl::~VisVideo_cl() = default;

bool VisVideo_cl::IsHeadless() const {
  // Once a backend exists, a missing GL entry point marks the video as headless. Before that, the
  // choice and the environment predict what createBackend would make.
  if (m_backend)
    return m_backend->getGLProcAddress("glGetString") == nullptr;
  return m_choice == Backend::Null || (m_choice == Backend::Auto && !VSdlVideoBackend::isDisplayAvailable());
}

std::unique_ptr<IVVideoBackend> VisVideo_cl::createBackend() const {
  // Auto picks SDL only when DISPLAY or WAYLAND_DISPLAY is set.
  bool sdl =
      m_choice == Backend::Sdl || (m_choice == Backend::Auto && VSdlVideoBackend::isDisplayAvailable());
  if (sdl)
    return std::make_unique<VSdlVideoBackend>();
  return std::make_unique<VNullVideoBackend>();
}

std::vector<VVideoMode> VisVideo_cl::getModes() {
  if (m_backend)
    return m_backend->getModes();
  if (!m_probe)
    m_probe = createBackend();
  return m_probe->getModes();
}

bool VisVideo_cl::init(const VisAppConfig_cl& config) {
  if (m_initialized)
    return true;
  // Taking the probe over means that a start failure the SDL probe already recorded is answered
  // without asking the drivers again.
  std::unique_ptr<IVVideoBackend> backend = m_probe ? std::move(m_probe) : createBackend();
  VVideoConfig wanted;
  wanted.m_iWidth = config.m_iWidth;
  wanted.m_iHeight = config.m_iHeight;
  wanted.m_bFullScreen = config.m_bFullScreen;
  wanted.m_bWaitVRetrace = config.m_bWaitVRetrace;
  std::string error;
  // On failure the backend is dropped and the video stays uninitialised, so init may be called
  // again. The reason is kept in m_startError.
  if (!backend->open(wanted, config.m_windowTitle, error)) {
    Vision::Error.Warning("Video could not start (%s): %s", backend->getName(), error.c_str());
    m_startError = error;
    return false;
  }
  m_startError.clear();
  m_backend = std::move(backend);
  m_config = wanted;
  m_initialized = true;
  m_suspended = false;
  m_presentCount = 0;
  SetMouseCursorVisible(!config.hidesMouse());
  return true;
}

void VisVideo_cl::deInit() {
  if (!m_initialized)
    return;
  // The cursor is made visible again before the window closes.
  m_backend->setCursorVisible(true);
  m_backend->close();
  m_backend.reset();
  m_config = VVideoConfig();
  m_initialized = false;
  m_suspended = false;
}

void VisVideo_cl::fireVideoChanged() {
  VisVideoChangedDataObject_cl data(&Vision::Callbacks.OnVideoChanged, &m_config);
  Vision::Callbacks.OnVideoChanged.TriggerCallbacks(&data);
}

bool VisVideo_cl::ChangeScreenResolution(int width, int height, int colorDepth, bool fullScreen) {
  if (!m_initialized) {
    Vision::Error.Warning("Video mode %d x %d not set: the video is not running", width, height);
    return false;
  }
  // Depths 0, 24 and 32 pass; the depth is neither passed to the backend nor stored.
  if (colorDepth != 0 && colorDepth != 32 && colorDepth != 24) {
    Vision::Error.Warning("Video mode %d x %d not set: colour depth %d is not supported", width, height,
                          colorDepth);
    return false;
  }
  std::string error;
  if (!m_backend->setMode(width, height, fullScreen, error)) {
    Vision::Error.Warning("Video mode %d x %d not set: %s", width, height, error.c_str());
    return false;
  }
  // The configuration changes only after the backend has accepted the mode, so OnVideoChanged
  // listeners see the mode in effect.
  m_config.m_iWidth = width;
  m_config.m_iHeight = height;
  m_config.m_bFullScreen = fullScreen;
  fireVideoChanged();
  return true;
}

bool VisVideo_cl::ChangeScreenResolution(int width, int height, int colorDepth) {
  return ChangeScreenResolution(width, height, colorDepth, m_config.m_bFullScreen);
}

void VisVideo_cl::pumpEvents() {
  if (!m_initialized)
    return;
  IVVideoBackend::Events e = m_backend->pumpEvents(m_listener);
  if (e.focusLost)
    Vision::Callbacks.OnLeaveForeground.TriggerCallbacks();
  if (e.focusGained)
    Vision::Callbacks.OnEnterForeground.TriggerCallbacks();
  // A pending m_closeRequested is handled together with the window's own quit request, and it is
  // cleared on each pump. Without an application, nothing quits.
  const bool closeRequested = e.quitRequested || m_closeRequested;
  m_closeRequested = false;
  if (closeRequested && Vision::GetApplication())
    Vision::GetApplication()->Quit();
}

void VisVideo_cl::Present() {
  if (!m_initialized)
    return;
  // Events are pumped even while the video is suspended, so focus changes and close requests still
  // arrive; only drawing and the swap are skipped.
  pumpEvents();
  if (m_suspended)
    return;
  Vision::Renderer.presentFrame(m_gamma);
  m_backend->swapBuffers();
  ++m_presentCount;
}

bool VisVideo_cl::SetGamma(float red, float green, float blue) {
  for (float g : {red, green, blue}) {
    // The isfinite check catches NaN, which fails both comparisons and would otherwise pass. All
    // three values are checked before any is stored, so a refused call changes nothing.
    if (!std::isfinite(g) || g < 0.1f || g > 10.0f) {
      Vision::Error.Warning("Gamma %g / %g / %g refused: each value must lie between 0.1 and 10", double(red),
                            double(green), double(blue));
      return false;
    }
  }
  m_gamma[0] = red;
  m_gamma[1] = green;
  m_gamma[2] = blue;
  return true;
}

void VisVideo_cl::GetGamma(float& red, float& green, float& blue) const {
  red = m_gamma[0];
  green = m_gamma[1];
  blue = m_gamma[2];
}

bool VisVideo_cl::IsWindowInForeground() const {
  return m_initialized && m_backend->isForeground();
}

void VisVideo_cl::SetWindowTitle(const char* title) {
  if (m_initialized)
    m_backend->setTitle(title ? title : "");
}

bool VisVideo_cl::SetWindowIcon(const char* ddsFileName) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  VDdsImage image;
  // The file is read and decoded even before the video starts, so a bad icon is reported. The
  // pixels reach a window only when one is open, and they are not kept for later.
  if (!VDataFile::readAll(ddsFileName, bytes, error) || !image.decode(bytes.data(), bytes.size(), error)) {
    Vision::Error.Warning("Window icon '%s' could not be loaded: %s", ddsFileName ? ddsFileName : "",
                          error.c_str());
    return false;
  }
  if (m_initialized)
    m_backend->setIcon(image.width, image.height, image.rgba.data());
  return true;
}

void VisVideo_cl::SetMouseCursorVisible(bool visible) {
  m_cursorVisible = visible;
  if (m_initialized)
    m_backend->setCursorVisible(visible);
}
