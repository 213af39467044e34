/*
 * Checks the music system's cues by the tone each segment plays: 300 Hz intro, 600 Hz level loop,
 * 900 Hz boss loop, 450 Hz menu loop. SetUp writes those files, loads the project and fetches the
 * music system; cueId, prompt and set look up cues and parameters by name, and heard skips 0.05 s
 * of settling before measuring the frequency. Each test prepares prompts, begins and ends cues,
 * and releases every prompt it made.
 */
#include "SoundFixture.h"

namespace {

// A cue of a 300 Hz intro and two loops: 900 Hz while "boss_track" is
// raised, else 600 Hz; a second cue of 450 Hz.
const char* const PROJECT = R"(
<project name="audio">
  <music volume="1">
    <parameter name="startInLoop"/>
    <parameter name="boss_track"/>
    <parameter name="random_music" min="0" max="100"/>
    <cue name="TR_Level" intro="music/intro.wav" skipintro="startInLoop">
      <loop file="music/boss.wav" parameter="boss_track" min="0.5" max="1"/>
      <loop file="music/level.wav"/>
    </cue>
    <cue name="TR_Menu"><loop file="music/menu.wav"/></cue>
    <cue name="TR_Broken"><loop file="music/none.wav"/></cue>
  </music>
</project>)";

class MusicTest : public SoundFixture {
protected:
  void SetUp() override {
    SoundFixture::SetUp();
    tone("music/intro.wav", 300.0, 0.5, 2);
    tone("music/level.wav", 600.0, 0.5, 2);
    tone("music/boss.wav", 900.0, 0.5, 1);
    tone("music/menu.wav", 450.0, 0.5, 2);
    ASSERT_TRUE(load(PROJECT));
    ASSERT_EQ(events->getMusicSystem(&music), snd::OK);
  }

  // A linear search over the cue list; a missing name fails the test and returns 0.
  unsigned int cueId(const char* name) {
    int count = 0;
    music->getNumCues(&count);
    for (int i = 0; i < count; ++i) {
      snd::CueInfo info;
      music->getCueInfo(i, &info);
      if (std::string(info.name) == name)
        return info.id;
    }
    ADD_FAILURE() << name;
    return 0;
  }

  // EXPECT rather than ASSERT because gtest's ASSERT needs a void function.
  snd::MusicPrompt* prompt(const char* name) {
    snd::MusicPrompt* p = nullptr;
    EXPECT_EQ(music->prepareCue(cueId(name), &p), snd::OK);
    return p;
  }

  void set(const char* parameter, float value) {
    unsigned int id = 0;
    ASSERT_EQ(music->getParameterId(parameter, &id), snd::OK);
    ASSERT_EQ(music->setParameterValue(id, value), snd::OK);
  }

  // The tone heard over the next `seconds` (after a short settling time).
  double heard(double seconds) {
    listen(0.05);
    return frequency(listen(seconds));
  }

  snd::MusicSystem* music = nullptr;
};

TEST_F(MusicTest, ACuePlaysItsIntroThenLoopsItsLoop) {
  snd::MusicPrompt* level = prompt("TR_Level");
  ASSERT_EQ(level->begin(), snd::OK);
  EXPECT_NEAR(heard(0.3), 300.0, 6.0);
  // 0.05 + 0.3 + 0.2 s passes the 0.5 s intro; each later pass of 0.45 s spans most of a 0.5 s
  // loop.
  listen(0.2);
  for (int pass = 0; pass < 3; ++pass)
    EXPECT_NEAR(heard(0.4), 600.0, 12.0) << "pass " << pass;
  bool active = false;
  level->isActive(&active);
  EXPECT_TRUE(active);
  level->release();
}

TEST_F(MusicTest, ParametersChooseTheSegments) {
  struct Case {
    const char* name;
    float startInLoop;
    float bossTrack;
    double first; // what the cue starts with
  };
  for (const Case& c : {Case{"intro", 0, 0, 300.0}, Case{"straight into the loop", 1, 0, 600.0},
                        Case{"straight into the boss loop", 1, 1, 900.0}}) {
    // reset between cases so one case's cue and parameters cannot carry into the next.
    ASSERT_EQ(music->reset(), snd::OK);
    set("startInLoop", c.startInLoop);
    set("boss_track", c.bossTrack);
    snd::MusicPrompt* level = prompt("TR_Level");
    level->begin();
    EXPECT_NEAR(heard(0.3), c.first, c.first * 0.02) << c.name;
    level->release();
  }
}

TEST_F(MusicTest, TheLoopSwitchesAtTheNextSegmentBoundary) {
  set("startInLoop", 1);
  snd::MusicPrompt* level = prompt("TR_Level");
  level->begin();
  EXPECT_NEAR(heard(0.2), 600.0, 12.0);
  set("boss_track", 1);
  // Streaming reads up to 0.8 s ahead: the segment after the ones already
  // read is the boss loop.
  listen(1.4);
  EXPECT_NEAR(heard(0.3), 900.0, 18.0);
  level->release();
}

