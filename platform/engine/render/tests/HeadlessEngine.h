#pragma once
// The engine started on the null video for a test, and the warnings it gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/video/VisVideo_cl.h"

using WarningLog = VMessageCapture;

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
