// The developer console commands, typed into the engine's action console,
// and the debug manager's lines and texts as the renderer receives them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/actions/VActionManager.h"
#include "engine/render/VisMessage_cl.h"
#include "engine/world/IVisGameRenderHook.h"
#include "engine/world/VisGame_cl.h"
#include "framework/DebugConsoleActions.h"
#include "framework/DebugManager.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelInventoryManager.h"
#include "players/VantelPlayerManager.h"

namespace {

using S = VantelStates;

// Builds the state machine, the player manager and the inventory manager as globals for each test.
// It then registers the console actions and the plugin's module with the engine's action console.
class DebugConsole : public ::testing::Test {
protected:
  void SetUp() override {
    VantelStateMachine::sGlobalManager = new VantelStateMachine();
    VantelPlayerManager::sGlobalManager = new VantelPlayerManager();
    VantelInventoryManager::sGlobalManager = new VantelInventoryManager();
    // A small inventory: 1 a buggy, 9 a primary weapon, 20 a secondary
    // weapon, 105 a ram; the ids between are holes.
    auto& objects = VantelInventoryManager::sGlobalManager->inventoryObjects;
    // Sized 106, so that 105 is the last valid index; any id of 106 or more lies outside the
    // inventory.
    objects.resize(106);
    const std::pair<unsigned, InventoryCategory::Enum> items[] = {{1, InventoryCategory::BuggyUpgrades},
                                                                  {9, InventoryCategory::Weapons},
                                                                  {20, InventoryCategory::SecondaryWeapons},
                                                                  {105, InventoryCategory::Rams}};
    for (const auto& [id, category] : items) {
      objects[id].id = id;
      objects[id].category = category;
    }
    // The actions are registered and the module is then handed to the console, so that typed
    // command names resolve to them.
    registerDebugConsoleActions();
    console().RegisterModule(&gTorvalenModule);
    console().clearOutput();
    // Reset here and again in TearDown, because the factor is a static and would otherwise carry
    // from one test into the next.
    DebugManager::JustGimmeTheMoneyFactor = 0.0f;
  }
  // The player is taken out of the level first, while the managers still exist. The managers are
  // then deleted in the reverse order of their creation, and each global is set to null.
  void TearDown() override {
    players().deInitPlayer(PlayerNumber::Player1, nullptr);
    delete VantelInventoryManager::sGlobalManager;
    VantelInventoryManager::sGlobalManager = nullptr;
    delete VantelPlayerManager::sGlobalManager;
    VantelPlayerManager::sGlobalManager = nullptr;
    delete VantelStateMachine::sGlobalManager;
    VantelStateMachine::sGlobalManager = nullptr;
    DebugManager::JustGimmeTheMoneyFactor = 0.0f;
  }

  static VActionManager& console() { return *Vision::GetActionManager(); }
  static VantelPlayerManager& players() { return *VantelPlayerManager::sGlobalManager; }
  // Player 1's global state is where the ID commands write their slots.
  static const PlayerGlobalState& player1() { return players().getPlayerGlobalState(PlayerNumber::Player1); }

  // A running level: player 1's buggy exists. It is marked dead, so that a
  // respawn only reports itself and builds no buggy.
  void enterLevel() {
    // Kept in the fixture, so the buggy lives until the player is taken out of the level again.
    buggy = new VantelBaseEntity();
    players().initPlayer(PlayerNumber::Player1, buggy);
    players().setPlayerDead(PlayerNumber::Player1, true);
  }