TEST_F(MusicTest, EndingFadesOutAndAnotherCueTakesOver) {
  set("startInLoop", 1);
  snd::MusicPrompt* level = prompt("TR_Level");
  snd::MusicPrompt* menu = prompt("TR_Menu");
  level->begin();
  double playing = loudness(listen(0.2));
  EXPECT_GT(playing, 0.05);
  ASSERT_EQ(level->end(), snd::OK);
  bool active = true;
  level->isActive(&active);
  // end makes the prompt inactive at once while the sound still fades: quieter after 0.25 s and
  // silent after 0.55 s.
  EXPECT_FALSE(active);
  EXPECT_LT(loudness(listen(0.25)), playing);
  listen(0.3); // the fade ends
  EXPECT_LT(loudness(listen(0.3)), SILENT);

  level->begin();
  listen(0.2);
  menu->begin(); // the level cue fades under the menu cue
  listen(0.6);
  // After 0.6 s the level cue has faded out under the menu cue, so only 450 Hz is heard.
  EXPECT_NEAR(heard(0.3), 450.0, 9.0);
  snd::CueInfo current;
  ASSERT_EQ(music->getCurrentCue(&current), snd::OK);
  EXPECT_STREQ(current.name, "TR_Menu");
  level->release();
  menu->release();
}

TEST_F(MusicTest, VolumeAndResetApplyAtOnce) {
  snd::MusicPrompt* menu = prompt("TR_Menu");
  menu->begin();
  double full = loudness(listen(0.2));
  ASSERT_EQ(music->setVolume(0.5f), snd::OK);
  listen(0.05);
  EXPECT_NEAR(loudness(listen(0.2)) / full, 0.5, 0.03);
  set("startInLoop", 1);
  ASSERT_EQ(music->reset(), snd::OK);
  // reset silences at once, puts parameters back to their initial values and leaves no current
  // cue.
  EXPECT_LT(loudness(listen(0.1)), SILENT);
  unsigned int id = 0;
  music->getParameterId("startInLoop", &id);
  // Starts at 1 so reading back 0 shows reset wrote the initial value.
  float value = 1.0f;
  music->getParameterValue(id, &value);
  EXPECT_EQ(value, 0.0f) << "reset restores the initial values";
  snd::CueInfo current;
  EXPECT_EQ(music->getCurrentCue(&current), snd::ERR_MUSIC_NOT_FOUND);
  menu->release();
}

TEST_F(MusicTest, UnknownNamesAndBrokenFilesAreQuiet) {
  unsigned int id = 0;
  EXPECT_EQ(music->getParameterId("boss_defeated", &id), snd::ERR_MUSIC_NOT_FOUND);
  EXPECT_EQ(music->setParameterValue(999, 1.0f), snd::ERR_MUSIC_NOT_FOUND);
  snd::MusicPrompt* p = nullptr;
  // 17 is not one of the project's cue ids.
  EXPECT_EQ(music->prepareCue(17, &p), snd::ERR_MUSIC_NOT_FOUND);
  EXPECT_TRUE(capture.warnings.empty());

  // Loading all music data reads every file and warns once for the missing one; beginning that cue
  // later plays nothing and adds no warning.
  EXPECT_EQ(music->loadSoundData(snd::MUSIC_RESOURCE_ALL, true), snd::OK);
  EXPECT_EQ(capture.warnings.size(), 1u) << "music/none.wav";
  snd::MusicPrompt* broken = prompt("TR_Broken");
  EXPECT_EQ(broken->begin(), snd::OK);
  EXPECT_LT(loudness(listen(0.2)), SILENT);
  EXPECT_EQ(capture.warnings.size(), 1u);
  broken->release();
}

TEST_F(MusicTest, PromptsOfAnUnloadedProjectAreDead) {
  snd::MusicPrompt* menu = prompt("TR_Menu");
  menu->begin();
  ASSERT_EQ(events->unload(), snd::OK);
  EXPECT_LT(loudness(listen(0.1)), SILENT);
  EXPECT_EQ(menu->begin(), snd::ERR_INVALID_HANDLE);
  int count = -1;
  // The music system stays usable after an unload but lists no cues.
  music->getNumCues(&count);
  EXPECT_EQ(count, 0);
  ASSERT_TRUE(load(PROJECT));
  // The reloaded project has new cues, so the old prompt stays dead but still has to be released.
  EXPECT_EQ(menu->begin(), snd::ERR_INVALID_HANDLE) << "a new load makes new cues";
  menu->release();
}

} // namespace
