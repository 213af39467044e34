#include "shell/ShellLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/Vision.h"
#include "net/NetLog.h"
#include "online/OnlineSettings.h"
#include "os/MessageBox.h"

namespace {

std::mutex gMutex;
bool gLogSteps = false;

} // namespace

const char* ShellLog::StepPrefix = "step: ";

bool ShellLog::canAppend(const std::string& logFile, std::string& error) {
  std::FILE* f = std::fopen(logFile.c_str(), "a");
  if (!f) {
    error = std::string("cannot open it for writing: ") + std::strerror(errno);
    return false;
  }
  std::fclose(f);
  return true;
}

void ShellLog::install(const std::string& logFile, bool logSteps) {
  {
    std::lock_guard lock(gMutex);
    gLogSteps = logSteps;
  }
  Vision::Error.setLogFile(logFile);
  // Messages that were already echoed to stderr by their own service go only
  // into the log file.
  os::MessageBox::setLogHook([](os::MessageIcon, const std::string& caption, const std::string& text) {
    Vision::Error.appendToLogFile("[message] " + caption + ": " + text);
  });
  OnlineSettings::setMessageHook(
      [](const std::string& message) { Vision::Error.appendToLogFile("online: " + message); });
  // The transport's lines (from its network threads) go to stderr as they
  // would without the log, and into the log file.
  RakNet::setNetLogSink([](const std::string& line) {
    std::fprintf(stderr, "[net] %s\n", line.c_str());
    Vision::Error.appendToLogFile("[net] " + line);
  });
}

void ShellLog::uninstall() {
  RakNet::setNetLogSink({});
  OnlineSettings::setMessageHook(nullptr);
  os::MessageBox::setLogHook(nullptr);
  Vision::Error.setLogFile("");
  std::lock_guard lock(gMutex);
  gLogSteps = false;
}

void ShellLog::step(const char* name) {
  bool logSteps;
  {
    std::lock_guard lock(gMutex);
    logSteps = gLogSteps;
  }
  if (logSteps)
    Vision::Error.SystemMessage("%s%s", StepPrefix, name);
}
