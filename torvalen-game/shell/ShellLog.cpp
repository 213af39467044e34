#include "shell/ShellLog.h"

#include <cstdio>
#include <mutex>

#include "engine/Vision.h"
#include "online/OnlineSettings.h"
#include "os/MessageBox.h"

namespace {

std::mutex gMutex;
std::string gLogFile;
bool gLogSteps = false;

// Messages that were already echoed to stderr by their own service go only
// into the log file.
void appendToLogFile(const std::string& line) {
  std::lock_guard lock(gMutex);
  if (gLogFile.empty())
    return;
  if (std::FILE* f = std::fopen(gLogFile.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

} // namespace

const char* ShellLog::StepPrefix = "step: ";

void ShellLog::install(const std::string& logFile, bool logSteps) {
  {
    std::lock_guard lock(gMutex);
    gLogFile = logFile;
    gLogSteps = logSteps;
  }
  Vision::Error.setLogFile(logFile);
  os::MessageBox::setLogHook([](os::MessageIcon, const std::string& caption, const std::string& text) {
    appendToLogFile("[message] " + caption + ": " + text);
  });
  OnlineSettings::setMessageHook([](const std::string& message) { appendToLogFile("online: " + message); });
}

void ShellLog::uninstall() {
  OnlineSettings::setMessageHook(nullptr);
  os::MessageBox::setLogHook(nullptr);
  Vision::Error.setLogFile("");
  std::lock_guard lock(gMutex);
  gLogFile.clear();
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
