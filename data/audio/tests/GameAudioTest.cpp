// The built event project: every event and cue the game asks for exists,
// and every sound in it plays.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "engine/testing/VMessageCapture.h"
#include "sound/Event.h"
#include "sound/EventGroup.h"
#include "sound/EventParameter.h"
#include "sound/EventProject.h"
#include "sound/EventSystem.h"
#include "sound/MusicPrompt.h"
#include "sound/MusicSystem.h"
#include "sound/System.h"
#include "sound/testing/SoundTestKit.h"

namespace {

// Each test gets a fresh event system that renders into memory and has the built project and its
// music system loaded; every later test reads `events`, `system` and `music` as set here.
class GameAudioTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The output choice is set before the event system and its system object are created, and the
    // tests later read the sound back through getRenderedOutput instead of a device.
    snd::System::setOutputChoice(snd::OutputChoice::Memory);
    ASSERT_EQ(snd::createEventSystem(&events), snd::OK);
    events->getSystemObject(&system);
    ASSERT_EQ(events->init(256, 0), snd::OK);
    system->setRenderedOutputLimit(48000);
    // Any failed ASSERT here leaves the fixture half set up and returns early, so gtest skips the
    // test body.
    ASSERT_EQ(events->load((std::string(TORVALEN_BUILD_DATA_DIR) + "/audio/audio.fev").c_str(), nullptr),
              snd::OK);
    ASSERT_EQ(events->getMusicSystem(&music), snd::OK);
  }
  void TearDown() override {
    // `events` stays null when createEventSystem failed in SetUp, so release is called only on an
    // event system that exists.
    if (events)
      events->release();
  }

  // Collects the warnings raised while the fixture lives; two tests require it to stay empty after
  // loading and playing sound.
  VMessageCapture capture;
  snd::EventSystem* events = nullptr;
  snd::System* system = nullptr;
  snd::MusicSystem* music = nullptr;
};

// Every event path the game's code names.
const char* const GAME_EVENTS[] = {
    "audio/SFX/menu/menu_select",
    "audio/SFX/menu/menu_switch",
    "audio/sfx/menu/menu_high_damage",
    "audio/sfx/menu/menu_low_torvalen",
    "audio/sfx/menu/menu_options_soundvolume",
    "audio/sfx/characters/derizu/rant",
    "audio/sfx/characters/derizu/shout_happy",
    "audio/sfx/characters/vever/vever_talk",
    "audio/sfx/collectables/checkpoint",
    "audio/sfx/explosions/explosion_small",
    "audio/sfx/impacts/bullets/railgun_hit_enemy",
    "audio/SFX/levelcompletescreen/highscore_star",
    "audio/SFX/levelcompletescreen/highscorecounter",
    "audio/sfx/levelcompletescreen/levelcomplete",
    "audio/SFX/shop/shop_buy",
    "audio/SFX/shop/shop_categoryturn",
    "audio/SFX/shop/shop_close",
    "audio/SFX/shop/shop_equip",
    "audio/SFX/shop/shop_open",
    "audio/SFX/shop/shop_sell",
    "audio/SFX/shop/shop_switch",
};

// Every cue the game starts by name, and the level cues scripts choose from.
const char* const GAME_CUES[] = {"Intro",    "Mainmenu",    "LoadingScreen",  "GameOver_Dead",
                                 "GameOver", "Elevator",    "Cutscene_Outro", "Riverbed",
                                 "Castle",   "Underground", "Boss",           "Shop"};

// EVENT_INFO_ONLY asks only for the event's description, so this test checks that each path
// resolves without starting any sound; a failing path is named in the message.
TEST_F(GameAudioTest, EveryEventTheGameNamesExists) {
  for (const char* path : GAME_EVENTS) {
    snd::Event* e = nullptr;
    EXPECT_EQ(events->getEvent(path, snd::EVENT_INFO_ONLY, &e), snd::OK) << path;
  }
  // Groups the project loader preloads.
  snd::EventGroup* group = nullptr;
  EXPECT_EQ(events->getGroup("audio/sfx/cutscenes/splashscreen", &group), snd::OK);
  EXPECT_EQ(events->getGroup("audio/sfx/menu", &group), snd::OK);
  snd::EventCategory* sfx = nullptr;
  EXPECT_EQ(events->getCategory("sfx", &sfx), snd::OK);
}

TEST_F(GameAudioTest, TheEngineSoundHasSpeedAndLoad) {
  snd::Event* engine = nullptr;
  ASSERT_EQ(events->getEvent("audio/sfx/vehicles/buggy_engine", snd::EVENT_INFO_ONLY, &engine), snd::OK);
  // Both parameters must exist on the buggy engine event; a missing one is reported by name.
  for (const char* name : {"speed", "load"}) {
    snd::EventParameter* p = nullptr;
    EXPECT_EQ(engine->getParameter(name, &p), snd::OK) << name;
  }
}

