// The pause and death menus over a running level: from global states to
// their local states, from their entries and keys to the next states.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "screens/DeadMenu.h"
#include "screens/InGameMenu.h"
#include "screens/TorvalenQuitConfirmationMessage.h"

namespace {

using S = VantelStates;

// Each test builds the quit box, the pause menu and the death menu on a profile test, in storymode
// on level 3, then drives the global states and the menu inputs and reads the menus' local states,
// entry flags and colours.
class InLevelMenus : public ProfileTest {
protected:
  void SetUp() override {
    ProfileTest::SetUp();
    // When the base set-up marks the run skipped, no menu is built and the game mode and level
    // stay as they were.
    if (skipped)
      return;
    // One flag per pause entry: an entry whose flag is false has no screen here, and the Options
    // entry checked below is offered as disabled for that reason.
    static const bool screens[InGameMenu::EntryCount] = {true, true, true, false, false, true};
    // The box comes first because both menus are given a reference to it.
    box = std::make_unique<TorvalenQuitConfirmationMessage>();
    pause = std::make_unique<InGameMenu>(*box, screens);
    dead = std::make_unique<DeadMenu>(*box);
    players().setGameMode(GameMode::Storymode);
    // Level 3 because on level 1 the Back to Shop entry is not offered, as the starting-level row
    // of the entries test shows.
    players().setCurrentLevelID(3); // not the starting level
  }
  void TearDown() override {
    // Reset in the reverse order of building, so neither menu outlives the box it refers to.
    dead.reset();
    pause.reset();
    box.reset();
    ProfileTest::TearDown();
  }
  static VantelPlayerManager& players() { return VantelPlayerManager::GlobalManager(); }
  // Replaces the global states with exactly the given set, then runs 20 steps so the menus follow
  // the change before a test reads them.
  void enter(const VantelGlobalStates& states) {
    VantelStateMachine::GlobalManager().resetStates(states);
    steps(20);
  }
  // The pause key held for `frames` frames (a game frame fires callback 4).
  void pauseKey(int frames = 1) {
    // Each held frame sets trigger 13 and fires callback 4 after the step, as a game frame does;
    // five held frames still count as one press.
    for (int i = 0; i < frames; ++i) {
      menuInput().trigger13Pressed = 1.0f;
      step();
      Vantel::fireWithoutData(Vantel::VantelCallback4);
    }
    // The release frame clears the trigger, so the next call to pauseKey is a new press rather
    // than a longer hold.
    menuInput().trigger13Pressed = 0.0f;
    step();
    Vantel::fireWithoutData(Vantel::VantelCallback4);
    steps(20);
  }
  // Takes a pointer to a member of PlayerInputState, holds it for one 0.2 step and releases it,
  // then lets 20 steps carry out the state change it leads to.
  void press(float PlayerInputState::*field) {
    menuInput().*field = 1.0f;
    step(0.2f);
    menuInput().*field = 0.0f;
    steps(20);
  }
  const VantelGlobalStates& current() { return VantelStateMachine::GlobalManager().getCurrentStates(); }

