#include "engine/video/VSdlVideoBackend.h"

#include <SDL.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/video/VVideoLimits.h"

namespace {
// Set by an exit handler, which runs before the destructors of the backends
// made before it was registered (static ones included). A backend that opens
// a window registers it again when it was made after the last registration.
bool g_processEnding = false;
unsigned long g_backendsMade = 0;
unsigned long g_backendsBeforeExitHandler = 0;

// SDL's drivers that draw into memory or nowhere: a game started on one of
// them runs with no window and nothing on screen (runs without a window use
// the null video instead).
bool showsNoWindow(const std::string& driver) {
  for (const char* hidden : {"offscreen", "dummy", "evdev"}) {
    if (SDL_strcasecmp(driver.c_str(), hidden) == 0)
      return true;
  }
  return false;
}

// The drivers to try, in order: those SDL_VIDEODRIVER names (a list separated
// by commas), otherwise every driver SDL has, in SDL's order.
std::vector<std::string> candidateDrivers() {
  std::vector<std::string> drivers;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked && *asked) {
    std::string name;
    for (const char* c = asked;; ++c) {
      if (*c == ',' || *c == '\0') {
        if (!name.empty())
          drivers.push_back(name);
        name.clear();
        if (*c == '\0')
          break;
      } else {
        name += *c;
      }
    }
    return drivers;
  }
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
    drivers.push_back(SDL_GetVideoDriver(i));
  return drivers;
}

// Whether a socket of this machine takes a connection: its name in the
// abstract namespace (leading '@') or a path.
bool socketTakesConnections(const std::string& name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.empty() || name.size() >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, name.data(), name.size());
  if (name[0] == '@')
    address.sun_path[0] = '\0';
  const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size() + (name[0] == '@' ? 0 : 1));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return false;
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return connected;
}

// Whether a server on this machine takes connections for the display the
// driver opens: an X server of DISPLAY (":N", "unix:N", with or without a
// screen) or a Wayland compositor of WAYLAND_DISPLAY. A display of another
// machine, and a driver of neither, count as not reachable.
bool displayReachable(const std::string& driver) {
  if (SDL_strcasecmp(driver.c_str(), "x11") == 0) {
    const char* display = SDL_getenv("DISPLAY");
    std::string name = display ? display : "";
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos)
      return false;
    const std::string host = name.substr(0, colon);
    if (!host.empty() && host != "unix" && host != "unix/")
      return false;
    std::string number;
    for (std::size_t i = colon + 1; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
      number += name[i];
    if (number.empty())
      return false;
    const std::string socket = "/tmp/.X11-unix/X" + number;
    return socketTakesConnections("@" + socket) || socketTakesConnections(socket);
  }
  if (SDL_strcasecmp(driver.c_str(), "wayland") == 0) {
    const char* display = SDL_getenv("WAYLAND_DISPLAY");
    std::string name = display && *display ? display : "wayland-0";
    if (name[0] != '/') {
      const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
      if (!runtime || !*runtime)
        return false;
      name = std::string(runtime) + "/" + name;
    }
    return socketTakesConnections(name);
  }
  return false;
}

// A driver that cannot open a display whose server takes connections is
// asked again, this long after each try: a busy machine's X server now and
// then turns a connection away (1 start in 23 at a load of 37), and the
// next start opened. About one and a half seconds in all.
constexpr Uint32 kRetryDelaysMs[] = {50, 100, 200, 400, 800};

// Where the window systems were looked for, for the message when none opened.
std::string displaysNamed() {
  std::string named;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = SDL_getenv(variable);
    named += named.empty() ? "" : ", ";
    named +=
        value && *value ? std::string(variable) + " \"" + value + "\"" : std::string(variable) + " unset";
  }
  return named;
}
} // namespace

VSdlVideoBackend::VSdlVideoBackend() : m_serial(++g_backendsMade) {}

VSdlVideoBackend::~VSdlVideoBackend() {
  // A backend still open while the process ends is left to the system: the
  // process may be ending because its display went away (Xlib exits from its
  // I/O error handler), and closing the window through a dead connection
  // waits in Xlib for ever.
  if (!g_processEnding)
    close();
}

bool VSdlVideoBackend::isDisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

bool VSdlVideoBackend::initSubsystem(std::string& error) {
  if (m_subsystem)
    return true;
  if (!m_startFailure.empty()) {
    error = m_startFailure;
    return false;
  }
  // Left to itself, SDL falls back to a driver without a window when the
  // display cannot be opened (a display name that leads nowhere, a server
  // that is not ready or refuses the connection): the game would run unseen.
  // Only drivers that show a window are asked, one at a time.
  std::string failures;
  for (const std::string& driver : candidateDrivers()) {
    std::string failure;
    if (showsNoWindow(driver)) {
      failure = driver + " shows no window";
    } else {
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
      // A display nobody serves fails at once; one whose server takes
      // connections is asked a few times more before the driver gives up.
      int tries = 1;
      for (;; ++tries) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
          m_subsystem = true;
          break;
        }
        failure = driver + ": " + SDL_GetError();
        if (tries > int(std::size(kRetryDelaysMs)) || !displayReachable(driver))
          break;
        SDL_Delay(kRetryDelaysMs[tries - 1]);
      }
      if (m_subsystem)
        break;
      if (tries > 1)
        failure += " (asked " + std::to_string(tries) + " times)";
    }
    failures += (failures.empty() ? "" : "; ") + failure;
  }
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (!m_subsystem) {
    error = m_startFailure = "no window can be opened (" + displaysNamed() +
                             "): " + (failures.empty() ? "SDL has no video driver" : failures);
    return false;
  }
  return true;
}