// The music system lists its cues by index, so every name is gathered first and each cue the game
// uses is looked up with its "TR_" prefix, e.g. "Intro" as "TR_Intro".
TEST_F(GameAudioTest, EveryCueAndMusicParameterExists) {
  int count = 0;
  music->getNumCues(&count);
  std::vector<std::string> cues;
  for (int i = 0; i < count; ++i) {
    snd::CueInfo info;
    music->getCueInfo(i, &info);
    cues.push_back(info.name);
  }
  for (const char* cue : GAME_CUES)
    EXPECT_NE(std::find(cues.begin(), cues.end(), std::string("TR_") + cue), cues.end()) << cue;
  for (const char* parameter : {"boss_defeated", "boss_track", "buggy_slow", "random_music", "startInLoop"}) {
    unsigned int id = 0;
    EXPECT_EQ(music->getParameterId(parameter, &id), snd::OK) << parameter;
  }
  // Loads every music resource; the warnings check below covers the whole load, not just this
  // call's return code.
  EXPECT_EQ(music->loadSoundData(snd::MUSIC_RESOURCE_ALL, true), snd::OK);
  EXPECT_TRUE(capture.warnings.empty()) << capture.warnings.front();
}

// Walks every group of the first project depth first: `pending` is a stack seeded with the top
// groups, and each popped group pushes its children before its own events are played one after
// another.
TEST_F(GameAudioTest, EverySoundPlaysAndIsHeard) {
  snd::EventProject* project = nullptr;
  ASSERT_EQ(events->getProjectByIndex(0, &project), snd::OK);
  std::vector<snd::EventGroup*> pending;
  int groups = 0;
  project->getNumGroups(&groups);
  for (int i = 0; i < groups; ++i) {
    snd::EventGroup* g = nullptr;
    project->getGroupByIndex(i, &g);
    pending.push_back(g);
  }
  int checked = 0;
  while (!pending.empty()) {
    snd::EventGroup* g = pending.back();
    pending.pop_back();
    int n = 0;
    g->getNumGroups(&n);
    for (int i = 0; i < n; ++i) {
      snd::EventGroup* child = nullptr;
      g->getGroupByIndex(i, &child);
      pending.push_back(child);
    }
    g->getNumEvents(&n);
    for (int i = 0; i < n; ++i) {
      snd::Event* e = nullptr;
      ASSERT_EQ(g->getEventByIndex(i, snd::EVENT_DEFAULT, &e), snd::OK);
      const char* path = nullptr;
      e->getPath(&path);
      // Places the event five units along z from the origin, so 3D events are positioned in front
      // of the listener rather than at its position.
      snd::Vector ahead{0, 0, 5};
      e->set3DAttributes(&ahead, nullptr, nullptr);
      EXPECT_EQ(e->start(), snd::OK) << path;
      // Clearing before the updates makes the RMS measure only what this event rendered in its six
      // updates.
      system->clearRenderedOutput();
      for (int u = 0; u < 6; ++u)
        events->update();
      EXPECT_GT(SoundTestKit::rms(system->getRenderedOutput(), 2, 0), 0.002) << path; // quiet ones: speed 0
      e->release();
      ++checked;
    }
  }
  // Guards against a walk that found far fewer events than the project holds, e.g. an empty or
  // wrongly loaded project.
  EXPECT_GT(checked, 50);
  EXPECT_TRUE(capture.warnings.empty());
}

// Plays every cue by index for 60 updates each and requires its rendered output to exceed an RMS
// of 0.01, a higher bar than for single events.
TEST_F(GameAudioTest, EveryCueIsHeard) {
  int count = 0;
  music->getNumCues(&count);
  for (int i = 0; i < count; ++i) {
    snd::MusicPrompt* prompt = nullptr;
    ASSERT_EQ(music->prepareCue(static_cast<unsigned int>(i), &prompt), snd::OK);
    snd::CueInfo info;
    music->getCueInfo(i, &info);
    // Resets the music system before each prompt begins, so every cue starts from the same state
    // instead of following the previous cue.
    music->reset();
    prompt->begin();
    system->clearRenderedOutput();
    for (int u = 0; u < 60; ++u)
      events->update();
    EXPECT_GT(SoundTestKit::rms(system->getRenderedOutput(), 2, 0), 0.01) << info.name;
    prompt->release();
  }
}

} // namespace
