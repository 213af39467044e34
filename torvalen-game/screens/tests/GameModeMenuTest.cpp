// The game-mode menu and the difficulty menu driven by menu input: when they
// show, when free play is offered, where each entry and the back key lead,
// and what choosing a difficulty starts. The lobby adapter that both ask
// for internet games is tested here too.
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "framework/VantelEvents.h"
#include "screens/MultiplayerLobbyPlatformAdapter.h"
#include "screens/TorvalenDifficultySelectionMenu.h"
#include "screens/TorvalenGameModeMenu.h"

namespace {

using S = VantelStates;

class GameModeMenuScreen : public MenuTest {
protected:
  // Only a test that was not skipped releases anything. The menu goes first, then the lobby
  // adapter singleton, then the base fixture, so no later test finds an adapter left over
  // (LobbyAdapter's first test expects existing() to be null).
  void TearDown() override {
    if (!skipped) {
      menu.reset();
      MultiplayerLobbyPlatformAdapter::destroy();
    }
    MenuTest::TearDown();
  }
  std::unique_ptr<TorvalenGameModeMenu> menu;
};

// Each case sets a group of global states. It then checks the menu's local state, the alpha of
// both titles and whether the inner menu list is shown. For example, SinglePlayer with
// GameModeMenu gives Shown, a single-player title at 255 and a multiplayer title at 0.
TEST_F(GameModeMenuScreen, ShowsForOneOrTwoPlayersAfterTheMainMenu) {
  makeManager();
  menu = std::make_unique<TorvalenGameModeMenu>();
  struct Case {
    VantelGlobalStates states;
    int local;
    int singleTitle, multiTitle;
  };
  const Case cases[] = {
      {{S::SinglePlayer, S::GameModeMenu}, TorvalenGameModeMenu::Shown, 255, 0},
      {{S::Mainmenu}, TorvalenGameModeMenu::Hidden, 0, 0},
      {{S::Multiplayer, S::GameModeMenu}, TorvalenGameModeMenu::Shown, 0, 255},
      {{S::SinglePlayer, S::SlotSelection}, TorvalenGameModeMenu::Hidden, 0, 0},
  };
  // The cases run in order on one menu object, so each case also checks the change from the states
  // of the case before it.
  for (const Case& c : cases) {
    enter(c.states);
    EXPECT_EQ(menu->getLocalState(), c.local) << describe(c.states);
    EXPECT_EQ(menu->singlePlayerTitle.color.a, c.singleTitle) << describe(c.states);
    EXPECT_EQ(menu->multiplayerTitle.color.a, c.multiTitle) << describe(c.states);
    EXPECT_EQ(menu->menu.menu.isShown(), c.local == TorvalenGameModeMenu::Shown) << describe(c.states);
  }
}

// Free play is enabled only when the global profile's levelId is above 1: level 1 gives false,
// while 2 and 5 give true.
TEST_F(GameModeMenuScreen, FreePlayIsOfferedOnceTheGlobalProfileIsPastTheFirstLevel) {
  makeManager();
  menu = std::make_unique<TorvalenGameModeMenu>();
  struct Case {
    const char* what;
    int globalLevel;
    bool enabled;
  };
  const Case cases[] = {{"fresh profile", 1, false}, {"first level done", 2, true}, {"story's end", 5, true}};
  for (const Case& c : cases) {
    gProfileManager->globalProfile.levelId = c.globalLevel;
    // Going through the main menu first makes each case a new entry into the game-mode menu, so
    // the menu reads the levelId just set.
    enter({S::Mainmenu});
    enter({S::SinglePlayer, S::GameModeMenu});
    EXPECT_EQ(menu->isEntryEnabled(TorvalenGameModeMenu::Freeplay), c.enabled) << c.what;
  }
}

// The profile is not loaded yet while levelId is already 3, so only the loaded event can enable
// free play.
TEST_F(GameModeMenuScreen, FreePlayWaitsForTheGlobalProfileWithoutLeavingTheMenu) {
  makeManager();
  gProfileManager->globalLoaded = false;
  gProfileManager->globalProfile.levelId = 3;
  menu = std::make_unique<TorvalenGameModeMenu>();
  enter({S::SinglePlayer, S::GameModeMenu});
  EXPECT_FALSE(menu->isEntryEnabled(TorvalenGameModeMenu::Freeplay));
  gProfileManager->globalLoaded = true;
  // The event must enable the entry while the menu stays Shown; it must not leave the menu or
  // re-enter it.
  Vantel::fireWithoutData(GlobalProfileLoadedCallback);
  EXPECT_TRUE(menu->isEntryEnabled(TorvalenGameModeMenu::Freeplay));
  EXPECT_EQ(menu->getLocalState(), TorvalenGameModeMenu::Shown);
  // Once answered, a later profile event changes nothing.
  gProfileManager->globalProfile.levelId = 1;
  Vantel::fireWithoutData(GlobalProfileLoadedCallback);
  EXPECT_TRUE(menu->isEntryEnabled(TorvalenGameModeMenu::Freeplay));
}

// downs counts from the first entry: 0 picks story, 1 picks free play and 2 picks back. mode -1
// means the game mode is not checked.
TEST_F(GameModeMenuScreen, EachEntryLeadsOnAndLeavesTheQuestion) {
  makeManager();
  gProfileManager->globalProfile.levelId = 3;
  menu = std::make_unique<TorvalenGameModeMenu>();
  VantelPlayerManager& players = VantelPlayerManager::GlobalManager();
  struct Case {
    const char* what;
    VantelGlobalStates before;
    int downs; // from the first entry
    VantelGlobalStates after;
    int mode; // -1: as it was
  };
  const Case cases[] = {
      {"one player, story",
       {S::SinglePlayer, S::GameModeMenu},
       0,
       {S::SinglePlayer, S::Storymode, S::SlotSelection},
       GameMode::Storymode},
      {"one player, free play",
       {S::SinglePlayer, S::GameModeMenu},
       1,
       {S::SinglePlayer, S::Freeplay, S::DifficultySelectionMenu},
       GameMode::Freeplay},
      {"two players, story",
       {S::Multiplayer, S::GameModeMenu},
       0,
       {S::Multiplayer, S::Storymode, S::MultiplayerMenu},
       GameMode::Storymode},
      {"two players, free play",
       {S::Multiplayer, S::GameModeMenu},
       1,
       {S::Multiplayer, S::Freeplay, S::MultiplayerMenu},
       GameMode::Freeplay},
      {"back entry", {S::SinglePlayer, S::GameModeMenu}, 2, {S::Mainmenu}, -1},
  };
  for (const Case& c : cases) {
    enter({S::Mainmenu});
    // Level 4 and 5000 gold are set before each case, so any reset shows as a change from those
    // values.
    players.setCurrentLevelID(4);
    PlayerGlobalState rich = players.getPlayerGlobalState(PlayerNumber::Player1);
    rich.gold = 5000;
    players.setPlayerGlobalState(PlayerNumber::Player1, rich);
    enter(c.before);
    for (int i = 0; i < c.downs; ++i)
      press(&PlayerInputState::down);
    press(&PlayerInputState::acceptPressed);
    EXPECT_TRUE(current() == c.after) << c.what << ": " << describe(current());
    // Only the back entry has mode -1, so only it leaves the game mode unchecked.
    if (c.mode >= 0)
      EXPECT_EQ(int(players.getGameMode()), c.mode) << c.what;
    // Free play starts over at the story's first level; two players in free
    // play also start with fresh gold.
    const bool freePlay = current().isSet(S::Freeplay);
    EXPECT_EQ(players.getCurrentLevelID(), freePlay ? 1 : 4) << c.what;
    // Only free play with two players resets gold. For example, "two players, free play" expects
    // level 1 and gold that is no longer 5000, while "one player, story" keeps level 4 and 5000
    // gold.
    const bool reset = freePlay && current().isSet(S::Multiplayer);
    EXPECT_EQ(players.getPlayerGlobalState(PlayerNumber::Player1).gold == 5000, !reset) << c.what;
  }
}

// The back key drops every state, including Multiplayer and LocalMultiplayer, and leaves Mainmenu
// as the only state.
TEST_F(GameModeMenuScreen, TheBackKeyReturnsToTheMainMenuAlone) {
  makeManager();
  menu = std::make_unique<TorvalenGameModeMenu>();
  enter({S::Multiplayer, S::GameModeMenu, S::LocalMultiplayer});
  press(&PlayerInputState::backPressed);
  EXPECT_TRUE(current() == VantelGlobalStates{S::Mainmenu}) << describe(current());
  // Hidden, the menu no longer reads the key.
  enter({S::SinglePlayer, S::SlotSelection});
  press(&PlayerInputState::backPressed);
  EXPECT_TRUE(current() == (VantelGlobalStates{S::SinglePlayer, S::SlotSelection})) << describe(current());
}

// The network starts in LAN mode here, so a switch to Internet on accept proves the menu went
// through the lobby adapter.
TEST_F(GameModeMenuScreen, APrivateMatchOpensTheHostingScreensThroughTheLobbyAdapter) {
  makeManager();
  VantelNetworkManager& net = makeNetwork();
  net.setCurrentNetworkMode(NetworkMode::LAN);
  menu = std::make_unique<TorvalenGameModeMenu>();
  enter({S::Multiplayer, S::GameModeMenu, S::PrivateMatch});
  press(&PlayerInputState::acceptPressed);
  EXPECT_TRUE(current() == (VantelGlobalStates{S::Multiplayer, S::PrivateMatch, S::Storymode,
                                               S::SessionRunningScreen, S::NetworkLobbyRunningAsServer}))
      << describe(current());
  EXPECT_EQ(net.getCurrentNetworkMode(), NetworkMode::Internet);
}

// --- The lobby adapter ------------------------------------------------------------

class LobbyAdapter : public MenuTest {
protected:
  // The adapter is a singleton that GlobalManager creates, so each test destroys it to keep the
  // next one starting without it.
  void TearDown() override {
    if (!skipped)
      MultiplayerLobbyPlatformAdapter::destroy();
    MenuTest::TearDown();
  }
};

// The adapter does not exist before GlobalManager is first called, and requested starts false. The
// first private-match start switches to Internet and sets the hosting states.
TEST_F(LobbyAdapter, SwitchesToTheInternetOnceAndShowsTheHostingScreensEveryTime) {
  VantelNetworkManager& net = makeNetwork();
  EXPECT_EQ(MultiplayerLobbyPlatformAdapter::existing(), nullptr);
  MultiplayerLobbyPlatformAdapter& adapter = MultiplayerLobbyPlatformAdapter::GlobalManager();
  EXPECT_FALSE(adapter.requested);
  adapter.startPrivateMatch();
  EXPECT_EQ(net.getCurrentNetworkMode(), NetworkMode::Internet);
  EXPECT_TRUE(current().containsAll({S::SessionRunningScreen, S::NetworkLobbyRunningAsServer}));
  // Switched back elsewhere: a second start leaves the mode as it is.
  net.setCurrentNetworkMode(NetworkMode::LAN);
  // All states are cleared so the next check can compare against exactly the two hosting states.
  machine().resetStates({});
  // After the mode is set back to LAN, a second start leaves LAN in place but still sets the
  // hosting states. GlobalManager keeps returning the same instance.
  adapter.startPrivateMatch();
  EXPECT_EQ(net.getCurrentNetworkMode(), NetworkMode::LAN);
  EXPECT_TRUE(current() == (VantelGlobalStates{S::SessionRunningScreen, S::NetworkLobbyRunningAsServer}));
  EXPECT_EQ(&MultiplayerLobbyPlatformAdapter::GlobalManager(), &adapter);
}

// The adapter is registered on the console room event, yet firing the event changes nothing:
// requested stays false, the mode stays LAN and no state is set. Destroying the adapter removes
// its registration, which leaves a callback count of 0.
TEST_F(LobbyAdapter, TheConsoleRoomEventChangesNothing) {
  VantelNetworkManager& net = makeNetwork();
  MultiplayerLobbyPlatformAdapter& adapter = MultiplayerLobbyPlatformAdapter::GlobalManager();
  EXPECT_TRUE(Vantel::VantelOnConsoleRoomFound.IsRegistered(&adapter));
  Vantel::fireWithoutData(Vantel::VantelOnConsoleRoomFound);
  EXPECT_FALSE(adapter.requested);
  EXPECT_EQ(net.getCurrentNetworkMode(), NetworkMode::LAN);
  EXPECT_TRUE(current().isEmpty());
  MultiplayerLobbyPlatformAdapter::destroy();
  EXPECT_EQ(MultiplayerLobbyPlatformAdapter::existing(), nullptr);
  EXPECT_EQ(Vantel::VantelOnConsoleRoomFound.GetCallbackCount(), 0);
}

// --- The difficulty menu ------------------------------------------------------------

class DifficultyMenuScreen : public MenuTest {
protected:
  // This teardown follows the same order as the game-mode fixture: menu first, then adapter, then
  // base.
  void TearDown() override {
    if (!skipped) {
      menu.reset();
      MultiplayerLobbyPlatformAdapter::destroy();
    }
    MenuTest::TearDown();
  }
  // Both players get 5000 gold, so a player reset shows as gold that is no longer 5000.
  void makeRich() {
    VantelPlayerManager& players = VantelPlayerManager::GlobalManager();
    for (PlayerNumber::Enum p : {PlayerNumber::Player1, PlayerNumber::Player2}) {
      PlayerGlobalState s = players.getPlayerGlobalState(p);
      s.gold = 5000;
      players.setPlayerGlobalState(p, s);
    }
  }
  std::unique_ptr<TorvalenDifficultySelectionMenu> menu;
};

// The menu is Shown, with its title at alpha 255, only while DifficultySelectionMenu is set, in
// story mode or in free play. Any other state set hides it and sets the alpha to 0.
TEST_F(DifficultyMenuScreen, ShowsOnlyWhileTheQuestionIsAsked) {
  makeManager();
  menu = std::make_unique<TorvalenDifficultySelectionMenu>();
  struct Case {
    VantelGlobalStates states;
    int local;
  };
  const Case cases[] = {
      {{S::DifficultySelectionMenu, S::Storymode}, TorvalenDifficultySelectionMenu::Shown},
      {{S::Mainmenu}, TorvalenDifficultySelectionMenu::Hidden},
      {{S::DifficultySelectionMenu, S::Freeplay}, TorvalenDifficultySelectionMenu::Shown},
      {{S::InGame, S::Multiplayer}, TorvalenDifficultySelectionMenu::Hidden},
      {{S::PressStart, S::Loading, S::IntroCutscene}, TorvalenDifficultySelectionMenu::Hidden}};
  for (const Case& c : cases) {
    enter(c.states);
    EXPECT_EQ(menu->getLocalState(), c.local) << describe(c.states);
    EXPECT_EQ(menu->title.color.a, c.local == TorvalenDifficultySelectionMenu::Shown ? 255 : 0)
        << describe(c.states);
  }
}

// The entries run Easy, Normal, Hard, reached with 0, 1 and 2 downs. Story goes to PressStart,
// Loading and IntroCutscene, while free play goes to ShopKeeperLevel, Map and Loading.
TEST_F(DifficultyMenuScreen, ChoosingStoresTheDifficultyResetsThePlayersAndStartsTheGame) {
  makeManager();
  menu = std::make_unique<TorvalenDifficultySelectionMenu>();
  VantelPlayerManager& players = VantelPlayerManager::GlobalManager();
  struct Case {
    const char* what;
    VantelGlobalStates before;
    int downs;
    VantelGlobalStates after;
    Difficulty::Enum difficulty;
  };
  const Case cases[] = {
      {"story, easy",
       {S::SinglePlayer, S::Storymode, S::DifficultySelectionMenu},
       0,
       {S::SinglePlayer, S::Storymode, S::PressStart, S::Loading, S::IntroCutscene},
       Difficulty::Easy},
      {"story, hard",
       {S::SinglePlayer, S::Storymode, S::DifficultySelectionMenu},
       2,
       {S::SinglePlayer, S::Storymode, S::PressStart, S::Loading, S::IntroCutscene},
       Difficulty::Hard},
      {"free play, normal",
       {S::SinglePlayer, S::Freeplay, S::DifficultySelectionMenu},
       1,
       {S::SinglePlayer, S::Freeplay, S::ShopKeeperLevel, S::Map, S::Loading},
       Difficulty::Normal},
  };
  for (const Case& c : cases) {
    enter({S::Mainmenu});
    makeRich();
    enter(c.before);
    for (int i = 0; i < c.downs; ++i)
      press(&PlayerInputState::down);
    press(&PlayerInputState::acceptPressed);
    EXPECT_TRUE(current() == c.after) << c.what << ": " << describe(current());
    EXPECT_EQ(players.getDifficulty(), c.difficulty) << c.what;
    // In every case both players' gold must have changed from 5000, which shows that choosing
    // resets both players.
    for (PlayerNumber::Enum p : {PlayerNumber::Player1, PlayerNumber::Player2})
      EXPECT_NE(players.getPlayerGlobalState(p).gold, 5000) << c.what;
  }
}

// Slot 3 is written while the difficulty is Normal and both players are rich, and Hard is then
// chosen with two downs.
TEST_F(DifficultyMenuScreen, ANewStorysSlotTakesTheChosenDifficultyAndTheFreshPlayers) {
  makeManager();
  menu = std::make_unique<TorvalenDifficultySelectionMenu>();
  VantelPlayerManager& players = VantelPlayerManager::GlobalManager();
  players.setDifficulty(Difficulty::Normal);
  makeRich();
  // The slot row wrote the new playthrough before the difficulty was asked.
  machine().resetStates({S::SinglePlayer});
  gProfileManager->newSlot(3, false);
  enter({S::SinglePlayer, S::Storymode, S::DifficultySelectionMenu});
  press(&PlayerInputState::down);
  press(&PlayerInputState::down);
  press(&PlayerInputState::acceptPressed);
  // Continuing the slot now gives what was chosen.
  players.setDifficulty(Difficulty::Easy);
  makeRich();
  ASSERT_TRUE(gProfileManager->loadSlot(3, true));
  EXPECT_EQ(players.getDifficulty(), Difficulty::Hard);
  EXPECT_NE(players.getPlayerGlobalState(PlayerNumber::Player1).gold, 5000);
}

// On the first accept of a quick match the lobby adapter switches to Internet and
// DifficultySelectionMenu is dropped.
TEST_F(DifficultyMenuScreen, AQuickMatchAsksTheLobbyAdapterOnlyTheFirstTime) {
  makeManager();
  VantelNetworkManager& net = makeNetwork();
  menu = std::make_unique<TorvalenDifficultySelectionMenu>();
  const VantelGlobalStates quick{S::Multiplayer, S::Freeplay, S::QuickMatch, S::DifficultySelectionMenu};
  enter(quick);
  press(&PlayerInputState::acceptPressed);
  EXPECT_EQ(net.getCurrentNetworkMode(), NetworkMode::Internet);
  EXPECT_TRUE(current() == (VantelGlobalStates{S::Multiplayer, S::Freeplay, S::QuickMatch}))
      << describe(current());
  // After the mode is set back to LAN, a second accept leaves LAN in place, because the adapter
  // switches only on its first request.
  net.setCurrentNetworkMode(NetworkMode::LAN);
  enter(quick);
  press(&PlayerInputState::acceptPressed);
  EXPECT_EQ(net.getCurrentNetworkMode(), NetworkMode::LAN);
  EXPECT_FALSE(current().isSet(S::DifficultySelectionMenu));
}

// entry true picks the fourth entry, reached with three downs; false presses the back key. Story
// goes back to SlotSelection, single-player free play goes back to the game-mode menu, and
// two-player free play goes to MultiplayerMenu without LocalMultiplayer.
TEST_F(DifficultyMenuScreen, BackReturnsToWhereTheQuestionCameFrom) {
  makeManager();
  menu = std::make_unique<TorvalenDifficultySelectionMenu>();
  struct Case {
    const char* what;
    VantelGlobalStates before;
    bool entry; // the back entry, else the back key
    VantelGlobalStates after;
  };
  const Case cases[] = {
      {"story, entry",
       {S::SinglePlayer, S::Storymode, S::DifficultySelectionMenu},
       true,
       {S::SinglePlayer, S::Storymode, S::SlotSelection}},
      {"story, key",
       {S::SinglePlayer, S::Storymode, S::DifficultySelectionMenu},
       false,
       {S::SinglePlayer, S::Storymode, S::SlotSelection}},
      {"free play alone",
       {S::SinglePlayer, S::Freeplay, S::DifficultySelectionMenu},
       false,
       {S::SinglePlayer, S::GameModeMenu}},
      {"free play for two",
       {S::Multiplayer, S::LocalMultiplayer, S::Freeplay, S::DifficultySelectionMenu},
       true,
       {S::Multiplayer, S::Freeplay, S::MultiplayerMenu}},
  };
  for (const Case& c : cases) {
    enter(c.before);
    if (c.entry) {
      // Three downs pass Easy, Normal and Hard to land on the back entry.
      for (int i = 0; i < 3; ++i)
        press(&PlayerInputState::down);
      press(&PlayerInputState::acceptPressed);
    } else {
      press(&PlayerInputState::backPressed);
    }
    EXPECT_TRUE(current() == c.after) << c.what << ": " << describe(current());
  }
}

} // namespace
