#pragma once
// Test helper: the engine on the null video with a temporary data folder,
// run frame by frame through the application's frame on a manual clock, so
// that every frame lasts exactly 1/64 s of engine time (a step that floats
// hold exactly). The folder is also the output directory (exported files).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/time/VClock.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/world/VisGame_cl.h"
#include "testing/TempFolder.h"

// The application of the fixed-step world: the world's frame (queued
// messages and removals, think functions) before the engine's scene update.
class VFixedStepApp : public VisionApp_cl {
public:
  VFixedStepApp() : VisionApp_cl("test") {}
  void OnUpdateScene() override {
    float dt = Vision::GetTimer()->GetTimeDifference();
    Vision::Game.ProcessMessageQueue();
    Vision::Game.RunPreThink(dt);
    Vision::Game.RunThink(dt);
    VisionApp_cl::OnUpdateScene();
  }
};

class VFixedStepWorld : public ::testing::Test {
protected:
  static constexpr double kStep = 1.0 / 64.0;

  void SetUp() override { ASSERT_TRUE(start(VisVideo_cl::Backend::Null, 640, 360)); }
  // Starts the engine on a video backend; false when it cannot start.
  bool start(VisVideo_cl::Backend backend, int width, int height) {
    m_clock.install();
    Vision::Video.SetBackendChoice(backend);
    Vision::File.RemoveAllDataDirectories();
    Vision::File.AddDataDirectory(m_data.str().c_str());
    Vision::File.SetOutputDirectory(m_data.str().c_str());
    m_app = new VFixedStepApp();
    Vision::SetApplication(m_app);
    VisAppConfig_cl config;
    config.m_iWidth = width;
    config.m_iHeight = height;
    config.m_bWaitVRetrace = false;
    if (!m_app->InitEngine(config))
      return false;
    // The first frame measures no time; afterwards each frame is one step.
    m_clock.advance(kStep);
    m_app->Run();
    return true;
  }
  void TearDown() override {
    m_app->DeInitEngine();
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Auto);
    Vision::SetApplication(nullptr);
    Vision::File.RemoveAllDataDirectories();
    VManualClock::uninstall();
  }

  // Writes a file into the data folder (folders are created).
  void writeData(const std::string& name, const std::string& text) {
    std::filesystem::path path = m_data / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Runs frames of one step each; returns the record of the last one.
  const VDrawList& run(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      m_clock.advance(kStep);
      m_app->Run();
    }
    return Vision::Renderer.getLastFrame();
  }
  // Places the main camera.
  static void lookFrom(const hkvVec3& position, const hkvVec3& direction) {
    VisContextCamera_cl* camera = VisRenderContext_cl::GetMainRenderContext()->GetCamera();
    camera->SetPosition(position);
    camera->SetDirection(direction);
  }

  TempFolder m_data{"torvalen-world"};
  VManualClock m_clock;
  VSmartPtr<VisionApp_cl> m_app;
};
