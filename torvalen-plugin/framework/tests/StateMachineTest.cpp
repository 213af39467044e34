/*
 * Tests the global state machine and its holders: setting a state clears the rest of its home
 * layer, operations on whole sets, refusal of out-of-range states, and how holders pick and
 * receive a local state. The fixture installs its own machine as
 * VantelStateMachine::sGlobalManager for every test, so holders built during a test register with
 * that machine. Changes reach holders only when tick fires VantelCallback3. RecordingHolder logs
 * each local state it is told, and setStates turns a state set into an ascending list of state
 * numbers that the tests compare against.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestSupport.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateHolder.h"
#include "framework/VantelStateMachine.h"

namespace {
using S = VantelStates;
using L = VantelStateLayer;

// Keeps every local state it is told, in order, and makes the protected slot setup callable from
// the tests.
class RecordingHolder : public VantelStateHolder {
public:
  std::vector<int> told;
  void setLocalState(int localState) override { told.push_back(localState); }
  using VantelStateHolder::addStateSlot;
  using VantelStateHolder::setDefaultLocalState;
};

class StateMachineTest : public ::testing::Test {
protected:
  // The holders created in a test find their machine through this pointer, so it must be set
  // before any holder is constructed.
  void SetUp() override { VantelStateMachine::sGlobalManager = &machine; }
  // Clearing the pointer keeps later code from reaching the fixture's machine after it is
  // destroyed.
  void TearDown() override { VantelStateMachine::sGlobalManager = nullptr; }
  // Holders are notified only from this frame event, so a test must call tick before it checks
  // what a holder was told.
  void tick() { Vantel::fireWithoutData(Vantel::VantelCallback3); }
  // Walks every state number in ascending order, so expected lists must be written in numeric
  // order rather than in the order the states were set.
  std::vector<int> setStates(const VantelGlobalStates& states) {
    std::vector<int> out;
    for (int s = 0; s < S::StateCount; ++s) {
      if (states.isSet(static_cast<S::Enum>(s)))
        out.push_back(s);
    }
    return out;
  }

  VantelStateMachine machine;
};
} // namespace

TEST_F(StateMachineTest, SettingAStateClearsItsHomeLayer) {
  struct Case {
    const char* what;
    std::vector<S::Enum> before;
    S::Enum set;
    std::vector<int> after;
  };
  // Each case sets its `before` states in order and then `set`; only states that share the home
  // layer of `set` are cleared, and Loading has no layer, so it clears nothing.
  const Case cases[] = {
      {"InGame clears Outro, keeps Mainmenu", {S::Mainmenu, S::Outro}, S::InGame, {S::Mainmenu, S::InGame}},
      {"Mainmenu clears InGame", {S::InGame, S::SinglePlayer}, S::Mainmenu, {S::Mainmenu, S::SinglePlayer}},
      {"Loading belongs to no layer", {S::InGame, S::Shop}, S::Loading, {S::InGame, S::Shop, S::Loading}},
      {"Multiplayer replaces SinglePlayer", {S::SinglePlayer}, S::Multiplayer, {S::Multiplayer}},
      {"LevelComplete replaces MenuVisible",
       {S::MenuVisible, S::InGame},
       S::LevelComplete,
       {S::InGame, S::LevelComplete}},
      {"VeverMessage is a shop-keeper-level state", {S::Map}, S::VeverMessage, {S::VeverMessage}},
      {"Connecting replaces WaitingForPlayer", {S::WaitingForPlayer}, S::Connecting, {S::Connecting}},
  };
  for (const Case& c : cases) {
    // Emptying the machine first keeps one case's states from leaking into the next.
    machine.resetStates({});
    for (S::Enum s : c.before)
      machine.setState(s);
    machine.setState(c.set);
    EXPECT_EQ(setStates(machine.getCurrentStates()), c.after) << c.what;
  }
}

TEST_F(StateMachineTest, HomeLayersFollowTheFillOrder) {
  EXPECT_EQ(machine.getHomeLayer(S::InGame), L::OutroLayer);
  EXPECT_EQ(machine.getHomeLayer(S::Mainmenu), L::MainLayer);
  // The state with number 17 is checked only through its value; the test expects it to live in
  // LevelState.
  EXPECT_EQ(machine.getHomeLayer(static_cast<S::Enum>(17)), L::LevelState);
  EXPECT_EQ(machine.getHomeLayer(S::Loading), L::NoLayer);
  // InGameLayer holds no states, so no state uses it as its home layer.
  EXPECT_TRUE(machine.getLayerStates(L::InGameLayer).isEmpty());
}

TEST_F(StateMachineTest, SetOperationsOnWholeSets) {
  // Both states of one layer given together end up set.
  machine.setState(S::Shop);
  machine.setState(S::WeaponSelection);
  // Shop and WeaponSelection were set one at a time, yet setStates with Shop and Map keeps
  // WeaponSelection, and both given states end up set.
  machine.setStates({S::Shop, S::Map});
  EXPECT_EQ(setStates(machine.getCurrentStates()), (std::vector<int>{S::Shop, S::Map, S::WeaponSelection}));

  machine.unSetStates({S::Map, S::WeaponSelection});
  EXPECT_EQ(setStates(machine.getCurrentStates()), (std::vector<int>{S::Shop}));

  // MainLayer's member list includes InGame.
  machine.resetStates({S::InGame, S::Mainmenu, S::Outro, S::Loading});
  // Clearing MainLayer removes InGame and Mainmenu but leaves Outro and Loading.
  machine.unSetLayer(L::MainLayer);
  EXPECT_EQ(setStates(machine.getCurrentStates()), (std::vector<int>{S::Loading, S::Outro}));

  machine.unSetState(S::Loading);
  EXPECT_FALSE(machine.isStateSet(S::Loading));
  EXPECT_TRUE(machine.isStateSet(S::Outro));
}

TEST_F(StateMachineTest, OutOfRangeStatesAreRefusedWithAWarning) {
  MessageCapture capture;
  machine.setState(S::InGame);
  // Each value is outside the state range; three warnings are expected per value, matching the
  // three calls in the loop body.
  for (int bad : {-1, 72, 200}) {
    capture.clear();
    machine.setState(static_cast<S::Enum>(bad));
    machine.unSetState(static_cast<S::Enum>(bad));
    EXPECT_FALSE(machine.isStateSet(static_cast<S::Enum>(bad)));
    EXPECT_EQ(capture.warnings.size(), 3u) << bad;
  }
  // An out-of-range layer number is also refused, and the check on fatals below shows it is not
  // treated as fatal.
  machine.unSetLayer(static_cast<L::Enum>(12));
  VantelGlobalStates set;
  // Setting state 72 directly on a set also has no effect, so the set stays empty.
  set.set(static_cast<S::Enum>(72));
  EXPECT_TRUE(set.isEmpty());
  EXPECT_EQ(setStates(machine.getCurrentStates()), (std::vector<int>{S::InGame}));
  EXPECT_EQ(capture.fatals.size(), 0u);
}

TEST_F(StateMachineTest, HoldersAreToldOnTheNextTickOnlyOfRealChanges) {
  RecordingHolder holder;
  // Slot: a holder in InGame gets local state 1; when no slot matches it gets the default 9.
  holder.addStateSlot({S::InGame}, 1, 9);
  machine.setState(S::InGame);
  EXPECT_TRUE(holder.told.empty()); // nothing at once
  tick();
  EXPECT_EQ(holder.told, (std::vector<int>{1}));
  tick();
  EXPECT_EQ(holder.told.size(), 1u); // no change, no call

  // Two changes within one frame that cancel each other out tell nobody.
  machine.setState(S::Loading);
  machine.unSetState(S::Loading);
  tick();
  EXPECT_EQ(holder.told.size(), 1u);

  // A change that keeps the chosen local state is still told.
  machine.setState(S::Loading);
  tick();
  EXPECT_EQ(holder.told, (std::vector<int>{1, 1}));

  // Editor-style direct replacement is delivered the same way.
  machine.resetStates({});
  tick();
  EXPECT_EQ(holder.told, (std::vector<int>{1, 1, 9}));
}

TEST_F(StateMachineTest, HolderSlotChoice) {
  struct Case {
    const char* what;
    std::vector<S::Enum> states;
    int expected;
  };
  RecordingHolder holder;
  holder.addStateSlot({S::InGame}, 1, 7);
  // Among matching slots the one with more states in its mask wins, so with InGame and MenuVisible
  // set this slot beats the InGame-only slot.
  holder.addStateSlot({S::InGame, S::MenuVisible}, 2, 0); // 0 keeps the default 7
  holder.addStateSlot({S::Shop}, 3, 0);
  holder.addStateSlot({S::Shop}, 4, 0); // equal mask: the first added decides
  holder.addStateSlot({}, 5, 0);        // an empty mask never wins
  holder.addStateSlot({S::Map}, -1, 0); // a match with -1 counts as no match
  const Case cases[] = {
      {"most specific slot wins", {S::InGame, S::MenuVisible}, 2},
      {"one state of two", {S::InGame}, 1},
      {"no slot matches: default", {S::Mainmenu}, 7},
      {"equal masks: first added", {S::Shop}, 3},
      {"matching -1 slot", {S::Map}, 7},
  };
  for (const Case& c : cases) {
    holder.told.clear();
    VantelGlobalStates set;
    for (S::Enum s : c.states)
      set.set(s);
    // Calls the holder directly, bypassing the machine and the tick, so only the slot choice is
    // tested.
    holder.onGlobalStatesChanged(set);
    EXPECT_EQ(holder.told, (std::vector<int>{c.expected})) << c.what;
  }
}

TEST_F(StateMachineTest, DefaultLocalStateRules) {
  RecordingHolder first;
  // The first slot sets the default even when it is 0; later slots change it only with a nonzero
  // value, so 5 replaces 0 and the following 0 leaves 5.
  first.addStateSlot({S::InGame}, 1, 0); // the first slot always sets a default
  EXPECT_EQ(first.getDefaultLocalState(), 0);
  first.addStateSlot({S::Shop}, 2, 5);
  EXPECT_EQ(first.getDefaultLocalState(), 5);
  first.addStateSlot({S::Map}, 3, 0);
  EXPECT_EQ(first.getDefaultLocalState(), 5);

  // A holder without slots is not told anything.
  RecordingHolder empty;
  machine.setState(S::InGame);
  tick();
  EXPECT_TRUE(empty.told.empty());
}

TEST_F(StateMachineTest, HoldersInRegistrationOrderAndLeavingKeepsTheOthersInOrder) {
  std::vector<int> order;
  struct OrderHolder : VantelStateHolder {
    std::vector<int>* order;
    int id;
    OrderHolder(std::vector<int>* o, int i) : order(o), id(i) { addStateSlot({S::InGame}, 1, 0); }
    void setLocalState(int) override { order->push_back(id); }
  };
  OrderHolder a(&order, 1);
  // Created on the heap so that it can be removed between the other two holders.
  auto* b = new OrderHolder(&order, 2);
  OrderHolder c(&order, 3);
  EXPECT_EQ(machine.getHolderCount(), 3);
  machine.setState(S::InGame);
  tick();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  delete b;
  order.clear();
  // Any change of state is enough to start a new notification pass.
  machine.setState(S::Loading);
  tick();
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST_F(StateMachineTest, HoldersMayComeAndGoWhileBeingTold) {
  // A holder that deletes the next one and creates a new one while told.
  struct Victim : VantelStateHolder {
    int calls = 0;
    Victim() { addStateSlot({S::InGame}, 1, 0); }
    void setLocalState(int) override { ++calls; }
  };
  struct Killer : VantelStateHolder {
    Victim** victim;
    std::unique_ptr<Victim> spawned;
    explicit Killer(Victim** v) : victim(v) { addStateSlot({S::InGame}, 1, 0); }
    void setLocalState(int) override {
      delete *victim;
      *victim = nullptr;
      spawned = std::make_unique<Victim>();
    }
  };
  Victim* victim = nullptr;
  // Killer registers before the victim, so it is told first and deletes the victim before the
  // victim's turn.
  Killer killer(&victim);
  victim = new Victim();
  machine.setState(S::InGame);
  tick();
  EXPECT_EQ(victim, nullptr);
  ASSERT_TRUE(killer.spawned);
  EXPECT_EQ(killer.spawned->calls, 1); // appended during the pass: told in it
  // Killer and the spawned victim remain registered.
  EXPECT_EQ(machine.getHolderCount(), 2);
}

TEST_F(StateMachineTest, HolderOutlivingTheMachineLeavesSafely) {
  // A second machine becomes the global manager, so the holder constructed next registers with it.
  auto* machine2 = new VantelStateMachine();
  VantelStateMachine::sGlobalManager = machine2;
  auto* holder = new RecordingHolder();
  EXPECT_TRUE(machine2->hasHolder(holder));
  delete machine2;
  VantelStateMachine::sGlobalManager = nullptr;
  // The holder was still registered when its machine was deleted; its own destructor must not
  // reach back into that machine.
  delete holder; // must not touch the deleted machine
  // Puts the fixture's machine back for the rest of the test and for TearDown.
  VantelStateMachine::sGlobalManager = &machine;
}
