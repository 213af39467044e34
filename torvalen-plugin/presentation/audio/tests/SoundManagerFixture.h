#pragma once
// A sound manager started as the engine starts it, on the memory output,
// with a small project in a temporary data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/Vision.h"
#include "engine/core/IVisCallbackDataObject_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/testing/VMessageCapture.h"
#include "framework/VantelEvents.h"
#include "presentation/audio/VantelSoundManager.h"
#include "sound/EventSystem.h"
#include "sound/System.h"
#include "sound/testing/SoundTestKit.h"
#include "testing/TempFolder.h"

class SoundManagerFixture : public ::testing::Test {
protected:
  // Tones the projects of these tests use: 300 Hz (intros), 600 Hz (loops), 440 Hz.
  void SetUp() override {
    snd::System::setOutputChoice(snd::OutputChoice::Memory);
    std::filesystem::create_directories(folder / "audio");
    ASSERT_TRUE(SoundTestKit::writeTone(folder.file("audio/intro.wav"), 300.0, 0.5, 44100, 2));
    ASSERT_TRUE(SoundTestKit::writeTone(folder.file("audio/loop.wav"), 600.0, 0.5, 44100, 2));
    ASSERT_TRUE(SoundTestKit::writeTone(folder.file("audio/tone.wav"), 440.0, 1.0));
    ASSERT_TRUE(SoundTestKit::writeTone(folder.file("audio/short.wav"), 440.0, 0.1));
    Vision::File.RemoveAllDataDirectories();
    Vision::File.AddDataDirectory(folder.str().c_str());
    manager = new VantelSoundManager();
    VantelSoundManager::sGlobalManager = manager;
    engineEvent(Vision::Callbacks.OnEngineInit);
    ASSERT_NE(manager->getEventSystem(), nullptr);
    manager->getSystem()->setRenderedOutputLimit(48000 * 10);
  }

  void TearDown() override {
    engineEvent(Vision::Callbacks.OnEngineDeInit);
    delete manager;
    VantelSoundManager::sGlobalManager = nullptr;
    Vision::File.RemoveAllDataDirectories();
  }

  // Tells the manager what the engine would.
  void engineEvent(VisCallback_cl& event) {
    IVisCallbackDataObject_cl data(&event);
    manager->OnHandleCallback(&data);
  }

  bool loadProject(const std::string& xml) {
    std::string error = SoundTestKit::buildProject(xml, folder.file("audio/test.fev"));
    EXPECT_EQ(error, "");
    manager->loadFMODProject("audio/test.fev");
    return error.empty() && manager->getProject() != nullptr;
  }

  void frame() { Vantel::fireWithoutData(Vantel::VantelCallback5); }

  // Runs the frames of `seconds` and returns what was mixed meanwhile.
  std::vector<float> listen(double seconds) {
    manager->getSystem()->clearRenderedOutput();
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i)
      frame();
    return manager->getSystem()->getRenderedOutput();
  }
  // One channel's loudness, or both channels' average.
  double loudness(const std::vector<float>& s, int channel = -1) const {
    if (channel >= 0)
      return SoundTestKit::rms(s, 2, channel);
    return (SoundTestKit::rms(s, 2, 0) + SoundTestKit::rms(s, 2, 1)) / 2.0;
  }
  double frequency(const std::vector<float>& s) const {
    return SoundTestKit::toneFrequency(s, 2, 0, manager->getSystem()->getOutputRate());
  }

  static constexpr double SILENT = 1e-4;

  VMessageCapture capture{true};
  TempFolder folder{"torvalen-audio"};
  VantelSoundManager* manager = nullptr;
};
