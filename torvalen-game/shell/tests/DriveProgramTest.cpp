// The main program's developer start: a buggy on the test track under an
// input script, run headless as a child process.
#include <gtest/gtest.h>

#include <cstdio>

#include "MenuKeyScript.h"
#include "ProgramRun.h"
#include "engine/math/hkvVec3.h"
#include "shell/DriveEnemyReport.h"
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
  // What the player hears comes from where the view is, not from the
  // world's origin: the sound's listener rides with the camera.
  const std::string log = run.log();
  const auto at = log.find("drive: sound listener at ");
  ASSERT_NE(at, std::string::npos) << log;
  hkvVec3 listener, camera;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "drive: sound listener at %f %f %f, camera at %f %f %f", &listener.x,
                        &listener.y, &listener.z, &camera.x, &camera.y, &camera.z),
            6);
  EXPECT_LT((listener - camera).getLength(), 0.5f);
  EXPECT_GT(camera.getLength(), 30.0f) << "the camera followed the buggy away from the origin";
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

// The developer start stands in for the level manager only until a menu asks
// for a scene of the game: the pause menu's back-to-shop then loads the
// shop hub of the story's first act, its restart the driven scene again.
TEST(DriveProgram, ThePauseMenusEntriesLeadOnFromADriveStart) {
  if (!trackBuilt())
    GTEST_SKIP() << "the game's data (database, test track, buggy) is not built in this build";
  struct Case {
    int downs; // from the highlighted resume entry
    const char* loaded;
  };
  const Case cases[] = {{1, "VantelLevelManager: loading levels/shop_riverbed.vscene"},
                        {2, "VantelLevelManager: loading levels/test_track.vscene"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loaded);
    ProgramRun run;
    std::string script = "30 key Escape down\n33 key Escape up\n";
    for (int i = 0; i < c.downs; ++i)
      script +=
          std::to_string(60 + 20 * i) + " key Down down\n" + std::to_string(63 + 20 * i) + " key Down up\n";
    script += "120 key Enter down\n123 key Enter up\n";
    writeFile(run.folder / "menu.txt", script);
    auto args = run.standardArgs();
    args.insert(args.end(), {"--frames", "200", "--drive", "levels/test_track", "--input",
                             (run.folder / "menu.txt").string()});
    ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
    const std::string log = run.log();
    EXPECT_NE(log.find("drive: the game loads its own scenes from here on"), std::string::npos) << log;
    EXPECT_NE(log.find(c.loaded), std::string::npos) << log;
  }
}

// Once the game loads its own scenes (a menu's scene, the outro after the
// last boss), the drive reports no more: its player is no longer there. The
// run watches two of the enemy report's intervals of the new scene.
TEST(DriveProgram, AfterTheGameTakesOverTheDriveReportsNoMore) {
  if (!trackBuilt() || !std::filesystem::exists(ProgramRun::builtData() / "levels/boss_metalcount.vscene"))
    GTEST_SKIP() << "the game's data (database, test track, last boss, buggy) is not built in this build";
  struct Case {
    const char* scene;
    const char* keys;
    const char* loaded;
  };
  const Case cases[] = {
      // The pause menu's back to the shop.
      {"levels/test_track",
       "30 key Escape down\n33 key Escape up\n60 key Down down\n63 key Down up\n"
       "120 key Enter down\n123 key Enter up\n",
       "VantelLevelManager: loading levels/shop_riverbed.vscene"},
      // Full throttle and fire beat the last boss, whose end of the story
      // brings the outro.
      {"levels/boss_metalcount", "10 key Up down\n10 key Space down\n",
       "VantelLevelManager: loading levels/cutscene_outro.vscene"},
  };
  constexpr const char* handOver = "drive: the game loads its own scenes from here on";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    ProgramRun run;
    MenuKeyScript script;
    script.text = c.keys;
    script.frame = 130;
    script.waitFor(handOver, 0)
        .waitFor(c.loaded, 0)
        .wait(int(2 * DriveEnemyReport::ReportInterval * 60 + 60));
    script.closeWindow();
    writeFile(run.folder / "keys.txt", script.text);
    const int frames = script.frame + 4000; // a last resort: the window's close ends the run
    auto args = run.standardArgs();
    args.insert(args.end(), {"--frames", std::to_string(frames), "--drive", c.scene, "--input",
                             (run.folder / "keys.txt").string()});
    ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
    const std::string log = run.log();
    // The window's close ended the run, after the scene had run its course.
    int ran = frames;
    if (const auto at = log.find("Frame loop ended after "); at != std::string::npos)
      std::sscanf(log.c_str() + at, "Frame loop ended after %d frames", &ran);
    EXPECT_LT(ran, frames) << log;
    const std::size_t handedOver = log.find(handOver);
    ASSERT_NE(handedOver, std::string::npos) << log;
    EXPECT_NE(log.find(c.loaded, handedOver), std::string::npos) << log;
    EXPECT_EQ(log.find("drive: ", handedOver + 1), std::string::npos) << log.substr(handedOver);
  }
}

