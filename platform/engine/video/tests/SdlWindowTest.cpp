#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/video/VSdlVideoBackend.h"
#include "engine/video/VVideoConfig.h"
#include "testing/UnservedDisplay.h"

namespace {

bool xvfbInstalled() {
  return std::system("command -v Xvfb > /dev/null 2>&1") == 0;
}

// Starts Xvfb on a display number of its own choosing; the number, or -1.
int startXvfb(pid_t& pid) {
  int fds[2];
  if (::pipe(fds) != 0)
    return -1;
  pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string number;
  char c = 0;
  while (::read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  ::close(fds[0]);
  return number.empty() ? -1 : std::atoi(number.c_str());
}

// The window's process: a backend that lives until the process ends (as the
// game's does), a window on `display`, frames until the display goes away.
[[noreturn]] void runWindow(int display, int readyFd) {
  ::setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
  static VSdlVideoBackend backend;
  VVideoConfig config;
  config.m_iWidth = 320;
  config.m_iHeight = 240;
  config.m_bFullScreen = false;
  std::string error;
  if (!backend.open(config, "display loss", error))
    ::_exit(3);
  const char ready = 1;
  if (::write(readyFd, &ready, 1) != 1)
    ::_exit(4);
  for (;;) {
    backend.pumpEvents({});
    backend.swapBuffers();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Sets an environment variable (or removes it, for null) until the end of
// the scope.
class EnvironmentVariable {
public:
  EnvironmentVariable(const char* name, const char* value) : m_name(name) {
    if (const char* before = std::getenv(name))
      m_before = before;
    m_had = std::getenv(name) != nullptr;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvironmentVariable() {
    if (m_had)
      ::setenv(m_name.c_str(), m_before.c_str(), 1);
    else
      ::unsetenv(m_name.c_str());
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
  std::string m_name;
  std::string m_before;
  bool m_had = false;
};

} // namespace

// A display named but not there (a display number that leads nowhere, a
// server not ready yet or another run's server): SDL fell back to its
// offscreen driver and the game ran with no window and no word. Only
// drivers that show a window are asked for, and the error says why none
// opened.
TEST(SdlDisplay, ADisplayThatCannotBeOpenedOpensNoWindowAndSaysWhy) {
  const int display = unservedDisplay();
  ASSERT_GE(display, 0);
  const std::string name = ":" + std::to_string(display);
  EnvironmentVariable x11("DISPLAY", name.c_str());
  EnvironmentVariable wayland("WAYLAND_DISPLAY", nullptr);
  const struct {
    const char* drivers; // SDL_VIDEODRIVER
    const char* reason;
  } cases[] = {
      {nullptr, "x11: "},
      {"x11,offscreen", "offscreen shows no window"},
      {"offscreen", "offscreen shows no window"},
      {"dummy", "dummy shows no window"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drivers ? c.drivers : "SDL's own drivers");
    EnvironmentVariable driver("SDL_VIDEODRIVER", c.drivers);
    VSdlVideoBackend backend;
    VVideoConfig config;
    config.m_iWidth = 320;
    config.m_iHeight = 240;
    config.m_bFullScreen = false;
    std::string error;
    const bool opened = backend.open(config, "unseen", error);
    const std::string used = opened && SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    backend.close();
    // A machine whose console has a display of its own (KMSDRM) rightly
    // shows the window there.
    if (opened && !c.drivers && used != "offscreen" && used != "dummy" && used != "evdev")
      continue;
    EXPECT_FALSE(opened) << "a window opened on SDL's " << used << " driver";
    EXPECT_NE(error.find("no window can be opened (DISPLAY \"" + name + "\", WAYLAND_DISPLAY unset)"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// Xlib ends a process whose X server went away (from its I/O error handler);
// the window's backend, still open then, closed the window through the dead
// connection and spun in Xlib for ever instead of letting the process end.
TEST(SdlDisplayLoss, AWindowWhoseDisplayWentAwayLetsItsProcessEnd) {
  if (!xvfbInstalled())
    GTEST_SKIP() << "Xvfb is not installed";
  pid_t xvfb = -1;
  const int display = startXvfb(xvfb);
  ASSERT_GE(display, 0) << "Xvfb did not start";

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t window = ::fork();
  if (window == 0) {
    ::close(ready[0]);
    runWindow(display, ready[1]);
  }
  ::close(ready[1]);
  char byte = 0;
  const bool opened = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  ::kill(xvfb, SIGKILL);
  ::waitpid(xvfb, nullptr, 0);
  ASSERT_TRUE(opened) << "the window did not open";

  // Ending takes milliseconds; the limit only tells a spinning process from
  // a slow one on any machine.
  int status = 0;
  pid_t ended = 0;
  for (int round = 0; round < 6000 && ended == 0; ++round) {
    ended = ::waitpid(window, &status, WNOHANG);
    if (ended == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    ::kill(window, SIGKILL);
    ::waitpid(window, nullptr, 0);
  }
  EXPECT_EQ(ended, window) << "the window's process went on after its display went away";
  EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
}

// A window just opened is the one the player started: in full screen it
// counted as deactivated until the window manager's focus arrived, and the
// game paused itself on its first frame.
TEST(SdlWindowFocus, AFullScreenWindowJustOpenedIsInTheForeground) {
  if (!xvfbInstalled())
    GTEST_SKIP() << "Xvfb is not installed";
  pid_t xvfb = -1;
  const int display = startXvfb(xvfb);
  ASSERT_GE(display, 0) << "Xvfb did not start";
  const char* before = std::getenv("DISPLAY");
  const std::string previous = before ? before : "";
  ::setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
  bool foreground = false;
  {
    VSdlVideoBackend backend;
    VVideoConfig config;
    config.m_iWidth = 640;
    config.m_iHeight = 480;
    config.m_bFullScreen = true;
    std::string error;
    const bool opened = backend.open(config, "focus", error);
    EXPECT_TRUE(opened) << error;
    foreground = opened && backend.isForeground();
    backend.close();
  }
  if (before)
    ::setenv("DISPLAY", previous.c_str(), 1);
  else
    ::unsetenv("DISPLAY");
  ::kill(xvfb, SIGKILL);
  ::waitpid(xvfb, nullptr, 0);
  EXPECT_TRUE(foreground);
}