void VSdlVideoBackend::quitSubsystem() {
  if (m_subsystem) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    m_subsystem = false;
    // Nothing else of SDL in use: let it free its remaining state.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
      SDL_Quit();
  }
}

bool VSdlVideoBackend::open(const VVideoConfig& config, const std::string& title, std::string& error) {
  close();
  if (!VVideoLimits::isValidSize(config.m_iWidth, config.m_iHeight, error) || !initSubsystem(error))
    return false;
  if (m_serial > g_backendsBeforeExitHandler && std::atexit([] { g_processEnding = true; }) == 0)
    g_backendsBeforeExitHandler = g_backendsMade;
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.m_iWidth,
                              config.m_iHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!m_window) {
    error = std::string("the window could not be created: ") + SDL_GetError();
    quitSubsystem();
    return false;
  }
  m_context = SDL_GL_CreateContext(m_window);
  if (!m_context) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    close();
    return false;
  }
  SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context));
  if (config.m_bFullScreen && !applyFullScreen(config.m_iWidth, config.m_iHeight, true, error)) {
    close();
    return false;
  }
  setVSync(config.m_bWaitVRetrace);
  // The window just opened is the one the player started: it counts as in
  // the foreground until the system says it lost the focus (the window
  // manager's focus arrives a few frames later, and a full-screen game
  // that counted itself deactivated until then paused on its first frame).
  m_foreground = true;
  return true;
}

void VSdlVideoBackend::close() {
  if (m_context) {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    m_context = nullptr;
  }
  if (m_window) {
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
  }
  quitSubsystem();
}

std::vector<VVideoMode> VSdlVideoBackend::getModes() {
  std::vector<VVideoMode> modes;
  std::string error;
  bool started = !m_subsystem;
  if (!initSubsystem(error))
    return {{1280, 720, 32, 0}};
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) != 0 || SDL_BITSPERPIXEL(m.format) < 24)
      continue;
    modes.push_back({m.w, m.h, 32, m.refresh_rate});
  }
  if (modes.empty()) {
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) == 0)
      modes.push_back({m.w, m.h, 32, m.refresh_rate});
  }
  if (modes.empty() && m_window) {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    modes.push_back({w, h, 32, 0});
  }
  if (modes.empty())
    modes.push_back({1280, 720, 32, 0});
  std::sort(modes.begin(), modes.end(), [](const VVideoMode& a, const VVideoMode& b) {
    if (a.m_iWidth != b.m_iWidth)
      return a.m_iWidth < b.m_iWidth;
    if (a.m_iHeight != b.m_iHeight)
      return a.m_iHeight < b.m_iHeight;
    return a.m_iRefreshRate < b.m_iRefreshRate;
  });
  modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
  if (started && !m_window)
    quitSubsystem();
  return modes;
}

bool VSdlVideoBackend::applyFullScreen(int width, int height, bool fullScreen, std::string& error) {
  if (fullScreen) {
    SDL_DisplayMode wanted{};
    wanted.w = width;
    wanted.h = height;
    SDL_DisplayMode closest;
    if (SDL_GetClosestDisplayMode(0, &wanted, &closest))
      SDL_SetWindowDisplayMode(m_window, &closest);
    if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) != 0) {
      error = std::string("full screen failed: ") + SDL_GetError();
      return false;
    }
    return true;
  }
  if (SDL_SetWindowFullscreen(m_window, 0) != 0) {
    error = std::string("leaving full screen failed: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowSize(m_window, width, height);
  return true;
}

bool VSdlVideoBackend::setMode(int width, int height, bool fullScreen, std::string& error) {
  if (!m_window) {
    error = "no window is open";
    return false;
  }
  if (!VVideoLimits::isValidSize(width, height, error))
    return false;
  bool wasFullScreen = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!wasFullScreen && !fullScreen) {
    SDL_SetWindowSize(m_window, width, height);
    return true;
  }
  return applyFullScreen(width, height, fullScreen, error);
}

void VSdlVideoBackend::setVSync(bool waitVRetrace) {
  if (m_context)
    SDL_GL_SetSwapInterval(waitVRetrace ? 1 : 0);
}

void VSdlVideoBackend::swapBuffers() {
  if (m_window)
    SDL_GL_SwapWindow(m_window);
}

void VSdlVideoBackend::setTitle(const std::string& title) {
  if (m_window)
    SDL_SetWindowTitle(m_window, title.c_str());
}

void VSdlVideoBackend::setIcon(int width, int height, const std::uint8_t* rgba) {
  if (!m_window || !rgba || width <= 0 || height <= 0)
    return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), width, height,
                                                            32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface)
    return;
  SDL_SetWindowIcon(m_window, surface);
  SDL_FreeSurface(surface);
}

void VSdlVideoBackend::setCursorVisible(bool visible) {
  if (m_subsystem)
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

IVVideoBackend::Events VSdlVideoBackend::pumpEvents(const EventListener& listener) {
  Events result;
  if (!m_subsystem)
    return result;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      result.quitRequested = true;
    } else if (e.type == SDL_WINDOWEVENT && m_window && e.window.windowID == SDL_GetWindowID(m_window)) {
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m_foreground) {
        m_foreground = false;
        result.focusLost = true;
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !m_foreground) {
        m_foreground = true;
        result.focusGained = true;
      } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        result.quitRequested = true;
      }
    }
    if (listener)
      listener(e);
  }
  return result;
}

void* VSdlVideoBackend::getGLProcAddress(const char* name) const {
  return m_context ? SDL_GL_GetProcAddress(name) : nullptr;
}

void VSdlVideoBackend::getDrawableSize(int& width, int& height) const {
  width = height = 0;
  if (m_window)
    SDL_GL_GetDrawableSize(m_window, &width, &height);
}