// A run that ends with the level (--until-complete) also ends once player 1
// is dead for good: no put-back comes, the level cannot be completed. The
// closing report gives the health at the death and what killed.
//   - Falls: full throttle and a short turn to the right drive the buggy off
//     the road of the story's first level, again after every put-back; each
//     fall costs a quarter of its health, the fourth kills it.
//   - Damage: on the hard difficulty the buggy drives a few metres and stops
//     in front of the two turrets of the ambush road, whose bullets shoot it
//     to pieces.
TEST(DriveProgram, ARunUntilTheLevelsEndEndsWhenPlayer1IsDeadForGood) {
  MenuKeyScript falls;
  falls.text = "10 key Up down\n10 key Right down\n40 key Right up\n";
  falls.frame = 40;
  for (int fall = 0; fall < 5; ++fall) {
    falls.waitFor("player 1 put back on the track", 10);
    falls.text += std::to_string(falls.frame) + " key Right down\n" + std::to_string(falls.frame + 30) +
                  " key Right up\n";
    falls.wait(30);
  }
  MenuKeyScript stop;
  stop.text = "10 key Up down\n70 key Up up\n70 key Down down\n110 key Down up\n";
  stop.frame = 110;
  struct Case {
    const char* scene;
    const char* difficulty;
    const MenuKeyScript& script;
    const char* death; // how it died, in the death's report
    const char* hit;   // the killing hit's end of the report, or none
    const char* tally;
  };
  const Case cases[] = {
      {"levels/riverbed_01", "normal", falls, "health 0.000, by fall\n", nullptr, "player deaths 1, falls "},
      {"levels/test_ambush", "hard", stop, "health 0.000, by shot (", " damage from nobody)\n",
       "player deaths 1, falls 0;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    if (!std::filesystem::exists(ProgramRun::builtData() / (std::string(c.scene) + ".vscene")))
      GTEST_SKIP() << c.scene << " is not built in this build";
    ProgramRun run;
    writeFile(run.folder / "keys.txt", c.script.text);
    const int frames = c.script.frame + 3000; // a last resort: the falls' frames come on top
    auto args = run.standardArgs();
    args.insert(args.end(),
                {"--no-drawing", "--frames", std::to_string(frames), "--drive", c.scene, "--difficulty",
                 c.difficulty, "--until-complete", "--input", (run.folder / "keys.txt").string()});
    ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
    const std::string log = run.log();
    const std::size_t dead = log.find("drive: player 1 is dead for good, the run ends at game time ");
    ASSERT_NE(dead, std::string::npos) << log;
    int ran = frames;
    if (const auto at = log.find("Frame loop ended after ", dead); at != std::string::npos)
      std::sscanf(log.c_str() + at, "Frame loop ended after %d frames", &ran);
    EXPECT_LT(ran, frames) << log;
    // The report that ends the run tells of the death, with the health it
    // left (none), and how it came; the level was not completed.
    const std::size_t player = log.find("drive: player 1 gold ", dead);
    ASSERT_NE(player, std::string::npos) << log.substr(dead);
    const std::string line = log.substr(player, log.find('\n', player) - player);
    EXPECT_NE(line.find(", health 0.000, "), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 6), ", dead") << line;
    const std::size_t died = log.find("drive: player 1 died at ", player);
    ASSERT_NE(died, std::string::npos) << log.substr(player);
    const std::string death = log.substr(died, log.find('\n', died) + 1 - died);
    EXPECT_NE(death.find(c.death), std::string::npos) << death;
    if (c.hit)
      EXPECT_NE(death.find(c.hit), std::string::npos) << death;
    EXPECT_NE(log.find(c.tally, dead), std::string::npos) << log.substr(dead);
    EXPECT_EQ(log.find("drive: level complete"), std::string::npos) << log;
    EXPECT_EQ(log.find("[info] player 1 put back", dead), std::string::npos) << log.substr(dead);
  }
}

// A drive start's level ends as the game's levels do: the results show and
// their continue leads to the hub, and the garage reached from there has its
// way back (the drive runs in the game's story mode).
TEST(DriveProgram, TheFinishShowsTheResultsAndTheGarageHasAWayBack) {
  if (!trackBuilt() || !std::filesystem::exists(ProgramRun::builtProgram().parent_path() /
                                                "../data/levels/test_progress.vscene"))
    GTEST_SKIP() << "the game's data (database, test road, buggy) is not built in this build";
  ProgramRun run;
  MenuKeyScript script;
  script.text = "20 key Up down\n1100 key Up up\n";
  script.frame = 1100;
  script.waitFor("VantelLevelCompleteScreen: level ", 900)
      .tap("Enter")
      .waitFor("loading levels/shop_riverbed.vscene", 0)
      .waitFor(shown::Greeting)
      .tap("Enter") // the shopkeeper's greeting
      .waitFor(shown::ChillOutArea)
      .tap("Enter") // the garage
      .waitFor("walks into the shop", 0)
      .waitFor(shown::ShopHelp)
      .tap("Enter", 200) // the shopkeeper's help on the first visit
      .tap("Escape", 200);
  writeFile(run.folder / "keys.txt", script.text);
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", std::to_string(script.frame + 600), "--drive", "levels/test_progress",
                           "--input", (run.folder / "keys.txt").string()});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  const std::string log = run.log();
  const std::size_t continued = log.find("VantelLevelCompleteScreen: continue after level");
  const std::size_t hub = log.find("VantelLevelManager: loading levels/shop_riverbed.vscene");
  ASSERT_NE(continued, std::string::npos) << log;
  ASSERT_NE(hub, std::string::npos) << log;
  EXPECT_LT(continued, hub) << log;
  EXPECT_NE(log.find("walks back to the chill-out area", hub), std::string::npos) << log;
}
