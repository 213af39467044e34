#pragma once
#include <string>

// SIGTERM and SIGINT end the game as a quit does. In the frame loop the
// handler only records the signal, and the loop ends after the frame it came
// in, so that the game shuts down in order and its log says which signal
// ended it. A second one of them, while the game is still ending, ends the
// process at once, as it would have without the handler (also when the game
// hangs). Before the frame loop has begun there is no frame to end after,
// and the start may be held where it does not return (a display that takes
// the connection and never answers): the first one ends the program at
// once, with the line "Start-up ended: quit by SIGTERM" (or SIGINT) on
// stderr and in the log file, and exit code 0. Whatever the start writes
// replaces its file only once whole (a temporary file renamed over it), so
// nothing is lost.
//
// Once the program fails (its start failed, or a fatal error), it ends as a
// failure, with exit code 2, and a signal no longer ends it at once: it is
// recorded, and the program goes on through its shutdown (a second one
// ends it at once). A message box that shows meanwhile goes with it: the
// window library shows a box in a process of its own and waits for it, and
// a signal ends that process, so the wait returns and no window of the
// program stays on the screen.
class QuitSignal {
public:
  // Installs the handler for both signals; a quit during the start writes
  // its line into `logFile` too (none when empty). Before the window's
  // library starts: it leaves signals that have a handler alone.
  static void install(const std::string& logFile);
  // From now on a signal ends the frame loop after its frame.
  static void frameLoopBegins();
  // From now on the program ends as a failure (see above).
  static void programFails();
  // Bracket a message box shown by the calling thread. messageBoxShows is
  // false when a signal already came: the program is ending and the box is
  // not shown.
  static bool messageBoxShows();
  static void messageBoxClosed();
  // The signal received since install (SIGTERM or SIGINT), 0 while none.
  static int received();
  // "SIGTERM" or "SIGINT" ("a signal" for any other number).
  static const char* name(int signal);
};