  MessageCapture messages;
  VSmartPtr<VantelBaseEntity> buggy;
};

TEST_F(DebugConsole, CommandsThroughTheActionConsole) {
  struct Case {
    const char* command;
    bool inLevel;
    VBool result;
    std::vector<std::string> printed;
    std::uint32_t PlayerGlobalState::*slot; // null: no slot checked
    std::uint32_t expected;
  };
  // A default-constructed state gives the buggy ID that every refused buggyID command must leave
  // untouched.
  const std::uint32_t initialBuggy = PlayerGlobalState().buggyId;
  // Per row: the typed command, whether a level is running, the result Execute must return, and
  // the exact console output. An optional pointer to a member picks the slot to check, along with
  // its expected value. Refused commands must leave the slot as it was after the reset.
  const Case cases[] = {
      {"buggyID 1", true, TRUE, {"changed buggy ID to 1", "resetted players"}, &PlayerGlobalState::buggyId, 1},
      {"buggyID", true, FALSE, {}, &PlayerGlobalState::buggyId, initialBuggy},
      {"buggyID five", true, FALSE, {}, &PlayerGlobalState::buggyId, initialBuggy},
      {"buggyID 9", true, FALSE, {"9 is no item for this slot"}, &PlayerGlobalState::buggyId, initialBuggy},
      {"buggyID 5", true, FALSE, {"5 is no item for this slot"}, &PlayerGlobalState::buggyId, initialBuggy},
      {"buggyID 4000", true, FALSE, {"4000 is no item for this slot"}, &PlayerGlobalState::buggyId, initialBuggy},
      {"buggyID 999", true, FALSE, {"999 is no item for this slot"}, &PlayerGlobalState::buggyId, initialBuggy},
      {"buggyID 1", false, FALSE, {"only in a running level"}, &PlayerGlobalState::buggyId, initialBuggy},
      {"gunID1 9", true, TRUE, {"changed primary weapon ID to 9", "resetted players"},
       &PlayerGlobalState::primaryWeaponId, 9},
      {"gunID1 999", true, TRUE, {"changed primary weapon ID to 999", "resetted players"},
       &PlayerGlobalState::primaryWeaponId, 999},
      {"gunID2 20", true, TRUE, {"changed secondary weapon ID to 20", "resetted players"},
       &PlayerGlobalState::secondaryWeaponId, 20},
      {"gunID2 105", true, FALSE, {"105 is no item for this slot"}, &PlayerGlobalState::secondaryWeaponId,
       PlayerGlobalState::EMPTY_SLOT},
      {"ramID1 105", true, TRUE, {"changed front ram ID to 105", "resetted players"},
       &PlayerGlobalState::frontRamId, 105},
      {"ramID2 105", true, TRUE, {"changed side ram ID to 105", "resetted players"},
       &PlayerGlobalState::sideRamId, 105},
      {"reset", true, TRUE, {"resetted players"}, nullptr, 0},
      {"reset", false, FALSE, {"only in a running level"}, nullptr, 0},
      {"justgimmethemoney 0.5", false, TRUE, {"The Shop is all yours..."}, nullptr, 0},
      {"justgimmethemoney 0", false, TRUE, {"So, you want to play again?"}, nullptr, 0},
      {"justgimmethemoney", false, FALSE, {}, nullptr, 0},
      {"gold", false, TRUE, {"max gold activated", "max gold activated"}, nullptr, 0},
      {"gui", false, TRUE, {}, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Each row starts from reset global states and an empty console output, and takes the player
    // out of the level again at its end.
    players().resetGlobalState();
    if (c.inLevel)
      enterLevel();
    console().clearOutput();
    EXPECT_EQ(console().Execute(c.command), c.result);
    EXPECT_EQ(console().getOutput(), c.printed);
    // Rows with a null slot check only the result and the output.
    if (c.slot)
      EXPECT_EQ(player1().*c.slot, c.expected);
    players().deInitPlayer(PlayerNumber::Player1, nullptr);
  }
}

TEST_F(DebugConsole, TheMoneyFactorAndTheGold) {
  ASSERT_TRUE(console().Execute("justgimmethemoney 0.5"));
  EXPECT_FLOAT_EQ(DebugManager::JustGimmeTheMoneyFactor, 0.5f);
  ASSERT_TRUE(console().Execute("justgimmethemoney 0"));
  EXPECT_EQ(DebugManager::JustGimmeTheMoneyFactor, 0.0f);

  // Gives the level's state a gold value of its own, so the test can see that the command writes
  // only the global states.
  PlayerLevelState atHand = players().getPlayerLevelState(PlayerNumber::Player1);
  atHand.gold = 120.0f;
  players().setPlayerLevelState(PlayerNumber::Player1, atHand);
  ASSERT_TRUE(console().Execute("gold"));
  // Both players' global gold is set to 99999, while the gold held in the running level's state
  // stays at 120.
  EXPECT_EQ(player1().gold, 99999);
  EXPECT_EQ(players().getPlayerGlobalState(PlayerNumber::Player2).gold, 99999);
  EXPECT_EQ(players().getPlayerLevelState(PlayerNumber::Player1).gold, 120.0f) << "the level's gold waits";
}

TEST_F(DebugConsole, GuiTypedTwiceLeavesTheStatesAsTheyWere) {
  VantelStateMachine& states = VantelStateMachine::GlobalManager();
  // Starts from a known pair of states, so a second gui can be checked to restore them exactly.
  states.resetStates({S::InGame, S::SinglePlayer});
  const VantelGlobalStates before = states.getCurrentStates();
  ASSERT_TRUE(console().Execute("gui"));
  EXPECT_TRUE(states.isStateSet(S::DisableGUI));
  EXPECT_TRUE(states.isStateSet(S::InGame));
  ASSERT_TRUE(console().Execute("gui"));
  EXPECT_FALSE(states.isStateSet(S::DisableGUI));
  EXPECT_TRUE(states.getCurrentStates() == before);
}

// Keeps what the debug manager hands the renderer.
struct RecordingHook : IVisGameRenderHook {
  struct Line {
    hkvVec3 start, end;
  };
  bool Project2D(const hkvVec3& p, float& x, float& y) override {
    if (p.y < 0.0f)
      return false; // behind the camera
    // The x and z coordinates are scaled by 10 and shifted by fixed offsets: (1, 5, 2) lands at
    // (10.75, 20.25).
    x = p.x * 10.0f + 0.75f;
    y = p.z * 10.0f + 0.25f;
    return true;
  }
  void DrawSingleLine(const hkvVec3& start, const hkvVec3& end, VColorRef, const VSimpleRenderState_t* state,
                      float) override {
    lines.push_back({start, end});
    states.push_back(state);
  }
  void HandleAllLightSources(float) override {}
  void HandleNodeTransitions() override {}

  std::vector<Line> lines;
  std::vector<const VSimpleRenderState_t*> states;
};

// Installs the recording hook as the game's render hook for the length of each test, then puts the
// previous one back.
class DebugDrawing : public ::testing::Test {
protected:
  void SetUp() override {
    previous = Vision::Game.GetRenderHook();
    Vision::Game.SetRenderHook(&hook);
  }
  void TearDown() override { Vision::Game.SetRenderHook(previous); }

  RecordingHook hook;
  IVisGameRenderHook* previous = nullptr;
  DebugManager manager;
};

TEST_F(DebugDrawing, CircleLinesTurnFromPlusXTowardsMinusY) {
  const hkvVec3 centre(10.0f, 20.0f, 5.0f);
  manager.drawCircle(centre, 1.0f, 4, VColorRef(255, 0, 0));
  // With 4 segments of radius 1, the corners run (1,0) → (0,-1) → (-1,0) → (0,1) and back to
  // (1,0), all relative to the centre.
  const float expected[4][4] = {{1, 0, 0, -1}, {0, -1, -1, 0}, {-1, 0, 0, 1}, {0, 1, 1, 0}};
  ASSERT_EQ(hook.lines.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const RecordingHook::Line& line = hook.lines[std::size_t(i)];
    EXPECT_NEAR(line.start.x - centre.x, expected[i][0], 1e-5f);
    EXPECT_NEAR(line.start.y - centre.y, expected[i][1], 1e-5f);
    EXPECT_NEAR(line.end.x - centre.x, expected[i][2], 1e-5f);
    EXPECT_NEAR(line.end.y - centre.y, expected[i][3], 1e-5f);
    // The circle lies flat in the centre's height; only x and y change.
    EXPECT_EQ(line.start.z, centre.z);
    EXPECT_EQ(line.end.z, centre.z);
    // Every line must be drawn with the manager's own debug-line render state.
    EXPECT_EQ(hook.states[std::size_t(i)], &manager.getDebugLineRenderState());
  }

  hook.lines.clear();
  // Zero and negative segment counts draw no lines at all.
  for (int segments : {0, -3})
    manager.drawCircle(centre, 1.0f, segments, VColorRef(255, 0, 0));
  EXPECT_TRUE(hook.lines.empty());

  // Many segments close the circle on its starting point.
  manager.drawCircle(centre, 2.0f, 64, VColorRef(0, 255, 0));
  ASSERT_EQ(hook.lines.size(), 64u);
  // With 64 segments, the last line must end at the first line's start, centre plus 2 in x, to
  // within 1e-3.
  EXPECT_NEAR(hook.lines.back().end.x, centre.x + 2.0f, 1e-3f);
  EXPECT_NEAR(hook.lines.back().end.y, centre.y, 1e-3f);
}

TEST_F(DebugDrawing, DirectionsOfTenUnitsAndNoneForZero) {
  manager.drawDirection(hkvVec3(0.0f, 3.0f, 4.0f), hkvVec3(1.0f, 1.0f, 1.0f), VColorRef(0, 0, 255));
  ASSERT_EQ(hook.lines.size(), 1u);
  // The direction (0, 3, 4) has length 5 and is scaled to 10, giving (0, 6, 8) from the start (1,
  // 1, 1). Its end therefore lies at y 7 and z 9.
  EXPECT_NEAR(hook.lines[0].end.y, 1.0f + 6.0f, 1e-5f);
  EXPECT_NEAR(hook.lines[0].end.z, 1.0f + 8.0f, 1e-5f);
  // A near-zero length and a NaN component both draw nothing, so the line count stays at 1.
  manager.drawDirection(hkvVec3(0.0f, 0.0000005f, 0.0f), hkvVec3(), VColorRef(0, 0, 255));
  manager.drawDirection(hkvVec3(NAN, 1.0f, 0.0f), hkvVec3(), VColorRef(0, 0, 255));
  EXPECT_EQ(hook.lines.size(), 1u);
}
TEST_F(DebugDrawing, TextOnlyWherePositionsProjectOnScreen) {
  Vision::Message.clear();
  DebugManager::printAtWorldPosition(hkvVec3(1.0f, 5.0f, 2.0f), "speed %i", 3);
  // Both texts are at y 5, which lies in front of the camera, so each one adds a message.
  DebugManager::printAtWorldPositionWithOffset(hkvVec3(1.0f, 5.0f, 2.0f), 0.0f, 50.0f, "%s", "below");
  EXPECT_EQ(Vision::Message.getPendingCount(), 2);
  // Y -5 is refused by the hook's projection, so no message is added.
  DebugManager::printAtWorldPosition(hkvVec3(1.0f, -5.0f, 2.0f), "behind");
  EXPECT_EQ(Vision::Message.getPendingCount(), 2) << "nothing for a point behind the camera";
  Vision::Message.clear();
}
} // namespace
