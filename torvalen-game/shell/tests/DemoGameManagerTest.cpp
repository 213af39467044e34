// The game manager inside the real game plug-in (loaded by name, engine not
// started): how it starts the game, and its answer to a completed level.
#include <gtest/gtest.h>

#include <memory>

#include "ShellTestSupport.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/file/VisFile_cl.h"
#include "framework/DebugManager.h"
#include "framework/VantelEvents.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "presentation/camera/VantelCameraManager.h"
#include "screens/MultiplayerLobbyPlatformAdapter.h"
#include "screens/TorvalenPlayerProfileManager.h"
#include "shell/DemoGameManager.h"
#include "shell/GameSettings.h"
#include "shell/ShellGlobals.h"
#include "vehicles/InputActions.h"
#include "vehicles/PlayerInputState.h"
#include "vehicles/VantelInputManager.h"

namespace {

using S = VantelStates;
using Choice = StartDecision::Choice;

// Loads the game plug-in once per suite. Each test then gets the build data directory, a fresh
// settings file, an empty state set already delivered, and a money factor of 0. TearDown also
// clears gCommandLine, so the next test's start decision does not see an old invitation.
class GameManager : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("TorvalenEnginePlugin")); }
  static void TearDownTestSuite() { VisPluginManager_cl::UnloadAllEnginePlugins(); }

  void SetUp() override {
    Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR, false);
    gSettingsFile = new SettingsFile("unused.cfg");
    // The states are reset and then delivered, so the holders of the states also drop whatever an
    // earlier test left behind.
    VantelStateMachine::GlobalManager().resetStates({});
    deliverStates();
    // Reset because a shop start sets the factor, which the start test checks against 0.7.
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

  // Gathers the warnings issued during a test; the invitation test counts them by their text.
  WarningCollector warnings;
};

// start is the value written to the "start" key, where empty means the key is left out. The last
// three fields are the expected choice, the states the constructor sets, and the local state once
// they are delivered.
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
  // The constructor sets the start's states at once, but the manager's local state moves only when
  // the states are delivered, as the next three checks show.
  EXPECT_TRUE(current() == c.states);
  EXPECT_EQ(manager.getLocalState(), DemoGameManager::LocalNone);
  deliverStates();
  EXPECT_EQ(manager.getLocalState(), c.localState);
  // Only the shop start sets the factor: 0.7 there, 0 for every other start.
  EXPECT_EQ(DebugManager::JustGimmeTheMoneyFactor, c.choice == Choice::Shop ? 0.7f : 0.0f);
}

// An unknown start value such as "editor" falls back to the intro. An explicit menu start beats a
// lobby invitation on the command line.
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
                  {S::SinglePlayer, S::Storymode, S::PressStart, S::Loading, S::IntroCutscene},
                  DemoGameManager::LocalCutscene},
        StartCase{"coop",
                  "coop",
                  "",
                  Choice::Coop,
                  {S::InGame, S::Multiplayer, S::LocalMultiplayer, S::Loading, S::Storymode},
                  DemoGameManager::LocalInGame},
        StartCase{"unknown_value", "editor", "", Choice::Intro, {S::Intro}, DemoGameManager::LocalIntro},
        StartCase{"menu_wins_over_invitation",
                  "menu",
                  "+connect_lobby 109775241",
                  Choice::Menu,
                  {S::Mainmenu},
                  DemoGameManager::LocalMainMenu}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a running engine the invitation is recognised as the choice, but it cannot be followed.
// The states fall back to the intro, and exactly one warning names the invitation.
TEST_F(GameManager, InvitationThatCannotBeFollowedStartsTheIntroWithAWarning) {
  gCommandLine = "+connect_lobby 109775241";
  DemoGameManager manager;
  EXPECT_EQ(manager.getStartChoice(), Choice::ConnectLobby);
  EXPECT_TRUE(current() == VantelGlobalStates{S::Intro});
  // The engine is not started here, so the sound manager also reports that
  // it could not load the sound project.
  int invitation = 0;
  // Only the warnings that mention the invitation are counted, because the total also holds the
  // sound manager's.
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
  // The InGame plus PlayerDead row expects LocalPlayerDead rather than LocalInGame, so the more
  // specific match wins. Credits has no local state of its own and gives LocalNone.
  for (const Case& c : {Case{{S::InGame, S::PlayerDead}, DemoGameManager::LocalPlayerDead},
                        Case{{S::InGame}, DemoGameManager::LocalInGame},
                        Case{{S::IntroCutscene}, DemoGameManager::LocalCutscene},
                        Case{{S::NetworkLobbyLAN}, DemoGameManager::LocalNetworkLobbyLAN},
                        Case{{S::NetworkLobbyInternet}, DemoGameManager::LocalNetworkLobbyInternet},
                        Case{{S::Credits}, DemoGameManager::LocalNone}}) {
    // Each row replaces the whole state set, so no state from the row before is still set.
    VantelStateMachine::GlobalManager().resetStates(c.states);
    deliverStates();
    EXPECT_EQ(manager.getLocalState(), c.local);
  }
}

