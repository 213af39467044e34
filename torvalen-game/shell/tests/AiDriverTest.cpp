// The developer start's AI driver: the game's own driver takes player 1's
// buggy in place of the human input, again for every new buggy (a respawn),
// and drives the first level of each act to its finish in a headless run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ProgramRun.h"
#include "ShellTestSupport.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "players/VantelPlayerManager.h"
#include "shell/DriveStart.h"
#include "shell/ExitCode.h"
#include "vehicles/VantelHumanInput.h"
#include "vehicles/VantelKIInputScriptable.h"

namespace {

class AiDriverStart : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("TorvalenEnginePlugin")); }
  static void TearDownTestSuite() { VisPluginManager_cl::UnloadAllEnginePlugins(); }
  void TearDown() override {
    players().deInitPlayer(PlayerNumber::Player1, nullptr);
    Vision::DeInitWorld();
  }
  static VantelPlayerManager& players() { return VantelPlayerManager::GlobalManager(); }
  // A buggy of player 1 as a spawn brings it: with the human input.
  static VantelBaseEntity* newBuggy() {
    auto* buggy = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
    EXPECT_EQ(buggy->AddComponent(new VantelHumanInput()), 1);
    players().deInitPlayer(PlayerNumber::Player1, nullptr);
    players().initPlayer(PlayerNumber::Player1, buggy);
    return buggy;
  }
  // One frame's camera and level-end step of the start (it loads no scene here).
  static void frame(DriveStart& start) {
    IVisCallbackDataObject_cl data(&Vantel::VantelCallback5);
    start.OnHandleCallback(&data);
  }

  WarningCollector warnings;
};

bool driven(VantelBaseEntity* buggy) {
  auto* driver = buggy->Components().GetComponentOfType<VantelKIInputScriptable>();
  return driver && !buggy->Components().GetComponentOfType<VantelHumanInput>() &&
         driver->getKeyCount() == 2 && !driver->removesWhenLost() && driver->getKey(1)->frontBack == 1.0f &&
         driver->getKey(1)->fireOption == 1;
}

} // namespace

TEST_F(AiDriverStart, TakesEveryNewBuggyOfPlayer1) {
  DriveStart drive("levels/none", true);
  VantelBaseEntity* first = newBuggy();
  frame(drive);
  EXPECT_TRUE(driven(first));
  const int components = first->Components().CountValid();
  frame(drive);
  EXPECT_EQ(first->Components().CountValid(), components) << "one driver only";
  VantelBaseEntity* respawned = newBuggy();
  EXPECT_FALSE(driven(respawned));
  frame(drive);
  EXPECT_TRUE(driven(respawned));

  DriveStart human("levels/none", false);
  VantelBaseEntity* third = newBuggy();
  frame(human);
  EXPECT_FALSE(driven(third));
  EXPECT_TRUE(third->Components().GetComponentOfType<VantelHumanInput>());
}

namespace {

bool levelsBuilt() {
  std::filesystem::path data = ProgramRun::builtProgram().parent_path() / "../data";
  return std::filesystem::exists(data / "bin/torvalen") &&
         std::filesystem::exists(data / "levels/riverbed_01.vscene") &&
         std::filesystem::exists(data / "levels/castle_01.vscene") &&
         std::filesystem::exists(data / "levels/underground_01.vscene") &&
         std::filesystem::exists(data / "prefabs/buggy/buggy.vprefab");
}

struct ActStart {
  const char* level;
  const char* frames; // some seconds beyond the AI's time to the finish (18, 27 and 37 s)
};

class AiDriverProgram : public ::testing::TestWithParam<ActStart> {};

} // namespace

// The AI driver alone brings player 1 from the level's spawner past every
// checkpoint to the finish, upright and on the road, on the easy difficulty
// through the level's enemies: they hurt it, but a driver that keeps going
// gets through.
TEST_P(AiDriverProgram, DrivesTheLevelToItsFinish) {
  if (!levelsBuilt())
    GTEST_SKIP() << "the game's levels are not built in this build";
  const ActStart& act = GetParam();
  ProgramRun run;
  auto args = run.standardArgs();
  args.insert(args.end(),
              {"--frames", act.frames, "--drive", std::string("levels/") + act.level, "--ai-driver", "--difficulty",
               "easy", "--until-complete"});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  const std::string log = run.log();
  EXPECT_NE(log.find("drive: the AI driver drives player 1's buggy (1)"), std::string::npos) << log;
  EXPECT_NE(log.find(std::string("level ") + act.level + ": level_end reached"), std::string::npos) << log;
  EXPECT_NE(log.find("drive: level complete after"), std::string::npos) << log;
  // Enemies may be left behind and removed; player 1's buggy never is.
  EXPECT_EQ(log.find("ENEMY LOST  (buggy"), std::string::npos) << log;
  EXPECT_EQ(log.find("Script error"), std::string::npos) << log;
  const std::size_t at = log.find("drive: track progress ");
  ASSERT_NE(at, std::string::npos) << log;
  float progress = 0, metres = 0, length = 0, lateral = 0, kmh = 0, upright = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at,
                        "drive: track progress %f (%f m of %f m), lateral %f, %f km/h, upright %f", &progress,
                        &metres, &length, &lateral, &kmh, &upright),
            6);
  // At the finish, which lies 105 m before the road's end (the road runs
  // on past it).
  EXPECT_GT(metres + 105.0f, 0.95f * length);
  EXPECT_NEAR(lateral, 0.5f, 0.3f);
  EXPECT_GT(upright, 0.9f);
  // The report tells what player 1 ended the level with: the coins the
  // driver picked up on the way (the game starts the next level's count at
  // the completion).
  const std::size_t player = log.find("drive: player 1 gold ");
  ASSERT_NE(player, std::string::npos) << log;
  float gold = 0, score = 0;
  int coins = -1;
  ASSERT_EQ(std::sscanf(log.c_str() + player, "drive: player 1 gold %f, score %f, coins %d", &gold, &score, &coins),
            3);
  EXPECT_GT(coins, 0) << log;
}

INSTANTIATE_TEST_SUITE_P(FirstLevelOfEachAct, AiDriverProgram,
                         ::testing::Values(ActStart{"riverbed_01", "1500"}, ActStart{"castle_01", "2000"},
                                           ActStart{"underground_01", "2600"}),
                         [](const ::testing::TestParamInfo<ActStart>& info) {
                           return std::string(info.param.level);
                         });