  std::unique_ptr<TorvalenQuitConfirmationMessage> box;
  std::unique_ptr<InGameMenu> pause;
  std::unique_ptr<DeadMenu> dead;
};

TEST_F(InLevelMenus, LocalStatesFollowTheGlobalStates) {
  struct Case {
    VantelGlobalStates states;
    int pause, dead;
  };
  // Example: {InGame, PlayerDead} gives NoPause and Shown; adding QuitMessage moves only the death
  // menu, to QuitQuestion, while the pause menu stays NoPause.
  const Case cases[] = {
      {{S::InGame}, InGameMenu::Playing, DeadMenu::Hidden},
      {{S::InGame, S::MenuVisible}, InGameMenu::Paused, DeadMenu::Hidden},
      {{S::InGame, S::MenuVisible, S::OptionsMenu}, InGameMenu::OverlayOver, DeadMenu::Hidden},
      {{S::InGame, S::MenuVisible, S::QuitMessage}, InGameMenu::QuitQuestion, DeadMenu::Hidden},
      {{S::InGame, S::Multiplayer, S::NetworkSessionOtherPaused, S::NetworkMultiplayer},
       InGameMenu::PausedByOther,
       DeadMenu::Hidden},
      {{S::InGame, S::DeathCamPlaying}, InGameMenu::Playing, DeadMenu::Hidden},
      {{S::InGame, S::PlayerDead}, InGameMenu::NoPause, DeadMenu::Shown},
      {{S::InGame, S::PlayerDead, S::QuitMessage}, InGameMenu::NoPause, DeadMenu::QuitQuestion},
      {{S::InGame, S::LevelComplete}, InGameMenu::NoPause, DeadMenu::Hidden},
      {{S::Cutscene}, InGameMenu::NoPause, DeadMenu::Hidden},
  };
  for (const Case& c : cases) {
    enter(c.states);
    EXPECT_EQ(pause->getLocalState(), c.pause);
    EXPECT_EQ(dead->getLocalState(), c.dead);
  }
}

TEST_F(InLevelMenus, ThePauseKeyOpensAndClosesOncePerPress) {
  enter({S::InGame});
  // Held for five frames, the key opens the menu once instead of toggling it on every frame.
  pauseKey(5); // held: one press
  EXPECT_TRUE(current().isSet(S::MenuVisible));
  EXPECT_EQ(pause->getLocalState(), InGameMenu::Paused);
  EXPECT_EQ(pause->panel.color.a, 255);
  EXPECT_EQ(pause->dimmingPlane.color.a, 102);
  // A single press from Paused closes the menu again, and the panel's alpha drops to 0.
  pauseKey();
  EXPECT_FALSE(current().isSet(S::MenuVisible));
  EXPECT_EQ(pause->getLocalState(), InGameMenu::Playing);
  EXPECT_EQ(pause->panel.color.a, 0);
}

TEST_F(InLevelMenus, ThePauseKeyDoesNothingWhereNoPauseIsPossible) {
  for (const VantelGlobalStates& states :
       {VantelGlobalStates{S::InGame, S::PlayerDead}, VantelGlobalStates{S::InGame, S::LevelComplete},
        VantelGlobalStates{S::InGame, S::Multiplayer, S::NetworkSessionOtherPaused, S::NetworkMultiplayer}}) {
    enter(states);
    pauseKey();
    // The whole set is compared, so the press may neither add nor remove a state in any of these
    // three cases.
    EXPECT_TRUE(current() == states);
  }
}

// The key that answers a question over the level (the quit box's No, the
// options' Back, the drop-in question's No: Escape) is the pause key too.
// The press that takes the question away, in the frame it goes, neither
// resumes the game nor pauses it; the drop-in question allows no pause.
TEST_F(InLevelMenus, ThePauseKeyThatAnswersAQuestionOverTheLevelDoesNotPauseOrResume) {
  struct Case {
    const char* what;
    VantelGlobalStates question;
    S::Enum answered; // cleared by the answer in the frame of the press
    VantelGlobalStates after;
  };
  const Case cases[] = {
      {"the quit box's No",
       {S::InGame, S::MenuVisible, S::QuitMessage},
       S::QuitMessage,
       {S::InGame, S::MenuVisible}},
      {"the options' Back",
       {S::InGame, S::MenuVisible, S::OptionsMenu},
       S::OptionsMenu,
       {S::InGame, S::MenuVisible}},
      {"the drop-in question's No", {S::InGame, S::DropIn}, S::DropIn, {S::InGame}},
      {"a press while the drop-in question shows",
       {S::InGame, S::DropIn},
       S::StateCount,
       {S::InGame, S::DropIn}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    enter(c.question);
    // Unsetting the state right before the press stands for the answer clearing it in the frame of
    // that press.
    if (c.answered != S::StateCount)
      VantelStateMachine::GlobalManager().unSetState(c.answered);
    pauseKey();
    EXPECT_TRUE(current() == c.after) << "MenuVisible " << current().isSet(S::MenuVisible);
  }
}

// A network player's own pause that waited under the other player's comes
// back when the other resumes: its menu without the other's notice.
TEST_F(InLevelMenus, OwnPauseReturnsFromTheOtherPlayersPauseWithoutTheNotice) {
  enter({S::InGame, S::Multiplayer, S::NetworkMultiplayer, S::MenuVisible, S::NetworkSessionOtherPaused});
  // While the other player's pause holds, the notice shows and Resume is disabled.
  ASSERT_EQ(pause->getLocalState(), InGameMenu::PausedByOther);
  EXPECT_EQ(pause->notice.color.a, 255);
  EXPECT_FALSE(pause->isEntryEnabled(InGameMenu::Resume));
  // Only NetworkSessionOtherPaused is dropped; MenuVisible stays set, so the menu falls back to
  // this player's own pause.
  enter({S::InGame, S::Multiplayer, S::NetworkMultiplayer, S::MenuVisible});
  EXPECT_EQ(pause->getLocalState(), InGameMenu::Paused);
  EXPECT_EQ(pause->notice.color.a, 0);
  EXPECT_EQ(pause->panel.color.a, 255);
  EXPECT_TRUE(pause->isEntryEnabled(InGameMenu::Resume));
}

TEST_F(InLevelMenus, LosingTheFocusPausesAPlayingGame) {
  enter({S::InGame});
  // The deactivation event alone sets MenuVisible, with no key pressed.
  Vantel::fireWithoutData(Vantel::VantelOnWindowDeactivated);
  EXPECT_TRUE(current().isSet(S::MenuVisible));
}

TEST_F(InLevelMenus, EntriesOfferedDependOnTheLevelAndTheNetworkRole) {
  struct Case {
    const char* what;
    int level;
    VNetType_e role;
    bool network;
    bool shop, restart;
  };
  const Case cases[] = {
      {"a later level", 3, VNT_None, false, true, true},
      {"the starting level", 1, VNT_None, false, false, true},
      {"network server", 3, VNT_Server, true, true, true},
      {"network client", 3, VNT_Client, true, false, false},
  };
  for (const Case& c : cases) {
    // The level and the network role are set before the states are entered, so both menus work out
    // their entries from them.
    players().setCurrentLevelID(c.level);
    VRakNetManager::GlobalManager().SetNetType(c.role);
    VantelGlobalStates playing{S::InGame};
    if (c.network)
      playing.add({S::Multiplayer, S::NetworkMultiplayer});
    // Playing is entered first, so that the menu opens through a change from playing to paused.
    enter(playing);
    VantelGlobalStates paused = playing;
    paused.set(S::MenuVisible);
    enter(paused);
    EXPECT_EQ(pause->isEntryEnabled(InGameMenu::BackToShop), c.shop) << c.what;
    EXPECT_EQ(pause->isEntryEnabled(InGameMenu::RestartLevel), c.restart) << c.what;
    EXPECT_TRUE(pause->isEntryEnabled(InGameMenu::Resume)) << c.what;
    EXPECT_FALSE(pause->isEntryEnabled(InGameMenu::Options)) << c.what; // built here without its screen

    VantelGlobalStates over = playing;
    over.set(S::PlayerDead);
    // The death menu is held to the same shop and restart rules as the pause menu.
    enter(over);
    EXPECT_EQ(dead->isEntryEnabled(DeadMenu::BackToShop), c.shop) << c.what;
    EXPECT_EQ(dead->isEntryEnabled(DeadMenu::RestartLevel), c.restart) << c.what;
    EXPECT_TRUE(dead->isEntryEnabled(DeadMenu::BackToMainMenu)) << c.what;
    // The role goes back to none at the end of each row, so the next row starts with no network
    // role.
    VRakNetManager::GlobalManager().SetNetType(VNT_None);
  }
}

TEST_F(InLevelMenus, PauseMenuEntriesLeadOn) {
  enter({S::InGame});
  enter({S::InGame, S::MenuVisible});
  // On opening, Resume is the selected entry.
  press(&PlayerInputState::acceptPressed); // Resume
  EXPECT_TRUE(current() == VantelGlobalStates{S::InGame});

  enter({S::InGame, S::BossFight, S::MenuVisible});
  press(&PlayerInputState::down); // the menu moves while a direction is held
  press(&PlayerInputState::down);
  // Two steps down from Resume select Restart level; taking it also clears MenuVisible and
  // BossFight.
  press(&PlayerInputState::acceptPressed); // Restart level
  EXPECT_TRUE(current().containsAll({S::RestartCurrentLevel, S::Loading}));
  EXPECT_FALSE(current().isSet(S::MenuVisible));
  EXPECT_FALSE(current().isSet(S::BossFight));
}

TEST_F(InLevelMenus, QuittingFromThePauseMenuResetsToTheMainMenu) {
  enter({S::InGame, S::Storymode});
  enter({S::InGame, S::Storymode, S::MenuVisible, S::QuitMessage});
  press(&PlayerInputState::acceptPressed);
  // Quitting from the pause menu leaves Mainmenu alone, dropping Storymode.
  EXPECT_TRUE(current() == VantelGlobalStates{S::Mainmenu});
}

TEST_F(InLevelMenus, QuittingFromTheDeathMenuKeepsTheGameMode) {
  enter({S::InGame, S::Storymode, S::SinglePlayer, S::PlayerDead});
  enter({S::InGame, S::Storymode, S::SinglePlayer, S::PlayerDead, S::QuitMessage});
  press(&PlayerInputState::acceptPressed);
  // Quitting from the death menu keeps Storymode and SinglePlayer and adds Loading and
  // NetworkShutDown.
  EXPECT_TRUE(current() == (VantelGlobalStates{S::Mainmenu, S::Loading, S::NetworkShutDown, S::Storymode,
                                               S::SinglePlayer}));
}

TEST_F(InLevelMenus, TheTorvalenTipShowsOnlyWhenTheTorvalenRanOut) {
  struct Case {
    const char* what;
    bool dead;
    float torvalen;
    int alpha;
  };
  const Case cases[] = {{"ran out", true, 0.0f, 255},
                        {"died with torvalen left", true, 0.3f, 0},
                        {"alive with none", false, 0.0f, 0}};
  for (const Case& c : cases) {
    enter({S::InGame});
    // Player2's record is written while the level still plays, so the death menu reads it when
    // PlayerDead is entered.
    PlayerLevelState state = players().getPlayerLevelState(PlayerNumber::Player2);
    state.isDead = c.dead;
    state.torvalenFraction = c.torvalen;
    players().setPlayerLevelState(PlayerNumber::Player2, state);
    enter({S::InGame, S::PlayerDead});
    // The tip shows with alpha 255 only in the dead row with a fraction of 0; the title shows in
    // every row.
    EXPECT_EQ(dead->tipImage.color.a, c.alpha) << c.what;
    EXPECT_EQ(dead->tipText.color.a, c.alpha) << c.what;
    EXPECT_EQ(dead->title.color.a, 255) << c.what;
  }
}

} // namespace
