#include "shell/QuitSignal.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <initializer_list>
#include <new>

#include "shell/ExitCode.h"

namespace {
volatile sig_atomic_t g_quitSignal = 0;
std::atomic<bool> g_frameLoopBegun{false};
std::atomic<bool> g_programFails{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

// The process of the message box that shows, shared with it: it puts its id
// here as soon as it is forked, and a signal puts `ended` here and ends the
// process it finds. Whichever of the two comes second sees the other's
// (both are sequentially consistent), so a box forked while the signal is
// handled ends too.
struct BoxProcess {
  std::atomic<pid_t> pid;
  std::atomic<int> ended;
};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "shared with another process and read in a signal handler");
BoxProcess* g_box = nullptr;
// Set while the thread g_boxThread of the process g_boxParent shows a box.
std::atomic<bool> g_boxShowing{false};
pthread_t g_boxThread{};
pid_t g_boxParent = 0;
// The log file, for the line of a quit during the start; -1 without one.
int g_logFile = -1;

// What follows runs in the signal handler: write(2), kill(2) and _exit only.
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

// Ends the message box's process, if one shows.
void endTheMessageBox() {
  if (!g_box || !g_boxShowing.load())
    return;
  g_box->ended.store(1);
  const pid_t box = g_box->pid.load();
  if (box > 0)
    ::kill(box, SIGKILL);
}

// In every child the process forks (async-signal-safe calls only): the one
// that shows the message box says so, ends with the program, and leaves the
// quit signals to their default, so that a terminal's Ctrl+C ends it
// quietly.
extern "C" void messageBoxForked() {
  if (!g_box || !g_boxShowing.load() || !pthread_equal(pthread_self(), g_boxThread))
    return;
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(SIGTERM, &byDefault, nullptr);
  sigaction(SIGINT, &byDefault, nullptr);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  g_box->pid.store(::getpid());
  if (g_box->ended.load() || ::getppid() != g_boxParent)
    ::_exit(1);
}

extern "C" void recordQuitSignal(int signal) {
  endTheMessageBox();
  if (!g_frameLoopBegun.load() && !g_programFails.load())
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
  void* shared = ::mmap(nullptr, sizeof(BoxProcess), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared != MAP_FAILED && ::pthread_atfork(nullptr, nullptr, messageBoxForked) == 0)
    g_box = new (shared) BoxProcess{};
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

void QuitSignal::programFails() {
  g_programFails = true;
}

bool QuitSignal::messageBoxShows() {
  if (g_box) {
    g_box->pid.store(0);
    g_box->ended.store(0);
    g_boxThread = pthread_self();
    g_boxParent = ::getpid();
    g_boxShowing = true;
  }
  // A signal handled before the box was marked as showing: the box would
  // hold up the end the signal asked for.
  return g_quitSignal == 0;
}

void QuitSignal::messageBoxClosed() {
  g_boxShowing = false;
  if (g_box)
    g_box->pid.store(0);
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
