// The main program's developer start: a buggy on the test track under an
// input script, run headless as a child process.
#include <gtest/gtest.h>

#include <cstdio>

#include "ProgramRun.h"
#include "shell/ExitCode.h"

namespace {

bool trackBuilt() {
  std::filesystem::path data = ProgramRun::builtProgram().parent_path() / "../data";
  return std::filesystem::exists(data / "bin/torvalen") &&
         std::filesystem::exists(data / "levels/test_track.vscene") &&
         std::filesystem::exists(data / "prefabs/buggy/buggy.vprefab");
}

struct DriveReport {
  bool found = false;
  float progress = -1, metres = -1, length = 0, lateral = -1, kmh = 0, upright = 0;
};

DriveReport report(const std::string& log) {
  DriveReport r;
  auto pos = log.find("drive: track progress ");
  if (pos == std::string::npos)
    return r;
  r.found = std::sscanf(log.c_str() + pos,
                        "drive: track progress %f (%f m of %f m), lateral %f, %f km/h, upright %f",
                        &r.progress, &r.metres, &r.length, &r.lateral, &r.kmh, &r.upright) == 6;
  return r;
}

} // namespace

// Holding the throttle drives the buggy along the straight start of the
// test track, past its 50 m sector within 200 frames, upright.
TEST(DriveProgram, HeldThrottleDrivesTheBuggyAlongTheTestTrack) {
  if (!trackBuilt())
    GTEST_SKIP() << "the game's data (database, test track, buggy) is not built in this build";
  ProgramRun run;
  writeFile(run.folder / "throttle.txt", "# full throttle from the tenth frame on\n10 key Up down\n");
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "200", "--drive", "levels/test_track", "--input",
                           (run.folder / "throttle.txt").string()});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  DriveReport r = report(run.log());
  ASSERT_TRUE(r.found) << run.log();
  EXPECT_GT(r.metres, 50.0f);
  EXPECT_GT(r.kmh, 60.0f);
  EXPECT_GT(r.upright, 0.95f);
  EXPECT_NEAR(r.lateral, 0.5f, 0.2f);
}

// Without input the buggy stands on its wheels at the start.
TEST(DriveProgram, WithoutInputTheBuggyStandsAtTheStart) {
  if (!trackBuilt())
    GTEST_SKIP() << "the game's data (database, test track, buggy) is not built in this build";
  ProgramRun run;
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "120", "--drive", "levels/test_track"});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  DriveReport r = report(run.log());
  ASSERT_TRUE(r.found) << run.log();
  EXPECT_NEAR(r.metres, 8.0f, 1.0f);
  EXPECT_NEAR(r.kmh, 0.0f, 1.0f);
  EXPECT_GT(r.upright, 0.99f);
}

TEST(DriveProgram, AMissingSceneIsAFatalErrorNamingIt) {
  if (!trackBuilt())
    GTEST_SKIP() << "the game's data is not built in this build";
  ProgramRun run;
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "10", "--drive", "levels/no_such_track"});
  EXPECT_EQ(run.run(args), ExitFatal);
  EXPECT_NE(run.log().find("levels/no_such_track.vscene"), std::string::npos) << run.log();
}
