/*
 * Each test gets a memory-output event system, initialised and checked to render to memory, and a
 * fresh temporary folder with an audio subfolder. A test writes tones there with tone(), builds
 * and loads a project with load(), fetches events by path, and renders a number of updates with
 * listen(). It then measures the interleaved stereo result with loudness() and frequency().
 */
#pragma once
// A sound system on the memory output with a project built in a temporary
// folder, and ways to listen to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/testing/VMessageCapture.h"
#include "sound/Event.h"
#include "sound/EventParameter.h"
#include "sound/EventSystem.h"
#include "sound/MusicPrompt.h"
#include "sound/MusicSystem.h"
#include "sound/System.h"
#include "sound/testing/SoundTestKit.h"
#include "testing/TempFolder.h"

class SoundFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // The output choice is static and must be set before the event system is created and
    // initialised.
    snd::System::setOutputChoice(snd::OutputChoice::Memory);
    ASSERT_EQ(snd::createEventSystem(&events), snd::OK);
    ASSERT_EQ(events->getSystemObject(&system), snd::OK);
    ASSERT_EQ(events->init(64, 0), snd::OK);
    ASSERT_TRUE(system->isRenderingToMemory());
    system->setRenderedOutputLimit(48000 * 30);
    std::filesystem::create_directories(folder / "audio");
  }
  // events stays null if SetUp stopped at its first assertion.
  void TearDown() override {
    if (events)
      events->release();
  }

  std::string audio(const std::string& name) const { return (folder / "audio" / name).string(); }

  void tone(const std::string& name, double hz, double seconds, int channels = 1, float amplitude = 0.5f) {
    // Creates the parent folder so that names with subfolders such as "music/a.ogg" can be
    // written.
    std::filesystem::create_directories(std::filesystem::path(audio(name)).parent_path());
    ASSERT_TRUE(SoundTestKit::writeTone(audio(name), hz, seconds, 44100, channels, amplitude));
  }

  // Builds and loads the project; false (test failure) when it does not load.
  bool load(const std::string& xml) {
    std::string error = SoundTestKit::buildProject(xml, audio("test.fev"));
    EXPECT_EQ(error, "");
    // The load is attempted only when the build gave no error.
    return error.empty() && events->load(audio("test.fev").c_str(), nullptr) == snd::OK;
  }

  snd::Event* event(const char* path) {
    snd::Event* e = nullptr;
    EXPECT_EQ(events->getEvent(path, snd::EVENT_DEFAULT, &e), snd::OK) << path;
    return e;
  }

  // Runs the updates of `seconds` and returns what they rendered.
  std::vector<float> listen(double seconds) {
    // Cleared first, so the result holds only the output of these updates.
    system->clearRenderedOutput();
    // Sixty updates per second, rounded: 0.5 s gives 30 updates, and 0.01 s gives 1 (0.6 + 0.5
    // truncates to 1).
    int updates = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < updates; ++i)
      events->update();
    return system->getRenderedOutput();
  }

  // Samples are read as two interleaved channels; with no channel given, the RMS of both is
  // averaged.
  double loudness(const std::vector<float>& samples, int channel = -1) const {
    if (channel >= 0)
      return SoundTestKit::rms(samples, 2, channel);
    return (SoundTestKit::rms(samples, 2, 0) + SoundTestKit::rms(samples, 2, 1)) / 2.0;
  }
  double frequency(const std::vector<float>& samples) const {
    return SoundTestKit::toneFrequency(samples, 2, 0, system->getOutputRate());
  }

  // RMS threshold below which output counts as silence.
  static constexpr double SILENT = 1e-4;

  VMessageCapture capture;
  TempFolder folder{"torvalen-sound"};
  snd::EventSystem* events = nullptr;
  snd::System* system = nullptr;
};
