// The game manager inside the real game plug-in (loaded by name, engine not
// started): how it starts the game, and its answer to a completed level.
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/file/VisFile_cl.h"
#include "framework/DebugManager.h"
#include "framework/VantelEvents.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "shell/DemoGameManager.h"
#include "shell/GameSettings.h"
#include "shell/ShellGlobals.h"

namespace {

using S = VantelStates;
using Choice = StartDecision::Choice;

class GameManager : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("TorvalenEnginePlugin")); }
  static void TearDownTestSuite() { VisPluginManager_cl::UnloadAllEnginePlugins(); }

  void SetUp() override {
    Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR, false);
    gSettingsFile = new SettingsFile("unused.cfg");
    VantelStateMachine::GlobalManager().resetStates({});
    deliverStates();
    DebugManager::JustGimmeTheMoneyFactor = 0.0f;
  }
  void TearDown() override {
    Vision::File.RemoveDataDirectory(TORVALEN_BUILD_DATA_DIR);
    deleteSettingsFile();
    gCommandLine = "";
  }
  // The state machine tells the holders on the main game tick.
  static void deliverStates() { Vantel::fireWithoutData(Vantel::VantelCallback3); }
  static const VantelGlobalStates& current() {
    return VantelStateMachine::GlobalManager().getCurrentStates();
  }

  WarningCollector warnings;
};

struct StartCase {
  const char* name;
  const char* start;
  const char* commandLine;
  Choice choice;
  VantelGlobalStates states;
  int localState;
};

void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name;
}

class GameManagerStart : public GameManager, public ::testing::WithParamInterface<StartCase> {};

TEST_P(GameManagerStart, SetsTheStatesOfTheStartAndFollowsThem) {
  const StartCase& c = GetParam();
  if (*c.start)
    gSettingsFile->writeString("start", c.start);
  gCommandLine = c.commandLine;
  DemoGameManager manager;
  EXPECT_EQ(manager.getStartChoice(), c.choice);
  EXPECT_TRUE(current() == c.states);
  EXPECT_EQ(manager.getLocalState(), DemoGameManager::LocalNone);
  deliverStates();
  EXPECT_EQ(manager.getLocalState(), c.localState);
  EXPECT_EQ(DebugManager::JustGimmeTheMoneyFactor, c.choice == Choice::Shop ? 0.7f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, GameManagerStart,
    ::testing::Values(
        StartCase{"intro", "", "", Choice::Intro, {S::Intro}, DemoGameManager::LocalIntro},
        StartCase{"menu", "menu", "", Choice::Menu, {S::Mainmenu}, DemoGameManager::LocalMainMenu},
        StartCase{"level",
                  "level",
                  "",
                  Choice::Level,
                  {S::InGame, S::SinglePlayer, S::Loading, S::Storymode},
                  DemoGameManager::LocalInGame},
        StartCase{"shop",
                  "shop",
                  "",
                  Choice::Shop,
                  {S::ShopKeeperLevel, S::ChillOutArea, S::Multiplayer, S::LocalMultiplayer, S::Storymode},
                  DemoGameManager::LocalShopKeeperLevel},
        StartCase{"cutscene",
                  "cutscene",
                  "",
                  Choice::Cutscene,
                  {S::Cutscene, S::SinglePlayer, S::Loading, S::CutsceneBeforeLevel, S::Storymode},
                  DemoGameManager::LocalCutscene},
        StartCase{"unknown_value", "editor", "", Choice::Intro, {S::Intro}, DemoGameManager::LocalIntro},
        StartCase{"menu_wins_over_invitation",
                  "menu",
                  "+connect_lobby 109775241",
                  Choice::Menu,
                  {S::Mainmenu},
                  DemoGameManager::LocalMainMenu}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManager, InvitationThatCannotBeFollowedStartsTheIntroWithAWarning) {
  gCommandLine = "+connect_lobby 109775241";
  DemoGameManager manager;
  EXPECT_EQ(manager.getStartChoice(), Choice::ConnectLobby);
  EXPECT_TRUE(current() == VantelGlobalStates{S::Intro});
  // The engine is not started here, so the sound manager also reports that
  // it could not load the sound project.
  int invitation = 0;
  for (const std::string& w : warnings.warnings)
    invitation += w.find("invitation") != std::string::npos;
  EXPECT_EQ(invitation, 1);
}

TEST_F(GameManager, LocalStateFollowsTheBestMatchingStates) {
  DemoGameManager manager;
  struct Case {
    VantelGlobalStates states;
    int local;
  };
  for (const Case& c : {Case{{S::InGame, S::PlayerDead}, DemoGameManager::LocalPlayerDead},
                        Case{{S::InGame}, DemoGameManager::LocalInGame},
                        Case{{S::IntroCutscene}, DemoGameManager::LocalCutscene},
                        Case{{S::NetworkLobbyLAN}, DemoGameManager::LocalNetworkLobbyLAN},
                        Case{{S::NetworkLobbyInternet}, DemoGameManager::LocalNetworkLobbyInternet},
                        Case{{S::Credits}, DemoGameManager::LocalNone}}) {
    VantelStateMachine::GlobalManager().resetStates(c.states);
    deliverStates();
    EXPECT_EQ(manager.getLocalState(), c.local);
  }
}

TEST_F(GameManager, CompletedLevelLeavesTheLevelUnlessTheScriptRaisedTheOutro) {
  DemoGameManager manager;
  const VantelGlobalStates inLevel{S::InGame, S::BossFight, S::LevelComplete, S::Storymode};
  for (int outro : {1, 0}) {
    VantelStateMachine::GlobalManager().resetStates(inLevel);
    VantelLevelCompleteCallbackDataObject data(&Vantel::VantelLevelCompleteCallback);
    data.isOutro = outro;
    Vantel::VantelLevelCompleteCallback.TriggerCallbacks(&data);
    EXPECT_TRUE(current() == (outro ? inLevel : VantelGlobalStates{S::Storymode})) << "outro " << outro;
  }
}

TEST_F(GameManager, HandlesLevelCompletionAfterTheDefaultListeners) {
  DemoGameManager manager;
  EXPECT_EQ(manager.GetCallbackSortingKey(&Vantel::VantelLevelCompleteCallback), 10);
  EXPECT_EQ(manager.GetCallbackSortingKey(&Vantel::VantelCallback2), 0);
}

TEST_F(GameManager, LanguageCodeOfTheSettingsIsApplied) {
  // Without the game database no code is known: English, as for an unknown code.
  gSettingsFile->writeString("language", "xx");
  DemoGameManager manager;
  EXPECT_EQ(VantelStringLocalizationManager::GlobalManager().getCurrentLanguage(), VantelLanguages::English);
}

} // namespace
