#pragma once
#include <string>

// The main program's log: the engine's messages, the message boxes, the
// online services' and the transport's messages go to stderr and, with
// --log, also to the log file. Headless runs log every start-up and shutdown
// step, so that a test can check their order.
class ShellLog {
public:
  // True when the log file can be opened for appending (it is created when
  // missing); otherwise `error` says why.
  static bool canAppend(const std::string& logFile, std::string& error);
  static void install(const std::string& logFile, bool logSteps);
  static void uninstall();
  // "step: <name>" as an engine system message, when steps are logged.
  static void step(const char* name);
  static const char* StepPrefix;
};
