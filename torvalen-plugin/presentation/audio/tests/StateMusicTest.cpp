/*
 * Runs VantelStateMusic against the sound system of SoundManagerFixture and checks two things
 * after each set of global states: which cue plays, and what value the startInLoop music parameter
 * holds. StateMusicTest loads a small inline project in which every cue exists, so the tests can
 * compare cue names directly. GameMusicTest loads the game's own project from the build data
 * folder and only listens for sound and silence. Both fixtures create a global VantelStateMachine
 * before the VantelStateMusic under test, and TearDown destroys the two in the reverse order.
 */
#include "SoundManagerFixture.h"

#include "framework/VantelStateMachine.h"
#include "presentation/audio/VantelStateMusic.h"
#include "sound/MusicSystem.h"

namespace {

using S = VantelStates;

// Cue names must match the names VantelStateMusic asks for. Only the main menu cue has an intro,
// and the intro is skipped while the startInLoop parameter is set.
const char* const PROJECT = R"(
<project name="audio">
  <music>
    <parameter name="startInLoop"/>
    <cue name="TR_Intro"><loop file="loop.wav"/></cue>
    <cue name="TR_Mainmenu" intro="intro.wav" skipintro="startInLoop"><loop file="loop.wav"/></cue>
    <cue name="TR_LoadingScreen"><loop file="loop.wav"/></cue>
    <cue name="TR_GameOver"><loop file="loop.wav"/></cue>
    <cue name="TR_GameOver_Dead"><loop file="loop.wav"/></cue>
    <cue name="TR_Elevator"><loop file="loop.wav"/></cue>
    <cue name="TR_Castle"><loop file="loop.wav"/></cue>
  </music>
</project>)";

class StateMusicTest : public SoundManagerFixture {
protected:
  void SetUp() override {
    SoundManagerFixture::SetUp();
    // ASSERT ends SetUp here if the project fails to load, so no test body runs without its cues.
    ASSERT_TRUE(loadProject(PROJECT));
    VantelStateMachine::sGlobalManager = new VantelStateMachine();
    music = std::make_unique<VantelStateMusic>();
  }
  void TearDown() override {
    // The music object goes first, before the state machine and the fixture's sound manager that
    // were set up before it.
    music.reset();
    delete VantelStateMachine::sGlobalManager;
    VantelStateMachine::sGlobalManager = nullptr;
    SoundManagerFixture::TearDown();
  }

  void enter(const VantelGlobalStates& states) { music->onGlobalStatesChanged(states); }
  // The cue that plays, as the music system has it ("" for silence).
  std::string playing() {
    snd::CueInfo info;
    return manager->getMusicSystem()->getCurrentCue(&info) == snd::OK ? info.name : "";
  }
  // Starts at -1 so that a failed parameter read returns a value no step expects; the steps only
  // use 0 and 1.
  float startInLoop() {
    float v = -1;
    manager->getMusicSystem()->getParameterValue(
        manager->getMusicParameterId(TorvalenFMODMusicParameters::startInLoop), &v);
    return v;
  }

  std::unique_ptr<VantelStateMusic> music;
};

TEST_F(StateMusicTest, TheMusicFollowsTheGlobalStates) {
  struct Step {
    VantelGlobalStates states;
    const char* cue;   // what plays afterwards ("" silence)
    float startInLoop; // the parameter afterwards
  };
  // In this order: each step starts from the one before.
  const Step steps[] = {
      {{S::Intro}, "TR_Intro", 0},
      {{S::Mainmenu}, "TR_Mainmenu", 1},                  // the menu goes straight into its loop next time
      {{S::GameModeMenu}, "TR_Mainmenu", 1},              // the same local state: nothing new
      {{S::Mainmenu, S::EndSlideshow}, "TR_GameOver", 1}, // the most specific slot wins
      {{S::InGame, S::Loading}, "TR_LoadingScreen", 0},
      {{S::InGame}, "TR_Intro", 0},                // the level cue until a script sets one
      {{S::InGame, S::PressStart}, "TR_Intro", 0}, // keep whatever plays
      {{S::InGame, S::MenuVisible}, "TR_Elevator", 1},
      {{S::InGame}, "TR_Intro", 1}, // closing the menu restarts the level cue
      {{S::InGame, S::OptionsMenu}, "TR_Elevator", 1},
      {{S::InGame, S::PlayerDead}, "TR_GameOver_Dead", 1},
      {{S::InGame, S::DeathCamPlaying}, "TR_GameOver_Dead", 1},
      {{S::InGame, S::LevelComplete}, "TR_GameOver", 1},
      {{S::Cutscene}, "", 0}, // cut-scenes stop the music
      {{S::ShopKeeperLevel}, "TR_Intro", 0},
      {{static_cast<S::Enum>(17)}, "TR_GameOver", 0},
      {{S::IntroCutscene}, "", 0},
      {{S::Mainmenu}, "TR_Mainmenu", 1},
      {{S::Multiplayer}, "TR_Mainmenu", 1}, // no slot: keep whatever plays
  };
  // The step index in each failure message names the row of the table that failed.
  int n = 0;
  for (const Step& step : steps) {
    enter(step.states);
    EXPECT_EQ(playing(), step.cue) << "step " << n;
    EXPECT_EQ(startInLoop(), step.startInLoop) << "step " << n;
    ++n;
  }
}