// The intro splash goes on to the main menu with accept, back or the further
// menu key (input 22) of the any-player block; the pause key (input 19) is
// not one of them.
TEST_F(GameManager, TheIntroSplashTakesAcceptBackAndTheFurtherMenuKey) {
  // An input manager is made only if none exists, and the global pointer is cleared again after
  // the loop so that it does not outlive ownInput.
  std::unique_ptr<VantelInputManager> ownInput;
  if (!VantelInputManager::sGlobalManager) {
    ownInput = std::make_unique<VantelInputManager>();
    VantelInputManager::sGlobalManager = ownInput.get();
  }
  DemoGameManager manager;
  struct Case {
    const char* key;
    InputActions::Enum input;
    bool toMainMenu;
  };
  const Case cases[] = {
      {"accept", InputActions::AcceptPressed, true},
      {"back", InputActions::BackPressed, true},
      {"further menu key", InputActions::Trigger12Pressed, true},
      {"pause key", InputActions::Trigger13Pressed, false},
      {"nothing", InputActions::None, false},
  };
  for (const Case& c : cases) {
    // Every key starts from a delivered intro, so the manager is in LocalIntro before the input is
    // seen.
    VantelStateMachine::GlobalManager().resetStates({S::Intro});
    deliverStates();
    ASSERT_EQ(manager.getLocalState(), DemoGameManager::LocalIntro) << c.key;
    PlayerInputState& any = VantelInputManager::GlobalManager().getInputState(PlayerNumber::Both);
    // The any-player input block is cleared before and after each key, so one case's key cannot
    // trigger the next.
    any = PlayerInputState();
    if (c.input != InputActions::None)
      any.at(c.input) = 1.0f;
    // Fires the callback whose handling the test expects to read the input set above and move on
    // to the main menu.
    Vantel::fireWithoutData(Vantel::VantelCallback2);
    any = PlayerInputState();
    EXPECT_EQ(VantelStateMachine::GlobalManager().isStateSet(S::Mainmenu), c.toMainMenu) << c.key;
  }
  if (ownInput)
    VantelInputManager::sGlobalManager = nullptr;
}

// The hub and the menus fly the interpolation camera; a level that starts
// after them is seen through the follow camera again.
TEST_F(GameManager, ALevelAfterTheHubIsSeenThroughTheFollowCamera) {
  DemoGameManager manager;
  VantelCameraManager* cameras = VantelCameraManager::sGlobalManager;
  ASSERT_NE(cameras, nullptr);
  // The hub states must give the interpolation camera first, so the later check proves the level
  // switches the camera back.
  VantelStateMachine::GlobalManager().resetStates({S::ShopKeeperLevel, S::Shop});
  deliverStates();
  EXPECT_EQ(cameras->getCurrentCameraType(), CameraType::Interpolation);
  VantelStateMachine::GlobalManager().resetStates({S::InGame, S::SinglePlayer, S::Storymode});
  deliverStates();
  EXPECT_EQ(manager.getLocalState(), DemoGameManager::LocalInGame);
  EXPECT_EQ(cameras->getCurrentCameraType(), CameraType::FollowTarget);
}

