#include "shell/QuitSignal.h"

#include <signal.h>

#include <initializer_list>

namespace {
volatile sig_atomic_t g_quitSignal = 0;

extern "C" void recordQuitSignal(int signal) {
  if (g_quitSignal != 0) {
    // The second: the system's own handling, once this handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  g_quitSignal = signal;
}
} // namespace

void QuitSignal::install() {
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
