/*
 * Formats each message into a fixed 512-byte buffer, so longer text is cut. One mutex then
 * serialises delivery to the installed sink or, without one, to stderr.
 */
#include "net/NetLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace RakNet {

namespace {
// The mutex and sink are function-local statics, built on first use, so no other file's static
// initialisation order matters.
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
std::function<void(const std::string&)>& sinkFunction() {
  static std::function<void(const std::string&)> f;
  return f;
}
} // namespace

void netLog(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  std::lock_guard<std::mutex> lock(sinkMutex());
  if (sinkFunction()) {
    sinkFunction()(buffer);
  } else {
    std::fprintf(stderr, "[net] %s\n", buffer);
  }
}

void setNetLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  sinkFunction() = std::move(sink);
}

} // namespace RakNet
