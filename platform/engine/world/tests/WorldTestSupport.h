#pragma once
// Helpers shared by the world tests.
#include <string>
#include <vector>

#include "engine/Vision.h"

// Collects warnings while alive and keeps them off stderr.
struct WarningCatcher {
  std::vector<std::string> warnings;
  int id;
  WarningCatcher() {
    Vision::Error.setEchoToStderr(false);
    id = Vision::Error.addSink([this](VisError_cl::Level level, const std::string& text) {
      if (level == VisError_cl::Level::Warning)
        warnings.push_back(text);
    });
  }
  ~WarningCatcher() {
    Vision::Error.removeSink(id);
    Vision::Error.setEchoToStderr(true);
  }
  bool saw(const std::string& part) const {
    for (const auto& w : warnings) {
      if (w.find(part) != std::string::npos)
        return true;
    }
    return false;
  }
};
