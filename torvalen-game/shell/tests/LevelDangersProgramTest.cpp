// What ends or interrupts a level for a player, run headless in the story's
// first level: torvalen running out while the buggy stands still, and a
// buggy driven off the road.
#include <gtest/gtest.h>

#include <cstdio>

#include "ProgramRun.h"
#include "shell/ExitCode.h"

namespace {

bool firstLevelBuilt() {
  std::filesystem::path data = ProgramRun::builtProgram().parent_path() / "../data";
  return std::filesystem::exists(data / "bin/torvalen") &&
         std::filesystem::exists(data / "levels/riverbed_01.vscene") &&
         std::filesystem::exists(data / "prefabs/buggy/buggy.vprefab");
}

struct Report {
  bool found = false;
  float progress = -1, metres = -1, length = 0, lateral = -1, kmh = 0, upright = 0;
  float gold = 0, score = 0, health = -1, torvalen = -1;
  int coins = 0;
  char life[16] = {};
};

Report report(const std::string& log) {
  Report r;
  auto track = log.find("drive: track progress ");
  auto player = log.find("drive: player 1 gold ");
  if (track == std::string::npos || player == std::string::npos)
    return r;
  r.found = std::sscanf(log.c_str() + track,
                        "drive: track progress %f (%f m of %f m), lateral %f, %f km/h, upright %f",
                        &r.progress, &r.metres, &r.length, &r.lateral, &r.kmh, &r.upright) == 6 &&
            std::sscanf(log.c_str() + player,
                        "drive: player 1 gold %f, score %f, coins %d, health %f, torvalen %f, %15s", &r.gold,
                        &r.score, &r.coins, &r.health, &r.torvalen, r.life) == 6;
  return r;
}

} // namespace

// A level of the chain drains the torvalen from the start: 60 units last a
// minute, and five seconds after they ran out the player dies (the unit
// tests of the player component check the minute and the grace period).
TEST(LevelDangersProgram, StandingStillInALevelTheTorvalenRunsOut) {
  if (!firstLevelBuilt())
    GTEST_SKIP() << "the game's data (database, first level, buggy) is not built in this build";
  ProgramRun run;
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", std::to_string(60 * 67), "--drive", "levels/riverbed_01"});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  const Report r = report(run.log());
  ASSERT_TRUE(r.found) << run.log();
  EXPECT_FLOAT_EQ(r.torvalen, 0.0f);
  EXPECT_STREQ(r.life, "dead");
  EXPECT_FLOAT_EQ(r.health, 1.0f);
}

// Off the road the ground falls away; the fall below the level's death
// height costs a part of the buggy's health and puts it back on the track
// within a few seconds.
TEST(LevelDangersProgram, ABuggyDrivenOffTheRoadIsBackOnTheTrackWithinSeconds) {
  if (!firstLevelBuilt())
    GTEST_SKIP() << "the game's data (database, first level, buggy) is not built in this build";
  ProgramRun run;
  // Full throttle to the right from the start, then hands off: the buggy
  // leaves the road within the first second and a half.
  writeFile(run.folder / "offroad.txt",
            "10 key Up down\n10 key Right down\n100 key Up up\n100 key Right up\n");
  auto args = run.standardArgs();
  // Five seconds after the buggy left the road.
  args.insert(args.end(), {"--frames", std::to_string(100 + 5 * 60), "--drive", "levels/riverbed_01",
                           "--input", (run.folder / "offroad.txt").string()});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  const Report r = report(run.log());
  ASSERT_TRUE(r.found) << run.log();
  EXPECT_NE(run.log().find("resetted players"), std::string::npos) << run.log();
  EXPECT_GE(r.progress, 0.0f);
  EXPECT_GE(r.lateral, 0.0f);
  EXPECT_LE(r.lateral, 1.0f);
  EXPECT_GT(r.upright, 0.9f);
  // One fall's penalty: a quarter of the buggy's health.
  EXPECT_NEAR(r.health, 0.75f, 0.01f);
  EXPECT_STREQ(r.life, "alive");
  // The buggy came down below the road before it was put back: the report
  // of that landing says so, not the speed of the buggy put back at rest.
  const std::string log = run.log();
  const std::size_t landing = log.find("drive: landing at ");
  ASSERT_NE(landing, std::string::npos) << log;
  const std::string line = log.substr(landing, log.find('\n', landing) - landing);
  float landedAt = 0.0f, putBackAt = 0.0f;
  ASSERT_EQ(
      std::sscanf(line.c_str(),
                  "drive: landing at %f s, %*f m, after %*f s in the air: %*f km/h, then put back on the "
                  "track at %f s",
                  &landedAt, &putBackAt),
      2)
      << line;
  EXPECT_GT(putBackAt, landedAt) << line;
  EXPECT_LT(putBackAt, landedAt + 1.0f) << line;
}
