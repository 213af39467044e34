#pragma once
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The engine's error object (Vision::Error). Warnings and system messages are
// logged and the program goes on; a fatal error is logged and ends the
// program with a non-zero exit code, unless a fatal hook is installed (tests,
// or a program that wants to show the message first).
class VisError_cl {
public:
  enum class Level { SystemMessage, Warning, Fatal };
  using Sink = std::function<void(Level, const std::string&)>;
  using FatalHook = std::function<void(const std::string&)>;

  static constexpr int FATAL_EXIT_CODE = 2;

  void Warning(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void SystemMessage(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  ~VisError_cl();
  // Logs the message, calls the fatal hook when one is installed (and returns
  // when the hook returns), otherwise ends the process with FATAL_EXIT_CODE.
  void FatalError(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // Sinks see every message; returns an id for removeSink.
  int addSink(Sink sink);
  void removeSink(int id);
  // Installs the fatal hook; returns the previous one.
  FatalHook setFatalHook(FatalHook hook);
  // Echo messages to stderr (on by default).
  void setEchoToStderr(bool echo) { m_echo = echo; }
  // Also append every message to this file (empty: none). The file stays
  // open until the next call (or the end of the program), so that a flood of
  // messages costs no open and close each; every line is written through at
  // once. False (and no file) when it cannot be opened for appending.
  bool setLogFile(const std::string& path);
  // One line of the program's own into the log file (nothing without one),
  // in order with the messages.
  void appendToLogFile(const std::string& line);

  int getWarningCount() const { return m_warnings; }
  int getFatalCount() const { return m_fatals; }
  const std::string& getLastMessage() const { return m_last; }

private:
  void emit(Level level, const std::string& text);

  std::recursive_mutex m_mutex;
  std::vector<std::pair<int, Sink>> m_sinks;
  int m_nextSink = 1;
  FatalHook m_fatalHook;
  bool m_echo = true;
  std::FILE* m_logFile = nullptr;
  int m_warnings = 0;
  int m_fatals = 0;
  std::string m_last;
};
