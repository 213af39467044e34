// The shared menu actions and the screen pattern: what each action does to
// the global states, and that a screen does its entry work once per change.
#include <gtest/gtest.h>

#include <stdexcept>

#include "GUITestSupport.h"
#include "players/VantelPlayerManager.h"
#include "screens/FrontEndScreen.h"
#include "screens/SharedMenuActions.h"

namespace {

using S = VantelStates;

class Actions : public GUITest {
protected:
  void SetUp() override {
    GUITest::SetUp();
    if (skipped)
      return;
    // Each test gets a fresh global player manager, so a game mode set in one test never carries
    // into the next. The back-to-shop action reads its mode through this global.
    VantelPlayerManager::sGlobalManager = new VantelPlayerManager();
  }
  void TearDown() override {
    // Destroys the manager only if SetUp created it; a skipped test never created one.
    if (!skipped)
      destroy(VantelPlayerManager::sGlobalManager);
    GUITest::TearDown();
  }
  // Reads the whole current set from the global state machine, so each check compares complete
  // sets rather than single flags.
  const VantelGlobalStates& current() { return VantelStateMachine::GlobalManager().getCurrentStates(); }
};

TEST_F(Actions, StateActionsChangeTheGlobalStates) {
  struct Case {
    const char* what;
    VantelGlobalStates before;
    VSmartPtr<VantelActionBase> action;
    VantelGlobalStates after;
  };
  // Each case starts from its own before set and compares the whole resulting set. For example,
  // reset drops InGame, Multiplayer and QuitMessage alike and leaves only Mainmenu.
  const Case cases[] = {
      {"set one", {S::Credits}, new VantelSetStateAction(S::QuitMessage), {S::Credits, S::QuitMessage}},
      {"set several",
       {},
       new VantelSetStatesAction({S::SinglePlayer, S::GameModeMenu}),
       {S::SinglePlayer, S::GameModeMenu}},
      {"clear one", {S::Mainmenu, S::QuitMessage}, new VantelUnSetStateAction(S::QuitMessage), {S::Mainmenu}},
      {"clear several",
       {S::InGame, S::BossFight, S::Storymode},
       new VantelUnSetStatesAction({S::InGame, S::BossFight}),
       {S::Storymode}},
      {"reset",
       {S::InGame, S::Multiplayer, S::QuitMessage},
       new VantelResetStatesAction(S::Mainmenu),
       {S::Mainmenu}},
  };
  for (const Case& c : cases) {
    // resetStates replaces the entire set, so states left by one case cannot leak into the next.
    VantelStateMachine::GlobalManager().resetStates(c.before);
    c.action->executeAction();
    EXPECT_TRUE(current() == c.after) << c.what;
  }
}

TEST_F(Actions, ResetToAStateOutsideTheSetIsRefusedAtConstruction) {
  // The range is checked when the action is built, not when it runs. 72 and -1 are refused, while
  // 71 is accepted as the top of the range.
  EXPECT_THROW(VantelResetStatesAction(72), std::out_of_range);
  EXPECT_THROW(VantelResetStatesAction(-1), std::out_of_range);
  EXPECT_NO_THROW(VantelResetStatesAction(71));
}

TEST_F(Actions, BackToShopFollowsTheGameMode) {
  struct Case {
    const char* what;
    GameMode::Enum mode;
    VantelGlobalStates after;
  };
  // A level in progress with the player dead. Every case expects all five of these states to be
  // gone after the action.
  const VantelGlobalStates inLevel{S::InGame, S::BossFight, S::MenuVisible, S::PlayerDead,
                                   S::DeathCamPlaying};
  const Case cases[] = {
      {"story", GameMode::Storymode, {S::ShopKeeperLevel, S::ChillOutArea, S::Loading}},
      {"free play",
       GameMode::Freeplay,
       {S::ShopKeeperLevel, S::ChillOutArea, S::Loading, S::NetworkSessionAutostartShop}},
      {"neither", GameMode::Enum(0), {}},
  };
  for (const Case& c : cases) {
    VantelPlayerManager::GlobalManager().setGameMode(c.mode);
    // The mode is set before the reset, so the states that setGameMode adds are wiped here and
    // then re-added only if the mode sets them again.
    VantelStateMachine::GlobalManager().resetStates(inLevel);
    VSmartPtr<VantelActionBase> action = new VantelBackToShopAction();
    action->executeAction();
    // A copy is taken so that the mode's own states can be added without changing the case table.
    VantelGlobalStates expected = c.after;
    // setGameMode keeps its own state of the mode.
    for (S::Enum s : {S::Storymode, S::Freeplay})
      if (VantelStateMachine::GlobalManager().isStateSet(s))
        expected.set(s);
    EXPECT_TRUE(current() == expected) << c.what;
  }
}

TEST_F(Actions, AnActionHeldTwiceLivesUntilBothHoldersAreGone) {
  // This is a raw pointer handed to two smart pointers. Each holder adds one reference, and
  // leaving the inner scope drops the count from 2 to 1 without ending the action's life.
  VantelActionBase* action = new VantelSetStateAction(S::Credits);
  {
    VSmartPtr<VantelActionBase> first = action;
    {
      VSmartPtr<VantelActionBase> second = action;
      EXPECT_EQ(action->GetRefCount(), 2);
    }
    EXPECT_EQ(action->GetRefCount(), 1);
    first->executeAction();
  }
  // The executed action's effect stays in the global states after its last holder is gone.
  EXPECT_TRUE(current() == VantelGlobalStates{S::Credits});
}

// A screen that counts its entry work.
class CountingScreen : public FrontEndScreen {
public:
  // The default local state 1 is what the screen reports when no slot matches, as the empty set
  // step shows. The first two slots both lead to local state 0.
  CountingScreen() : FrontEndScreen(1) {
    setDefaultLocalState(1);
    addStateSlot({S::Credits}, 0, 1);
    addStateSlot({S::Credits, S::QuitMessage}, 0, 1);
    addStateSlot({S::Highscore}, 2, 1);
  }
  // Counts enterLocalState calls, indexed by local state 0 to 2.
  int entries[3] = {};

protected:
  void enterLocalState(int n) override { ++entries[n]; }
};

TEST_F(Actions, AScreenDoesItsEntryWorkOncePerChangeOfItsLocalState) {
  CountingScreen screen;
  struct Step {
    VantelGlobalStates states;
    int local;
    int entries0, entries1, entries2;
  };
  // Step two maps to the same local state 0, so entries0 stays at 1. The empty set falls back to
  // default 1. Returning to Credits counts as a change again, so entries0 becomes 2.
  const Step steps[] = {
      {{S::Credits}, 0, 1, 0, 0},
      {{S::Credits, S::QuitMessage}, 0, 1, 0, 0}, // another set, same local state: nothing again
      {{S::Highscore}, 2, 1, 0, 1},
      {{}, 1, 1, 1, 1},
      {{S::Credits}, 0, 2, 1, 1},
  };
  for (const Step& s : steps) {
    VantelStateMachine::GlobalManager().resetStates(s.states);
    // The test support pumps one frame here so that the screen sees the new global states before
    // it is checked.
    step();
    EXPECT_EQ(screen.getLocalState(), s.local);
    EXPECT_EQ(screen.entries[0], s.entries0);
    EXPECT_EQ(screen.entries[1], s.entries1);
    EXPECT_EQ(screen.entries[2], s.entries2);
  }
}

} // namespace
