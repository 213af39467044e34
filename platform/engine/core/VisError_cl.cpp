/*
 * Formats messages and hands them to emit. emit stores the last text, counts warnings and fatal
 * errors, and echoes to stderr and the log file under a recursive mutex, then calls the sinks
 * after releasing it. A fatal error calls the installed hook, or else flushes the standard streams
 * and ends the process at once.
 */
#include "engine/core/VisError_cl.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "engine/core/VString.h"

namespace {
const char* prefix(VisError_cl::Level level) {
  switch (level) {
  case VisError_cl::Level::SystemMessage:
    return "[info] ";
  case VisError_cl::Level::Warning:
    return "[warning] ";
  case VisError_cl::Level::Fatal:
    return "[fatal] ";
  }
  return "";
}
} // namespace

void VisError_cl::emit(Level level, const std::string& text) {
  // Sinks are copied under the lock and called after it is released, so a sink may add or remove
  // sinks, or log again, without the list changing under the loop.
  std::vector<Sink> sinks;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_last = text;
    if (level == Level::Warning)
      ++m_warnings;
    if (level == Level::Fatal)
      ++m_fatals;
    if (m_echo)
      std::fprintf(stderr, "%s%s\n", prefix(level), text.c_str());
    if (m_logFile)
      std::fprintf(m_logFile, "%s%s\n", prefix(level), text.c_str());
    for (auto& s : m_sinks)
      sinks.push_back(s.second);
  }
  for (auto& s : sinks)
    s(level, text);
}

void VisError_cl::Warning(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  VString s;
  s.FormatV(fmt, args);
  va_end(args);
  emit(Level::Warning, s.str());
}

void VisError_cl::SystemMessage(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  VString s;
  s.FormatV(fmt, args);
  va_end(args);
  emit(Level::SystemMessage, s.str());
}

void VisError_cl::FatalError(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  VString s;
  s.FormatV(fmt, args);
  va_end(args);
  emit(Level::Fatal, s.str());
  // The hook is copied under the lock and called outside it, so a hook may replace itself through
  // setFatalHook.
  FatalHook hook;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    hook = m_fatalHook;
  }
  if (hook) {
    hook(s.str());
    return;
  }
  // The flush comes first because std::_Exit ends the process without flushing stdio buffers or
  // running exit handlers.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(FATAL_EXIT_CODE);
}

int VisError_cl::addSink(Sink sink) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  int id = m_nextSink++;
  m_sinks.emplace_back(id, std::move(sink));
  return id;
}

void VisError_cl::removeSink(int id) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
    if (it->first == id) {
      m_sinks.erase(it);
      return;
    }
  }
}

VisError_cl::FatalHook VisError_cl::setFatalHook(FatalHook hook) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // After the swap the parameter holds the old hook, which is then returned.
  std::swap(hook, m_fatalHook);
  return hook;
}

VisError_cl::~VisError_cl() {
  // An empty path closes any open log file.
  setLogFile("");
}

bool VisError_cl::setLogFile(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_logFile)
    std::fclose(m_logFile);
  // Opened for appending, so earlier contents of the file are kept.
  m_logFile = path.empty() ? nullptr : std::fopen(path.c_str(), "ae");
  // Whole lines at once: a reader of the file (a test, a tail) sees each
  // message as soon as it is logged.
  if (m_logFile)
    std::setvbuf(m_logFile, nullptr, _IOLBF, 0);
  // True for an empty path or a successful open; a failed open leaves no log file, because the
  // previous one was already closed.
  return path.empty() || m_logFile;
}

void VisError_cl::appendToLogFile(const std::string& line) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_logFile)
    std::fprintf(m_logFile, "%s\n", line.c_str());
}
