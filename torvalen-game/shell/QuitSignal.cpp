#include "shell/QuitSignal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <initializer_list>

#include "shell/ExitCode.h"

namespace {
volatile sig_atomic_t g_quitSignal = 0;
std::atomic<bool> g_frameLoopBegun{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");
// The log file, for the line of a quit during the start; -1 without one.
int g_logFile = -1;

// What follows runs in the signal handler: write(2) and _exit only.
void writeAll(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, text, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    text += n;
    size -= std::size_t(n);
  }
}

std::size_t append(char* line, std::size_t length, std::size_t capacity, const char* text) {
  while (*text && length < capacity)
    line[length++] = *text++;
  return length;
}

[[noreturn]] void endTheStart(int signal) {
  char line[64];
  std::size_t length = append(line, 0, sizeof line, "[info] Start-up ended: quit by ");
  length = append(line, length, sizeof line, QuitSignal::name(signal));
  length = append(line, length, sizeof line, "\n");
  writeAll(STDERR_FILENO, line, length);
  if (g_logFile >= 0)
    writeAll(g_logFile, line, length);
  ::_exit(ExitNormal);
}

extern "C" void recordQuitSignal(int signal) {
  if (!g_frameLoopBegun.load())
    endTheStart(signal);
  if (g_quitSignal != 0) {
    // The second: the system's own handling, once this handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  g_quitSignal = signal;
}
} // namespace

void QuitSignal::install(const std::string& logFile) {
  if (!logFile.empty())
    g_logFile = ::open(logFile.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  struct sigaction action {};
  action.sa_handler = recordQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGINT);
  // What the signal interrupts goes on as if it had not come.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT}) {
    // A signal ignored when the program started (SIGINT of a job a script
    // started in the background) stays ignored.
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
      continue;
    sigaction(signal, &action, nullptr);
  }
}

void QuitSignal::frameLoopBegins() {
  g_frameLoopBegun = true;
}

int QuitSignal::received() {
  return g_quitSignal;
}

const char* QuitSignal::name(int signal) {
  switch (signal) {
  case SIGTERM:
    return "SIGTERM";
  case SIGINT:
    return "SIGINT";
  default:
    return "a signal";
  }
}
