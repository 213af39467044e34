#pragma once
// Helpers shared by the network tests of the engine layer.
#include <string>
#include <vector>

#include "engine/Vision.h"

// Collects warnings and system messages while alive and keeps them off stderr.
struct MessageCatcher {
  std::vector<std::string> warnings;
  std::vector<std::string> systemMessages;
  int id;
  MessageCatcher() {
    Vision::Error.setEchoToStderr(false);
    id = Vision::Error.addSink([this](VisError_cl::Level level, const std::string& text) {
      if (level == VisError_cl::Level::Warning)
        warnings.push_back(text);
      else if (level == VisError_cl::Level::SystemMessage)
        systemMessages.push_back(text);
    });
  }
  ~MessageCatcher() {
    Vision::Error.removeSink(id);
    Vision::Error.setEchoToStderr(true);
  }
  MessageCatcher(const MessageCatcher&) = delete;
  MessageCatcher& operator=(const MessageCatcher&) = delete;

  bool sawWarning(const std::string& part) const {
    for (const auto& w : warnings) {
      if (w.find(part) != std::string::npos)
        return true;
    }
    return false;
  }
};
