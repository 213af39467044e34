#pragma once

// SIGTERM and SIGINT end the game as a quit does: the handler only records
// the signal, and the frame loop ends after the frame it came in, so that
// the game shuts down in order and its log says which signal ended it. A
// second one of them, while the game is still ending, ends the process at
// once, as it would have without the handler (also when the game hangs).
class QuitSignal {
public:
  // Installs the handler for both signals. Before the window's library
  // starts: it leaves signals that have a handler alone.
  static void install();
  // The signal received since install (SIGTERM or SIGINT), 0 while none.
  static int received();
  // "SIGTERM" or "SIGINT" ("a signal" for any other number).
  static const char* name(int signal);
};
