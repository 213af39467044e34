#pragma once
// The engine started on the null video for a test, and the warnings it gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/video/VisVideo_cl.h"

struct WarningLog {
  std::vector<std::string> texts;
  int sink;
  WarningLog() {
    Vision::Error.setEchoToStderr(false);
    sink = Vision::Error.addSink([this](VisError_cl::Level level, const std::string& text) {
      if (level == VisError_cl::Level::Warning)
        texts.push_back(text);
    });
  }
  ~WarningLog() {
    Vision::Error.removeSink(sink);
    Vision::Error.setEchoToStderr(true);
  }
  bool contains(const std::string& part) const {
    for (const std::string& t : texts) {
      if (t.find(part) != std::string::npos)
        return true;
    }
    return false;
  }
};

class HeadlessEngine : public ::testing::Test {
protected:
  void SetUp() override {
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
    VisAppConfig_cl config;
    config.m_iWidth = 1280;
    config.m_iHeight = 720;
    ASSERT_TRUE(Vision::Init(config));
  }
  void TearDown() override { Vision::DeInit(); }

  // Renders and presents one frame of the engine; returns its record.
  const VDrawList& frame() {
    Vision::Renderer.renderFrame(nullptr);
    Vision::Video.Present();
    return Vision::Renderer.getLastFrame();
  }
};
