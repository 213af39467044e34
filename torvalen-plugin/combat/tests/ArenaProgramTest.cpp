// The game itself, headless, in the combat arena: player 1 drives down the
// arena with the trigger held, collects the pick-ups on the way and shoots
// the practice targets ahead; the player's record shows the gold and score.
#include <gtest/gtest.h>

#include <cstdio>

#include "ProgramRun.h"

namespace {

bool arenaBuilt() {
  std::filesystem::path data = ProgramRun::builtProgram().parent_path() / "../data";
  return std::filesystem::exists(data / "bin/torvalen") &&
         std::filesystem::exists(data / "levels/test_arena.vscene") &&
         std::filesystem::exists(data / "prefabs/bullets/spittingeve.vprefab");
}

struct UnitCounts {
  int units = -1, hurt = -1, destroyed = -1;
};

// The first "drive: N damageable units, H hurt, D destroyed" of the log.
UnitCounts unitCounts(const std::string& log) {
  UnitCounts c;
  const auto at = log.rfind("drive: ", log.find("damageable units"));
  if (at != std::string::npos)
    std::sscanf(log.c_str() + at, "drive: %d damageable units, %d hurt, %d destroyed", &c.units, &c.hurt,
                &c.destroyed);
  return c;
}

} // namespace

TEST(ArenaProgram, PlayerOneShootsTargetsAndCollectsThePickUps) {
  if (!arenaBuilt())
    GTEST_SKIP() << "the game's data (database, arena, weapons) is not built in this build";
  ProgramRun run;
  writeFile(run.folder / "arena.txt", "# throttle with the trigger held, then brake and keep shooting\n"
                                      "10 key Up down\n"
                                      "10 mouse button left down\n"
                                      "150 key Up up\n"
                                      "150 key Down down\n"
                                      "200 key Down up\n");
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "720", "--drive", "levels/test_arena", "--input",
                           (run.folder / "arena.txt").string()});
  ASSERT_EQ(run.run(args), 0) << run.errors();
  const std::string log = run.log();

  float gold = -1, score = -1, health = -1;
  int coins = -1;
  auto at = log.find("drive: player 1 gold ");
  ASSERT_NE(at, std::string::npos) << log;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "drive: player 1 gold %f, score %f, coins %d, health %f", &gold,
                        &score, &coins, &health),
            4);
  // Four gold pieces (25 gold, 10 points each) and the crystal (50 points).
  EXPECT_FLOAT_EQ(gold, 100.0f);
  EXPECT_FLOAT_EQ(score, 90.0f);
  EXPECT_FLOAT_EQ(health, 1.0f); // the repair box stays for a hurt buggy

  const UnitCounts targets = unitCounts(log);
  EXPECT_EQ(targets.units, 3) << log;
  EXPECT_GE(targets.hurt, 2);
  EXPECT_GE(targets.destroyed, 1);
}

// Throttle and trigger held all the way: the buggy runs into the first
// target and keeps shooting it from close by (its guns stand higher than a
// single crate); the destroyed target goes and the buggy drives on past it.
TEST(ArenaProgram, HeldThrottleAndTriggerShootTheFirstTargetOutOfTheWay) {
  if (!arenaBuilt())
    GTEST_SKIP() << "the game's data (database, arena, weapons) is not built in this build";
  ProgramRun run;
  writeFile(run.folder / "hold.txt", "10 key Up down\n"
                                     "10 mouse button left down\n");
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "480", "--drive", "levels/test_arena", "--input",
                           (run.folder / "hold.txt").string()});
  ASSERT_EQ(run.run(args), 0) << run.errors();
  const std::string log = run.log();

  const UnitCounts targets = unitCounts(log);
  EXPECT_EQ(targets.units, 3) << log;
  EXPECT_GE(targets.destroyed, 1);
  float progress = -1.0f, metres = -1.0f, length = -1.0f;
  const auto at = log.find("drive: track progress ");
  ASSERT_NE(at, std::string::npos) << log;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "drive: track progress %f (%f m of %f m)", &progress, &metres, &length),
            3);
  // Where the buggy was after 5 s, well inside the arena: by the end of the
  // run it has crossed the finish and, while the results show, rolled on
  // past the end of the mapped road.
  const auto midway = log.find("drive: player 1 at 5 s: progress ");
  ASSERT_NE(midway, std::string::npos) << log;
  ASSERT_EQ(std::sscanf(log.c_str() + midway, "drive: player 1 at 5 s: progress %f", &progress), 1);
  // The first target stands at 110 m, its far face at 110.6 m.
  EXPECT_GT(progress * length, 111.0f);
}