TEST_F(GameManager, CompletedLevelMovesTheStoryOnUnlessTheScriptRaisedTheOutro) {
  // A chain of three levels: 1 -> 2 -> 3.
  VantelLevelInfoManager& info = VantelLevelInfoManager::GlobalManager();
  // The level chain is global, so it is saved here and restored after the manager's scope, for the
  // tests that follow.
  const std::vector<VantelLevelDescription> savedLevels = info.levels;
  const int savedStart = info.startingLevelId, savedLast = info.lastLevelId;
  // Four entries let ids 1 to 3 index the vector directly; entry 0 stays a default description.
  info.levels.assign(4, VantelLevelDescription());
  for (int id = 1; id <= 3; ++id) {
    info.levels[id].id = id;
    info.levels[id].actId = 1;
    info.levels[id].levelNumber = id;
    // Level 3 follows with 0, which ends the chain and makes it the last level, matching
    // lastLevelId.
    info.levels[id].followingLevelId = id < 3 ? id + 1 : 0;
  }
  info.startingLevelId = 1;
  info.lastLevelId = 3;
  {
    DemoGameManager manager;
    struct Case {
      const char* what;
      GameMode::Enum mode;
      int profileLevel;
      int outro;
      VantelGlobalStates after;
    };
    const VantelGlobalStates inLevel{S::InGame, S::BossFight, S::LevelComplete, S::Cutscene};
    // With the outro flag set the states stay exactly as in the level. In story mode, level 1
    // leads to the shop hub and the last level to the main menu with the end slideshow. Free play
    // returns to the map.
    const Case cases[] = {
        {"outro", GameMode::Storymode, 1, 1, inLevel},
        {"story, next act's shop hub",
         GameMode::Storymode,
         1,
         0,
         {S::ShopKeeperLevel, S::ChillOutArea, S::Loading}},
        {"story, after the last level", GameMode::Storymode, 3, 0, {S::Mainmenu, S::EndSlideshow}},
        {"free play, back to the map", GameMode::Freeplay, 2, 0, {S::ShopKeeperLevel, S::Map, S::Loading}},
    };
    for (const Case& c : cases) {
      VantelPlayerManager::GlobalManager().setGameMode(c.mode);
      // The profile and the player manager are both given the level, so both see the completed
      // level as the current one.
      gProfileManager->currentProfile.levelId = c.profileLevel;
      VantelPlayerManager::GlobalManager().setCurrentLevelID(c.profileLevel);
      // Every case starts from the same in-level states, which lets the outro case be checked as
      // "unchanged".
      VantelStateMachine::GlobalManager().resetStates(inLevel);
      VantelLevelCompleteCallbackDataObject data(&Vantel::VantelLevelCompleteCallback);
      data.levelId = c.profileLevel;
      data.isOutro = c.outro;
      Vantel::VantelLevelCompleteCallback.TriggerCallbacks(&data);
      EXPECT_TRUE(current() == c.after) << c.what;
    }
  }
  info.levels = savedLevels;
  info.startingLevelId = savedStart;
  info.lastLevelId = savedLast;
}

TEST_F(GameManager, HandlesLevelCompletionAfterTheDefaultListeners) {
  DemoGameManager manager;
  // Expects a sorting key of 10 on the level-complete callback and 0 on VantelCallback2; the
  // test's name takes 10 as handling completion after the listeners that use the default key.
  EXPECT_EQ(manager.GetCallbackSortingKey(&Vantel::VantelLevelCompleteCallback), 10);
  EXPECT_EQ(manager.GetCallbackSortingKey(&Vantel::VantelCallback2), 0);
}

TEST_F(GameManager, LanguageCodeOfTheSettingsIsApplied) {
  // Without the game database no code is known: English, as for an unknown code.
  gSettingsFile->writeString("language", "xx");
  // The constructor applies the settings' language code; an unknown code leaves English.
  DemoGameManager manager;
  EXPECT_EQ(VantelStringLocalizationManager::GlobalManager().getCurrentLanguage(), VantelLanguages::English);
}

// The title screen's and the pause menu's entries lead to the screens the
// manager owns.
TEST_F(GameManager, MenuEntriesAreOfferedForTheScreensThatExist) {
  DemoGameManager manager;
  // The title menu exists once the main-menu state has been delivered, and then every one of its
  // entries is expected to be enabled.
  VantelStateMachine::GlobalManager().resetStates({S::Mainmenu});
  deliverStates();
  MainMenu& title = manager.getMainMenu();
  for (const auto& [entry, offered] :
       {std::pair{MainMenu::StartSingleplayer, true}, std::pair{MainMenu::StartMultiplayer, true},
        std::pair{MainMenu::Help, true}, std::pair{MainMenu::Options, true}, std::pair{MainMenu::Credits, true},
        std::pair{MainMenu::Highscore, true}, std::pair{MainMenu::Quit, true}})
    EXPECT_EQ(title.isEntryEnabled(entry), offered) << entry;
  // In-game is delivered on its own before the menu is made visible, the way a game reaches its
  // pause menu, and only then are the pause menu's entries checked.
  VantelStateMachine::GlobalManager().resetStates({S::InGame});
  deliverStates();
  VantelStateMachine::GlobalManager().resetStates({S::InGame, S::MenuVisible});
  deliverStates();
  EXPECT_TRUE(manager.getInGameMenu().isEntryEnabled(InGameMenu::Options));
  EXPECT_TRUE(manager.getInGameMenu().isEntryEnabled(InGameMenu::Help));
}

// A manager that never asked for internet mode leaves no adapter behind. One that did ask deletes
// the adapter when destroyed and leaves no room-found callback registered.
TEST_F(GameManager, DeletesTheLobbyAdapterOnlyWhenOneWasMade) {
  {
    DemoGameManager manager;
  }
  EXPECT_EQ(MultiplayerLobbyPlatformAdapter::existing(), nullptr);
  {
    DemoGameManager manager;
    MultiplayerLobbyPlatformAdapter::GlobalManager().requestInternetMode();
    EXPECT_NE(MultiplayerLobbyPlatformAdapter::existing(), nullptr);
  }
  EXPECT_EQ(MultiplayerLobbyPlatformAdapter::existing(), nullptr);
  EXPECT_EQ(Vantel::VantelOnConsoleRoomFound.GetCallbackCount(), 0);
}

} // namespace
