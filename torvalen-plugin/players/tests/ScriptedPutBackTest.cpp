// A level script puts the players back on the track with
// Vantel:ResetPlayers, here from a checkpoint as a level's script hears it:
// a place on the sectors puts the buggy back at that place's progress; a
// place off them has no progress, and nothing changes.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <iterator>
#include <string>

#include "LevelWorld.h"
#include "players/VantelCheckpointEntity.h"
#include "scripting/VantelLUACallbackHelper.h"

namespace scripted_put_back {
namespace {
constexpr auto P1 = PlayerNumber::Player1;

class ScriptedPutBack : public LevelWorld {
protected:
  void SetUp() override {
    // The game's script module, opened as the scripts start.
    VantelLUACallbackHelper::createGlobalManager();
    LevelWorld::SetUp();
    writeTextFile(data.file("scripts/levels/putback.lua"),
                  "function OnCheckpoint(self, buggy) Vantel:ResetPlayers(putBackAt) end\n");
    states.setState(VantelStates::SinglePlayer);
  }
  void TearDown() override {
    LevelWorld::TearDown();
    delete VantelLUACallbackHelper::sGlobalManager;
    VantelLUACallbackHelper::sGlobalManager = nullptr;
  }
  // Sets the place the level script puts the players back at.
  void putBackAt(const std::string& place) {
    lua_State* L = scripts.GetMasterState();
    ASSERT_EQ(luaL_dostring(L, ("putBackAt = " + place).c_str()), 0) << lua_tostring(L, -1);
  }
};
} // namespace

// Off the sectors the put-back had progress -1: the buggy was set at the
// track's start with all its progress lost (and from below the start's road
// its progress wrapped to the finish), and a fall's put-back that was due
// went with it. A place on the road still puts the buggy back.
TEST_F(ScriptedPutBack, APlaceOffTheSectorsIsRefusedAndChangesNothing) {
  struct Case {
    const char* name;
    const char* place;
    bool fallPending; // a fall's put-back is due when the script's comes
    bool putBack;
  };
  const Case cases[] = {
      {"beside the road", "Vision.hkvVec3(450, -20, 2)", false, false},
      {"below the road before its start", "Vision.hkvVec3(-5, 5, -3)", false, false},
      {"beside the road while a fall's put-back is due", "Vision.hkvVec3(450, -20, 2)", true, false},
      {"on the road", "Vision.hkvVec3(700, 5, 2)", false, true},
  };
  // One checkpoint for each case, passed in turn.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    place<VantelCheckpointEntity>("VantelCheckpointEntity", ("cp_" + std::to_string(i)).c_str(),
                                  200.0f + 100.0f * float(i), 5.0f, 0.0f, "scripts/levels/putback.lua");
  sectorsRead();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    VantelBaseEntity* buggy = manager.getPlayerEntity(P1);
    if (!buggy)
      buggy = manager.spawnPlayerBuggy(hkvVec3(150, 5, 1), hkvVec3(), P1, true, false);
    ASSERT_NE(buggy, nullptr);
    const hkvVec3 before = buggy->GetPosition();
    if (c.fallPending)
      manager.scheduleTemporaryDeathReset(hkvVec3(150, 5, 1), P1);
    const float pendingProgress = manager.getPendingResetProgress();
    putBackAt(c.place);
    const float progress = (205.0f + 100.0f * float(i)) / TrackLength;
    setProgress(P1, progress);
    capture.clear();
    gameTick();
    settle();
    VantelBaseEntity* now = manager.getPlayerEntity(P1);
    ASSERT_NE(now, nullptr);
    if (c.putBack) {
      EXPECT_NE(now, buggy);
      EXPECT_NEAR(now->GetPosition().x, 700.0f, 0.5f);
      EXPECT_TRUE(capture.sawMessage("player 1 put back on the track"));
      EXPECT_TRUE(capture.warnings.empty()) << capture.warnings.front();
      continue;
    }
    EXPECT_TRUE(capture.saw("ResetPlayers: the position")) << "no warning";
    EXPECT_FALSE(capture.sawMessage("put back"));
    EXPECT_EQ(now, buggy);
    EXPECT_FALSE(buggy->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
    EXPECT_TRUE(buggy->GetPosition().isEqual(before, 1e-4f));
    EXPECT_EQ(manager.getPendingResetPlayer(), c.fallPending ? P1 : PlayerNumber::NoPlayer);
    EXPECT_EQ(manager.getPendingResetProgress(), pendingProgress);
    if (c.fallPending) {
      manager.tick(1.05f); // the fall's put-back comes when it is due, a second after the fall
      settle();
      EXPECT_EQ(manager.getPendingResetPlayer(), PlayerNumber::NoPlayer);
      ASSERT_NE(manager.getPlayerEntity(P1), nullptr);
      EXPECT_NEAR(manager.getPlayerEntity(P1)->GetPosition().x, 150.0f, 0.5f); // where it fell
    }
  }
}
} // namespace scripted_put_back
