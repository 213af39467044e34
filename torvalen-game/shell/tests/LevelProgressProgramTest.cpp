// A generated level driven headless from its spawner to its finish: the
// program runs as a child process with full throttle from an input script on
// the straight progression test road.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "shell/ExitCode.h"

namespace {
bool levelBuilt() {
  std::filesystem::path data = ProgramRun::builtProgram().parent_path() / "../data";
  return std::filesystem::exists(data / "bin/torvalen") &&
         std::filesystem::exists(data / "levels/test_progress.vscene") &&
         std::filesystem::exists(data / "scripts/levels/test_progress.lua") &&
         std::filesystem::exists(data / "prefabs/buggy/buggy.vprefab");
}
} // namespace

TEST(LevelProgressProgram, DrivenFromTheSpawnerPastEveryCheckpointToTheFinish) {
  if (!levelBuilt())
    GTEST_SKIP() << "the game's data (database, progression test road, buggy) is not built in this build";
  ProgramRun run;
  writeFile(run.folder / "throttle.txt", "# full throttle from the tenth frame on\n10 key Up down\n");
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "1500", "--drive", "levels/test_progress", "--until-complete", "--input",
                           (run.folder / "throttle.txt").string()});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  const std::string log = run.log();
  // What the level's objects and the bookkeeping report, in this order.
  const std::vector<std::string> expected = {
      "level test_progress: player spawned buggy",
      "level test_progress: music Riverbed, difficulty", // the level script reaches the game's module
      "level test_progress: enemy_spawn_1 wants 1 racingtub_lvl1 (default) in front",
      "level test_progress: buggy passed checkpoint_1",
      "level test_progress: enemy_spawn_2 wants 1 hornet_lvl1 (driveby) in front",
      "level test_progress: buggy passed checkpoint_2",
      "level test_progress: buggy entered finish_zone",
      "level test_progress: level_end reached at progress",
      "Player1 Stats:", // the player manager's level-complete bookkeeping
      "drive: level complete after 2 checkpoints",
  };
  std::size_t at = 0;
  for (const std::string& line : expected) {
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
  // The level carries its own values, and the checkpoints and the road paid
  // torvalen and gold that reached the buggy.
  // The test road is not a level of the chain: no coins lie on it.
  EXPECT_NE(log.find("drive: level values loaded: enemies 2, coins 0,"), std::string::npos) << log;
  EXPECT_EQ(log.find("time stars 0 "), std::string::npos) << log;
  EXPECT_EQ(log.find("gold budget 0,"), std::string::npos) << log;
  const std::size_t stats = log.find("Player1 Stats: TotalTorvalen: ");
  ASSERT_NE(stats, std::string::npos);
  float torvalen = 0.0f, health = 0.0f, gold = 0.0f;
  ASSERT_EQ(std::sscanf(log.c_str() + stats, "Player1 Stats: TotalTorvalen: %f  TotalHealth: %f  TotalGold: %f",
                        &torvalen, &health, &gold),
            3)
      << log.substr(stats, 120);
  EXPECT_GT(torvalen, 0.0f) << log.substr(stats, 120);
  EXPECT_GT(gold, 0.0f) << log.substr(stats, 120);
  // The level script's calls of the game's module all succeed.
  EXPECT_EQ(log.find("Script error"), std::string::npos) << log;
  // Each checkpoint counts once and only one buggy drives.
  EXPECT_EQ(log.find("passed checkpoint_1", log.find("passed checkpoint_1") + 1), std::string::npos);
  EXPECT_EQ(log.find("spawned buggy", log.find("spawned buggy") + 1), std::string::npos);
}

// Without input the buggy stays at the spawner: no checkpoint, no finish.
TEST(LevelProgressProgram, StandingAtTheStartPassesNothing) {
  if (!levelBuilt())
    GTEST_SKIP() << "the game's data is not built in this build";
  ProgramRun run;
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "300", "--drive", "levels/test_progress"});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  const std::string log = run.log();
  EXPECT_NE(log.find("level test_progress: player spawned buggy"), std::string::npos) << log;
  EXPECT_EQ(log.find("passed checkpoint"), std::string::npos) << log;
  EXPECT_EQ(log.find("level complete"), std::string::npos) << log;
}
