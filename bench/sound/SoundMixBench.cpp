// 64 looping 3D events (eight different tones) around a moving listener,
// every event moving too, mixed through the memory output. One iteration
// renders one second of audio in 60 updates, with every event's position and
// velocity set in each update as the game's sound components do. The
// reported time per iteration is therefore the mixing time per second of
// audio; "of_real_time" gives it as a fraction (goal: below 0.05, that is 5%
// of one core).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "sound/Event.h"
#include "sound/EventSystem.h"
#include "sound/MusicPrompt.h"
#include "sound/MusicSystem.h"
#include "sound/System.h"
#include "sound/testing/SoundTestKit.h"
#include "testing/TempFolder.h"

namespace {

constexpr int Events = 64;
constexpr int UpdatesPerSecond = 60;

struct Scene {
  TempFolder folder{"torvalen-bench-sound"};
  snd::EventSystem* events = nullptr;
  snd::System* system = nullptr;
  std::vector<snd::Event*> playing;
  snd::MusicPrompt* music = nullptr;
  double time = 0.0;

  explicit Scene(bool withMusic) {
    Vision::Error.setEchoToStderr(false);
    std::string xml = "<project name='bench'><group name='g'>";
    for (int i = 0; i < 8; ++i) {
      std::string file = "tone" + std::to_string(i) + ".wav";
      SoundTestKit::writeTone(folder.file(file), 110.0 * (i + 2), 2.0);
      xml += "<event name='e" + std::to_string(i) +
             "' mode='3d' loop='true' min='5' max='200'><sound file='" + file +
             "'/><parameter name='speed' max='2'><pitch points='0:0 2:1'/></parameter></event>";
    }
    xml += "</group><music><cue name='TR_M'><loop file='music.wav'/></cue></music></project>";
    SoundTestKit::writeTone(folder.file("music.wav"), 220.0, 4.0, 44100, 2);
    SoundTestKit::buildProject(xml, folder.file("bench.fev"));

    snd::System::setOutputChoice(snd::OutputChoice::Memory);
    snd::createEventSystem(&events);
    events->getSystemObject(&system);
    system->setSoftwareFormat(48000, snd::SoundFormat::Pcm16, 0, 6, snd::Resampler::Linear);
    events->init(256, 0);
    system->setRenderedOutputLimit(0); // nobody listens: keep nothing
    events->load(folder.file("bench.fev").c_str(), nullptr);
    for (int i = 0; i < Events; ++i) {
      snd::Event* e = nullptr;
      events->getEvent(("bench/g/e" + std::to_string(i % 8)).c_str(), snd::EVENT_DEFAULT, &e);
      e->start();
      playing.push_back(e);
    }
    if (withMusic) {
      snd::MusicSystem* m = nullptr;
      events->getMusicSystem(&m);
      m->prepareCue(0, &music);
      music->begin();
    }
  }
  ~Scene() {
    for (snd::Event* e : playing)
      e->release();
    if (music)
      music->release();
    events->release();
  }

  void update() {
    time += 1.0 / UpdatesPerSecond;
    snd::Vector listener{static_cast<float>(20.0 * time), 0.0f, 0.0f};
    snd::Vector listenerVelocity{20.0f, 0.0f, 0.0f};
    snd::Vector forward{1, 0, 0};
    snd::Vector up{0, 0, -1};
    events->set3DListenerAttributes(0, &listener, &listenerVelocity, &forward, &up);
    for (int i = 0; i < Events; ++i) {
      const double angle = time * 0.5 + i * 0.1;
      const float radius = 10.0f + static_cast<float>(i);
      snd::Vector p{listener.x + radius * static_cast<float>(std::cos(angle)),
                    radius * static_cast<float>(std::sin(angle)), static_cast<float>(i % 5)};
      snd::Vector v{-radius * 0.5f * static_cast<float>(std::sin(angle)),
                    radius * 0.5f * static_cast<float>(std::cos(angle)), 0.0f};
      playing[static_cast<std::size_t>(i)]->set3DAttributes(&p, &v, nullptr);
    }
    events->update();
  }
};

void mixOneSecond(benchmark::State& state, bool withMusic) {
  Scene scene(withMusic);
  for (auto _ : state) {
    for (int u = 0; u < UpdatesPerSecond; ++u)
      scene.update();
  }
  // Seconds of mixing per second of audio.
  state.counters["of_real_time"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Mix64Events(benchmark::State& state) {
  mixOneSecond(state, false);
}
void BM_Mix64EventsAndMusic(benchmark::State& state) {
  mixOneSecond(state, true);
}

BENCHMARK(BM_Mix64Events)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mix64EventsAndMusic)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
