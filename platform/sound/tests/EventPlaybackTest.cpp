/*
 * Plays events from a small project through the fixture's memory output and judges the samples
 * rendered by their loudness and tone frequency. SetUp writes the tones, builds the damaged and
 * oversized files, loads the project and places the listener at the origin before any test runs.
 * Each test starts events by path, renders some time with listen, and releases every event it got,
 * also after unload or after the system is released. Short listen calls whose result is ignored
 * let gain glides and fades settle before a measurement.
 */
#include "SoundFixture.h"

#include <cstdint>

#include "engine/file/VFileLimits.h"
#include "testing/ProcessBytesRead.h"

#include "sound/EventCategory.h"
#include "sound/EventGroup.h"

namespace {

// 440 Hz loops and one-shots in 2D and 3D, an engine-like event with
// parameters, a fading event and events whose sound files are missing or
// damaged.
const char* const PROJECT = R"(
<project name="audio">
  <category name="sfx"/>
  <group name="sfx">
    <group name="Tests">
      <event name="loop3d" category="sfx" mode="3d" loop="true" min="1" max="200">
        <sound file="tone440.wav"/>
      </event>
      <event name="loop2d" category="sfx" loop="true"><sound file="tone440.wav"/></event>
      <event name="shot" category="sfx"><sound file="short.wav"/></event>
      <event name="fading" loop="true" fadeout="0.5"><sound file="tone440.wav"/></event>
      <event name="engine" mode="3d" loop="true">
        <sound file="tone440.wav"/>
        <parameter name="speed" min="0" max="2">
          <pitch points="0:0 1:1 2:1"/>
        </parameter>
        <parameter name="load" min="0" max="1" initial="1">
          <volume points="0:0.25 1:1"/>
        </parameter>
      </event>
      <event name="missing"><sound file="nowhere.wav"/></event>
      <event name="damaged"><sound file="damaged.wav"/></event>
      <event name="damagedogg"><sound file="damaged.ogg"/></event>
      <event name="padded"><sound file="padded.wav"/></event>
      <event name="silent"/>
    </group>
  </group>
</project>)";