TEST_F(StateMusicTest, TheMainMenuCueStartsWithItsIntroBeforeSwitchingToLoops) {
  enter({S::Mainmenu});
  // Measuring starts 0.05 s in, after the cue has started.
  listen(0.05);
  // Both tolerances are 2% of the expected frequency: 6 of 300 Hz for the intro and 12 of 600 Hz
  // for the loop.
  EXPECT_NEAR(frequency(listen(0.2)), 300.0, 6.0) << "startInLoop was 0 when the cue started";
  // Passing through the in-game menu sets startInLoop to 1 (as the first test shows), so the next
  // entry into the main menu skips the intro.
  enter({S::InGame, S::MenuVisible});
  enter({S::Mainmenu});
  // 0.6 s lets the previous cue fade before the loop is measured.
  listen(0.6);
  EXPECT_NEAR(frequency(listen(0.2)), 600.0, 12.0) << "from the in-game menu it goes straight to the loop";
}

TEST_F(StateMusicTest, TheLevelScriptChoosesTheLevelCue) {
  music->setCurrentLevelMusic("Castle");
  EXPECT_EQ(playing(), "") << "outside the level music state it is only stored";
  enter({S::InGame});
  EXPECT_EQ(playing(), "TR_Castle");
  music->setCurrentLevelMusic("Intro");
  EXPECT_EQ(playing(), "TR_Intro") << "in the level music state it starts at once";
  // An empty level cue stops the music and also clears the sound manager's current cue name.
  music->setCurrentLevelMusic("");
  EXPECT_EQ(playing(), "");
  EXPECT_STREQ(manager->getCurrentCueName(), "");
  enter({S::InGame, S::MenuVisible});
  enter({S::InGame});
  EXPECT_EQ(playing(), "") << "an empty level cue plays nothing in-game";
}

} // namespace

namespace {

// The game's own project from the build's data folder.
class GameMusicTest : public SoundManagerFixture {
protected:
  void SetUp() override {
    SoundManagerFixture::SetUp();
    Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR);
    manager->loadFMODProject("audio/audio.fev");
    ASSERT_NE(manager->getProject(), nullptr);
    VantelStateMachine::sGlobalManager = new VantelStateMachine();
    music = std::make_unique<VantelStateMusic>();
  }
  void TearDown() override {
    music.reset();
    delete VantelStateMachine::sGlobalManager;
    VantelStateMachine::sGlobalManager = nullptr;
    SoundManagerFixture::TearDown();
  }
  std::unique_ptr<VantelStateMusic> music;
};

TEST_F(GameMusicTest, EveryMusicStateOfTheGameIsHeard) {
  // gtest streams the message only when the check fails, so front() is read only when the list
  // holds at least one warning.
  EXPECT_TRUE(capture.warnings.empty()) << capture.warnings.front();
  for (const VantelGlobalStates& states :
       {VantelGlobalStates{S::Intro}, VantelGlobalStates{S::Mainmenu},
        VantelGlobalStates{S::InGame, S::Loading}, VantelGlobalStates{S::InGame},
        VantelGlobalStates{S::InGame, S::MenuVisible}, VantelGlobalStates{S::InGame, S::PlayerDead},
        VantelGlobalStates{S::InGame, S::LevelComplete}}) {
    music->onGlobalStatesChanged(states);
    listen(0.6); // the previous cue fades out
    // The local state in the failure message names the state whose cue stayed silent.
    EXPECT_GT(loudness(listen(0.5)), 0.01) << "local state " << music->getCurrentLocalState();
  }
  music->onGlobalStatesChanged({S::Cutscene});
  listen(0.6);
  EXPECT_LT(loudness(listen(0.3)), SILENT);
}

} // namespace