class EventPlaybackTest : public SoundFixture {
protected:
  void SetUp() override {
    SoundFixture::SetUp();
    tone("tone440.wav", 440.0, 1.0);
    tone("short.wav", 440.0, 0.1);
    // A few bytes that begin like a WAV file and hold nothing playable.
    std::ofstream(audio("damaged.wav"), std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunk";
    // An Ogg Vorbis file cut off inside its codec headers.
    ASSERT_TRUE(SoundTestKit::writeTone(audio("damaged.ogg"), 440.0, 0.5, 44100, 1, 0.5f,
                                        snd::SoundFileWriter::Kind::OggVorbis));
    // writeTone has to succeed first so the cut leaves the start of a real Ogg stream.
    std::filesystem::resize_file(audio("damaged.ogg"), 100);
    // A good sound followed by zeros beyond the size of a sound file.
    tone("padded.wav", 440.0, 0.1);
    // One byte over the sound size limit: the warning expected below gives 134217729 bytes against
    // a 128 MiB limit, that is 134217728 + 1.
    std::filesystem::resize_file(audio("padded.wav"), std::uintmax_t(VFileLimits::Sound) + 1);
    ASSERT_TRUE(load(PROJECT));
    listenAs(snd::Vector{0, 0, 0});
  }

  // The game's listener: looking along x, z up, so +y is to the left.
  void listenAs(const snd::Vector& position) {
    // The side cases below depend on +y being left with this forward and up pair.
    snd::Vector forward{1, 0, 0};
    snd::Vector up{0, 0, -1};
    snd::Vector zero;
    ASSERT_EQ(events->set3DListenerAttributes(0, &position, &zero, &forward, &up), snd::OK);
  }

  // Null velocity and orientation leave those untouched. EXPECT rather than ASSERT, since gtest's
  // ASSERT only works in functions returning void; the event comes back even if starting failed.
  snd::Event* startAt(const char* path, snd::Vector position) {
    snd::Event* e = event(path);
    if (e) {
      EXPECT_EQ(e->set3DAttributes(&position, nullptr, nullptr), snd::OK);
      EXPECT_EQ(e->start(), snd::OK);
    }
    return e;
  }
};

TEST_F(EventPlaybackTest, SourcesToTheSideAreLouderOnThatSide) {
  struct Case {
    const char* name;
    snd::Vector position;
    int louder; // 0 left, 1 right
  };
  // Each case is released before the next starts, so only one source is heard at a time; the
  // louder side must beat the other by half again.
  for (const Case& c : {Case{"left", {0, 10, 0}, 0}, Case{"right", {0, -10, 0}, 1},
                        Case{"ahead and left", {10, 6, 0}, 0}, Case{"behind and right", {-10, -6, 0}, 1}}) {
    snd::Event* e = startAt("audio/sfx/tests/loop3d", c.position);
    std::vector<float> heard = listen(0.25);
    double left = loudness(heard, 0);
    double right = loudness(heard, 1);
    const int other = 1 - c.louder;
    double louder = c.louder == 0 ? left : right;
    double quieter = other == 0 ? left : right;
    EXPECT_GT(louder, 1.5 * quieter) << c.name << ": left " << left << " right " << right;
    e->release();
  }
}

TEST_F(EventPlaybackTest, TwoDimensionalEventsSoundTheSameOnBothSides) {
  // A 2D event ignores its position: at 50 to the left both channels still agree within 1% of the
  // overall loudness.
  snd::Event* e = startAt("audio/sfx/tests/loop2d", snd::Vector{0, 50, 0});
  std::vector<float> heard = listen(0.25);
  EXPECT_GT(loudness(heard), 0.05);
  EXPECT_NEAR(loudness(heard, 0), loudness(heard, 1), 0.01 * loudness(heard));
  e->release();
}

TEST_F(EventPlaybackTest, DistanceAttenuates) {
  snd::Event* near = startAt("audio/sfx/tests/loop3d", snd::Vector{2, 0, 0});
  double nearLoudness = loudness(listen(0.25));
  near->release();
  snd::Event* far = startAt("audio/sfx/tests/loop3d", snd::Vector{60, 0, 0});
  double farLoudness = loudness(listen(0.25));
  far->release();
  // Under the inverse clamped model set when the output opens, reference distance 1 and rolloff 1
  // give gain 1/d: 0.5 at 2 against about 0.017 at 60, far above the factor 5 checked.
  EXPECT_GT(nearLoudness, 5.0 * farLoudness);
  EXPECT_GT(farLoudness, SILENT);
}

TEST_F(EventPlaybackTest, AnApproachingSourceSoundsHigher) {
  snd::Event* e = startAt("audio/sfx/tests/loop3d", snd::Vector{20, 0, 0});
  snd::Vector towards{-40, 0, 0};
  ASSERT_EQ(e->set3DAttributes(nullptr, &towards, nullptr), snd::OK);
  double approaching = frequency(listen(0.5));
  snd::Vector away{40, 0, 0};
  ASSERT_EQ(e->set3DAttributes(nullptr, &away, nullptr), snd::OK);
  double leaving = frequency(listen(0.5));
  e->release();
  // With speed of sound 343.3 and factor 1, approaching at 40 gives 440 × 343.3 / 303.3 ≈ 498 Hz
  // and receding gives 440 × 343.3 / 383.3 ≈ 394 Hz, clear of both bounds.
  EXPECT_GT(approaching, 450.0);
  EXPECT_LT(leaving, 430.0);
}

TEST_F(EventPlaybackTest, StopAndPauseSilence) {
  snd::Event* e = startAt("audio/sfx/tests/loop2d", {});
  EXPECT_GT(loudness(listen(0.1)), 0.05);

  ASSERT_EQ(e->setPaused(true), snd::OK);
  listen(0.05);
  EXPECT_LT(loudness(listen(0.2)), SILENT);
  unsigned int state = 0;
  ASSERT_EQ(e->getState(&state), snd::OK);
  // Pausing keeps the PLAYING flag; only stop clears it.
  EXPECT_TRUE(state & snd::EVENTSTATE_PLAYING) << "a paused event still plays";

  ASSERT_EQ(e->setPaused(false), snd::OK);
  EXPECT_GT(loudness(listen(0.1)), 0.05);

  ASSERT_EQ(e->stop(), snd::OK);
  listen(0.05);
  EXPECT_LT(loudness(listen(0.2)), SILENT);
  ASSERT_EQ(e->getState(&state), snd::OK);
  EXPECT_FALSE(state & snd::EVENTSTATE_PLAYING);
  e->release();
}

// The fade lasts 0.5 s: 0.2 s before release, 0.2 s after and 0.1 s more reach its end, and the
// released event must then leave no instance behind.
TEST_F(EventPlaybackTest, AStopFadesOutAndAReleaseLetsTheFadeFinish) {
  snd::Event* e = startAt("audio/sfx/tests/fading", {});
  double full = loudness(listen(0.1));
  ASSERT_EQ(e->stop(), snd::OK);
  double first = loudness(listen(0.2));
  ASSERT_EQ(e->release(), snd::OK); // still fading: the system finishes it
  double second = loudness(listen(0.2));
  listen(0.1); // the fade ends
  double after = loudness(listen(0.3));
  EXPECT_LT(first, full);
  EXPECT_LT(second, first);
  EXPECT_GT(second, SILENT);
  EXPECT_LT(after, SILENT);
  snd::EventSystemInfo info;
  ASSERT_EQ(events->getInfo(&info), snd::OK);
  EXPECT_EQ(info.numInstances, 0);
}

TEST_F(EventPlaybackTest, AOneShotEndsByItself) {
  snd::Event* e = startAt("audio/sfx/tests/shot", {});
  unsigned int state = 0;
  ASSERT_EQ(e->getState(&state), snd::OK);
  EXPECT_TRUE(state & snd::EVENTSTATE_PLAYING);
  EXPECT_GT(loudness(listen(0.05)), 0.05);
  // The shot is 0.1 s long, so 0.25 s after start it has ended by itself without setting the error
  // flag.
  listen(0.2);
  ASSERT_EQ(e->getState(&state), snd::OK);
  EXPECT_FALSE(state & snd::EVENTSTATE_PLAYING);
  EXPECT_FALSE(state & snd::EVENTSTATE_ERROR);
  e->release();
}

TEST_F(EventPlaybackTest, ParametersMovePitchAndVolumeAsTheProjectSays) {
  struct Case {
    float speed;
    double hz; // 440 Hz raised by the speed curve (0..1 octave over speed 0..1)
  };
  snd::Event* e = startAt("audio/sfx/tests/engine", snd::Vector{1, 0, 0});
  snd::EventParameter* speed = nullptr;
  ASSERT_EQ(e->getParameter("SPEED", &speed), snd::OK);
  // The speed curve is in octaves: 0.5 gives half an octave, 440 × √2 ≈ 622 Hz; it is flat from 1
  // to 2, and 7 is clamped to the maximum 2, as the value read back shows. "SPEED" finds "speed"
  // regardless of case.
  for (const Case& c : {Case{0.0f, 440.0}, Case{0.5f, 440.0 * std::sqrt(2.0)}, Case{1.0f, 880.0},
                        Case{1.5f, 880.0}, Case{7.0f, 880.0}}) {
    ASSERT_EQ(speed->setValue(c.speed), snd::OK);
    listen(0.05);
    EXPECT_NEAR(frequency(listen(0.3)), c.hz, c.hz * 0.02) << "speed " << c.speed;
  }
  float clamped = 0.0f;
  speed->getValue(&clamped);
  EXPECT_FLOAT_EQ(clamped, 2.0f);

  snd::EventParameter* load = nullptr;
  ASSERT_EQ(e->getParameter("load", &load), snd::OK);
  // load starts at its initial 1, full volume; at 0 its curve gives 0.25.
  double full = loudness(listen(0.2));
  ASSERT_EQ(load->setValue(0.0f), snd::OK);
  listen(0.05); // gain changes glide in over a few milliseconds
  double quiet = loudness(listen(0.2));
  EXPECT_NEAR(quiet / full, 0.25, 0.03);
  e->release();
}

TEST_F(EventPlaybackTest, VolumeAndCategoryVolumeScaleTheEvent) {
  snd::Event* e = startAt("audio/sfx/tests/loop2d", {});
  double full = loudness(listen(0.2));
  ASSERT_EQ(e->setVolume(0.5f), snd::OK);
  listen(0.05); // gain changes glide in over a few milliseconds
  EXPECT_NEAR(loudness(listen(0.2)) / full, 0.5, 0.03);
  snd::EventCategory* sfx = nullptr;
  ASSERT_EQ(events->getCategory("SFX", &sfx), snd::OK);
  ASSERT_EQ(sfx->setVolume(0.5f), snd::OK);
  listen(0.05);
  // The category volume multiplies the event's: 0.5 × 0.5 = 0.25 of the full loudness. "SFX" finds
  // the category regardless of case.
  EXPECT_NEAR(loudness(listen(0.2)) / full, 0.25, 0.03);
  ASSERT_EQ(sfx->setVolume(0.0f), snd::OK);
  listen(0.05);
  EXPECT_LT(loudness(listen(0.2)), SILENT);
  e->release();
}

TEST_F(EventPlaybackTest, PitchSetByTheCallerAddsOctaves) {
  snd::Event* e = startAt("audio/sfx/tests/loop2d", {});
  ASSERT_EQ(e->setPitch(-1.0f), snd::OK);
  EXPECT_NEAR(frequency(listen(0.3)), 220.0, 5.0);
  // 880 Hz, not 440, shows the second call replaces the −1 octave instead of adding to it: 12
  // semitones is one octave up from 440.
  ASSERT_EQ(e->setPitch(12.0f, snd::PitchUnits::Semitones), snd::OK);
  EXPECT_NEAR(frequency(listen(0.3)), 880.0, 15.0);
  e->release();
}

TEST_F(EventPlaybackTest, PathsIgnoreCaseAndAcceptBackslashesAndGroupPaths) {
  for (const char* path : {"audio/sfx/tests/shot", "AUDIO/SFX/Tests/SHOT", "audio\\sfx\\tests\\shot",
                           "sfx/tests/shot", "/audio//sfx/tests/shot"}) {
    snd::Event* e = nullptr;
    EXPECT_EQ(events->getEvent(path, snd::EVENT_DEFAULT, &e), snd::OK) << path;
    if (e) {
      const char* full = nullptr;
      e->getPath(&full);
      // Every spelling resolves to the path as the project writes it, with "Tests" in its own
      // case.
      EXPECT_STREQ(full, "audio/sfx/Tests/shot");
      e->release();
    }
  }
}

TEST_F(EventPlaybackTest, UnknownNamesAreRefusedQuietly) {
  // A non-null start value proves each refusal writes null back.
  snd::Event* e = reinterpret_cast<snd::Event*>(1);
  for (const char* path :
       {"", "audio", "audio/sfx", "audio/sfx/tests/nothing", "audio/nothing/shot", "other/x/y"}) {
    EXPECT_EQ(events->getEvent(path, snd::EVENT_DEFAULT, &e), snd::ERR_EVENT_NOT_FOUND) << path;
    EXPECT_EQ(e, nullptr);
  }
  // 99 is not a valid mode, so a known path is still refused.
  EXPECT_EQ(events->getEvent("audio/sfx/tests/shot", 99, &e), snd::ERR_INVALID_PARAM);
  snd::EventCategory* category = nullptr;
  EXPECT_EQ(events->getCategory("music", &category), snd::ERR_EVENT_NOT_FOUND);
  snd::Event* shot = event("audio/sfx/tests/shot");
  snd::EventParameter* parameter = nullptr;
  EXPECT_EQ(shot->getParameter("speed", &parameter), snd::ERR_EVENT_NOT_FOUND);
  shot->release();
  EXPECT_TRUE(capture.warnings.empty());
}

TEST_F(EventPlaybackTest, InformationOnlyEventsDescribeButNeverPlay) {
  snd::Event* a = nullptr;
  snd::Event* b = nullptr;
  ASSERT_EQ(events->getEvent("audio/sfx/tests/engine", snd::EVENT_INFO_ONLY, &a), snd::OK);
  ASSERT_EQ(events->getEvent("AUDIO/sfx/tests/engine", snd::EVENT_INFO_ONLY, &b), snd::OK);
  // Both spellings give the same information-only event, which can be read but neither started nor
  // changed.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->start(), snd::ERR_EVENT_INFO_ONLY);
  snd::EventParameter* speed = nullptr;
  ASSERT_EQ(a->getParameter("speed", &speed), snd::OK);
  float minimum = 0;
  float maximum = 0;
  speed->getRange(&minimum, &maximum);
  EXPECT_EQ(maximum, 2.0f);
  EXPECT_EQ(speed->setValue(1.0f), snd::ERR_EVENT_INFO_ONLY);
  EXPECT_EQ(a->release(), snd::OK);
  EXPECT_LT(loudness(listen(0.1)), SILENT);
}

TEST_F(EventPlaybackTest, UnreadableSoundsWarnOnceAndStaySilent) {
  struct Case {
    const char* path;
    const char* warning;
  };
  const Case cases[] = {
      {"audio/sfx/tests/missing", "nowhere.wav"},
      {"audio/sfx/tests/damaged", "damaged.wav"},
      {"audio/sfx/tests/damagedogg", "damaged.ogg"},
      {"audio/sfx/tests/padded",
       "padded.wav cannot be played (134217729 bytes, more than the limit of 128 MiB)"},
  };
  for (const Case& c : cases) {
    const char* path = c.path;
    capture.clear();
    // Whatever is tried, far less than a file above the limit is read.
    const std::int64_t before = processBytesRead();
    for (int i = 0; i < 3; ++i) {
      snd::Event* e = event(path);
      EXPECT_NE(e->start(), snd::OK) << path;
      unsigned int state = 0;
      e->getState(&state);
      EXPECT_TRUE(state & snd::EVENTSTATE_ERROR) << path;
      EXPECT_FALSE(state & snd::EVENTSTATE_PLAYING) << path;
      e->release();
    }
    EXPECT_LT(processBytesRead() - before, 1 << 20) << path;
    // Three tries of each case give one warning, since each file is warned about once.
    ASSERT_EQ(capture.warnings.size(), 1u) << path;
    EXPECT_NE(capture.warnings[0].find(c.warning), std::string::npos) << capture.warnings[0];
    EXPECT_LT(loudness(listen(0.1)), SILENT);
  }
  snd::Event* silent = event("audio/sfx/tests/silent");
  // An event with no sounds starts without error but never plays.
  EXPECT_EQ(silent->start(), snd::OK);
  unsigned int state = 0;
  silent->getState(&state);
  EXPECT_FALSE(state & snd::EVENTSTATE_PLAYING);
  silent->release();
}

TEST_F(EventPlaybackTest, EventsOutliveAnUnloadAndTheSystemAsDeadHandles) {
  snd::Event* e = startAt("audio/sfx/tests/loop2d", {});
  ASSERT_EQ(events->unload(), snd::OK);
  EXPECT_LT(loudness(listen(0.1)), SILENT);
  // Unloading silences and invalidates existing events; the dead handle still has to be released,
  // and its release succeeds.
  EXPECT_EQ(e->start(), snd::ERR_INVALID_HANDLE);
  ASSERT_TRUE(load(PROJECT));
  snd::Event* second = startAt("audio/sfx/tests/loop2d", {});
  events->release();
  // Nothing uses the released system handle after this.
  events = nullptr;
  EXPECT_EQ(second->start(), snd::ERR_INVALID_HANDLE);
  EXPECT_EQ(second->setVolume(1.0f), snd::ERR_INVALID_HANDLE);
  EXPECT_EQ(e->release(), snd::OK);
  EXPECT_EQ(second->release(), snd::OK);
}

TEST_F(EventPlaybackTest, ChannelsRunOutWithAResultAndComeBack) {
  std::vector<snd::Event*> playing;
  snd::Result last = snd::OK;
  for (int i = 0; i < 100 && last == snd::OK; ++i) {
    snd::Event* e = event("audio/sfx/tests/loop2d");
    last = e->start();
    playing.push_back(e);
  }
  // At least 64 events play before a start is refused with ERR_EVENT_FAILED rather than failing
  // silently.
  EXPECT_EQ(last, snd::ERR_EVENT_FAILED);
  EXPECT_GE(playing.size(), 64u);
  // Stopping the first event gives back its source so the refused last one can start.
  playing.front()->stop(true);
  EXPECT_EQ(playing.back()->start(), snd::OK);
  for (snd::Event* e : playing)
    e->release();
}

TEST_F(EventPlaybackTest, GroupsLoadTheirSoundsAtOnceOrAFewPerUpdate) {
  snd::EventGroup* tests = nullptr;
  ASSERT_EQ(events->getGroup("audio/sfx/tests", &tests), snd::OK);
  snd::Event* info = nullptr;
  ASSERT_EQ(events->getEvent("audio/sfx/tests/loop2d", snd::EVENT_INFO_ONLY, &info), snd::OK);
  unsigned int state = 0;
  info->getState(&state);
  EXPECT_FALSE(state & snd::EVENTSTATE_READY);
  // Without waiting, loading is queued and the event reports LOADING until an update, here inside
  // listen, reads the sounds.
  ASSERT_EQ(tests->loadEventData(false), snd::OK);
  info->getState(&state);
  EXPECT_TRUE(state & snd::EVENTSTATE_LOADING);
  listen(0.1);
  info->getState(&state);
  EXPECT_TRUE(state & snd::EVENTSTATE_READY);
  EXPECT_FALSE(state & snd::EVENTSTATE_LOADING);
  ASSERT_EQ(tests->freeEventData(true), snd::OK);
  info->getState(&state);
  EXPECT_FALSE(state & snd::EVENTSTATE_READY);
  // Waiting loads at once, so READY holds with no update in between.
  ASSERT_EQ(tests->loadEventData(true), snd::OK);
  info->getState(&state);
  EXPECT_TRUE(state & snd::EVENTSTATE_READY);
}

} // namespace
