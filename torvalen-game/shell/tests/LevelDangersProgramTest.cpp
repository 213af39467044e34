// What ends or interrupts a level for a player, run headless in the story's
// levels: torvalen running out while the buggy stands still, and a buggy
// driven off the road, at full throttle and slowly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "MenuKeyScript.h"
#include "ProgramRun.h"
#include "shell/ExitCode.h"

namespace {

bool levelBuilt(const std::string& level) {
  std::filesystem::path data = ProgramRun::builtProgram().parent_path() / "../data";
  return std::filesystem::exists(data / "bin/torvalen") &&
         std::filesystem::exists(data / ("levels/" + level + ".vscene")) &&
         std::filesystem::exists(data / "prefabs/buggy/buggy.vprefab");
}

bool firstLevelBuilt() {
  return levelBuilt("riverbed_01");
}

struct Report {
  bool found = false;
  float progress = -1, metres = -1, length = 0, lateral = -1, kmh = 0, upright = 0;
  float gold = 0, score = 0, health = -1, torvalen = -1;
  int coins = 0;
  char life[16] = {};
};

// The drive's closing tally of player 1's falls and of the frames its buggy
// spent beside the road (on no sector of the track).
struct Tally {
  bool found = false;
  int deaths = -1, falls = -1, offTheMap = -1;
};

Tally tally(const std::string& log) {
  Tally t;
  const auto at = log.find("drive: tally: ");
  const auto deaths = log.find("player deaths ", at);
  const auto off = log.find("frames off the map ", at);
  t.found = at != std::string::npos && deaths != std::string::npos && off != std::string::npos &&
            std::sscanf(log.c_str() + deaths, "player deaths %d, falls %d", &t.deaths, &t.falls) == 2 &&
            std::sscanf(log.c_str() + off, "frames off the map %d", &t.offTheMap) == 1;
  return t;
}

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

// Where the ground beside the road fell away as a slope too steep to drive
// back up and too gentle to fall from, a buggy that left the road slowly came
// to rest on it and slid down for up to 20 s before it passed the death
// height and was put back. Beside the road now lies a level shoulder, and at
// its brink the ground drops sheer into the ravine: a buggy that leaves the
// road slowly and drives on over the edge is put back on the road within five
// seconds of leaving it (300 of the headless run's 1/60 s frames), and one
// that steers back from the shoulder is back on the road within those five
// seconds (or, at worst, put back). The shoulder beside the raised edge of
// the bend's banked road lay in a trench up to 0.55 m below the edge, and a
// buggy steering back from it stood with its nose against the edge, its
// front wheels down in the trench, for the rest of the run.
TEST(LevelDangersProgram, ABuggyThatLeavesTheRoadSlowlyIsBackOnItWithinFiveSeconds) {
  constexpr int kFiveSeconds = 5 * 60;
  // Through the first bend of underground_03 at about 30 km/h on the pad's
  // throttle, then off the road over the left edge of the straight after it,
  // which the buggy leaves at about frame 902.
  constexpr int kTurnedOff = 900, kLeft = 902;
  struct Case {
    const char* name;
    const char* throttle; // the pad's trigger after the bend
    const char* steer;    // the stick, left, for 20 frames
    int steerBack;        // frames after it left the road: the stick right (0.6) for a second; 0: never
  };
  const Case cases[] = {
      {"at about 30 km/h, steering a little", "0.34", "-0.5", 0},
      {"at about 30 km/h, steering hard", "0.34", "-0.7", 0},
      {"speeding up, steering slightly", "0.5", "-0.3", 0},
      {"at about 30 km/h, steering back 13 frames after it left", "0.34", "-0.5", 13},
      {"at about 30 km/h, steering back 23 frames after it left", "0.34", "-0.5", 23},
  };
  if (!levelBuilt("underground_03"))
    GTEST_SKIP() << "the game's data (database, underground_03, buggy) is not built in this build";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run;
    MenuKeyScript script;
    script.text = std::string("5 pad 0 connect\n"
                              "10 pad 0 axis righttrigger 0.45\n"
                              "180 pad 0 axis righttrigger 0.34\n"
                              "430 pad 0 axis leftx 0.35\n"
                              "850 pad 0 axis leftx 0\n"
                              "860 pad 0 axis righttrigger ") +
                  c.throttle + "\n880 pad 0 axis leftx " + c.steer + "\n" + std::to_string(kTurnedOff) +
                  " pad 0 axis leftx 0\n";
    int frames = 0;
    if (c.steerBack > 0) {
      // The run ends six seconds after the turn off the road: by then the
      // buggy is back on it.
      const int back = kLeft + c.steerBack;
      script.text += std::to_string(back) + " pad 0 axis leftx 0.6\n" + std::to_string(back + 60) +
                     " pad 0 axis leftx 0\n";
      frames = kTurnedOff + 6 * 60;
    } else {
      script.frame = kTurnedOff + 1;
      script.waitFor("player 1 put back on the track", 30).closeWindow();
      // A last resort: 30 s of game time after the turn off the road.
      frames = script.frame + 30 * 60;
    }
    writeFile(run.folder / "offroad.txt", script.text);
    auto args = run.standardArgs();
    args.insert(args.end(), {"--no-drawing", "--seed", "1", "--frames", std::to_string(frames), "--drive",
                             "levels/underground_03", "--input", (run.folder / "offroad.txt").string()});
    ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
    const std::string log = run.log();
    const Tally t = tally(log);
    ASSERT_TRUE(t.found) << log;
    if (c.steerBack > 0)
      EXPECT_LE(t.falls, 1) << log;
    else
      EXPECT_EQ(t.falls, 1) << log;
    EXPECT_EQ(t.deaths, 0) << log;
    EXPECT_GT(t.offTheMap, 0) << log;
    EXPECT_LE(t.offTheMap, kFiveSeconds) << log;
    const Report r = report(log);
    ASSERT_TRUE(r.found) << log;
    // On the road at the end: put back, or driven back.
    EXPECT_GE(r.progress, 0.0f);
    EXPECT_GE(r.lateral, 0.0f);
    EXPECT_LE(r.lateral, 1.0f);
    EXPECT_GT(r.upright, 0.9f);
    EXPECT_STREQ(r.life, "alive");
  }
}

// At a third of the pad's trigger, a buggy steered off the road and back too
// late goes over the shoulder's brink slowly, its outer wheels first, and
// slides along the brink on its belly, its inner wheels on the shoulder. The
// shoulder's outer side hung straight down just inside its edge: the
// buggy's side rubbed on it, caught on the seam where the next stretch of it
// turned out, and stopped dead from 20 to 30 km/h, to stand on the brink
// off the track, where no put-back comes, for the rest of the run (5 to 7 s
// in these runs, up to 19 s in others). Where its side no longer caught, it
// could still lie with its belly's edge on the shoulder's outer band, its
// outer wheels over the ravine, the two wheels on the shoulder too weak at
// this throttle to pull it along against the belly's friction: it crawled
// for half a minute (riverbed_05 from 320). The band is slick now, beside a
// wall's flare too (castle_04 from 575: it stood there on the band, held by
// its belly). A flare's tip stood on the brink: a buggy sliding along the
// slick band met it with its nose square and stood (castle_04 from 650 on
// such a band); the tip stands out past the brink now. In these runs it
// drives on along the brink, back onto the shoulder, or tips into the
// ravine and is put back, and never stands for two seconds.
TEST(LevelDangersProgram, ABuggyGoingSlowlyOverTheShouldersBrinkDoesNotStandOnIt) {
  // The pad's trigger at 0.45 from the start and at 0.34 from frame 180 on
  // (about 30 km/h); from frame `steerAt` the stick at `stick` for 20 frames,
  // and `steerBack` frames later the other way (0.6) for a second. The run
  // ends 14 s after the stick returns.
  struct Case {
    const char* level;
    int steerAt;
    float stick;
    int steerBack;
  };
  const Case cases[] = {
      {"riverbed_03", 260, -0.7f, 30},
      {"riverbed_05", 310, -0.5f, 30},
      {"riverbed_05", 320, -0.5f, 30},
      {"riverbed_09", 200, -0.55f, 15},
      {"castle_04", 575, -0.7f, 35},
      {"castle_04", 600, -0.7f, 25},
      {"castle_04", 650, -0.5f, 35},
  };
  for (const Case& c : cases)
    if (!levelBuilt(c.level))
      GTEST_SKIP() << "the game's data (database, " << c.level << ", buggy) is not built in this build";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    ProgramRun run;
    const int back = c.steerAt + 20 + c.steerBack;
    char text[512];
    std::snprintf(text, sizeof text,
                  "5 pad 0 connect\n10 pad 0 axis righttrigger 0.45\n180 pad 0 axis righttrigger 0.34\n"
                  "%d pad 0 axis leftx %.2f\n%d pad 0 axis leftx 0\n%d pad 0 axis leftx 0.6\n"
                  "%d pad 0 axis leftx 0\n",
                  c.steerAt, c.stick, c.steerAt + 20, back, back + 60);
    writeFile(run.folder / "brink.txt", text);
    auto args = run.standardArgs();
    args.insert(args.end(), {"--no-drawing", "--seed", "1", "--frames", std::to_string(c.steerAt + 20 + 14 * 60),
                             "--drive", std::string("levels/") + c.level, "--input",
                             (run.folder / "brink.txt").string()});
    ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
    const std::string log = run.log();
    const Tally t = tally(log);
    ASSERT_TRUE(t.found) << log;
    EXPECT_GT(t.offTheMap, 0) << "the buggy never left the road\n" << log;
    EXPECT_LE(t.falls, 1) << log;
    EXPECT_EQ(t.deaths, 0) << log;
    // The drive report's place of the buggy, once a second: the longest
    // stretch of whole seconds in which it moved less than 0.3 m.
    std::vector<std::array<float, 3>> places;
    for (std::size_t at = log.find("drive: buggy at "); at != std::string::npos;
         at = log.find("drive: buggy at ", at + 1)) {
      float second = 0, x = 0, y = 0, z = 0;
      if (std::sscanf(log.c_str() + at, "drive: buggy at %f s: position %f %f %f", &second, &x, &y, &z) == 4)
        places.push_back({x, y, z});
    }
    ASSERT_GT(places.size(), 10u) << log;
    int standing = 0, longest = 0;
    for (std::size_t i = 1; i < places.size(); ++i) {
      const float moved = std::hypot(places[i][0] - places[i - 1][0], places[i][1] - places[i - 1][1],
                                     places[i][2] - places[i - 1][2]);
      standing = moved < 0.3f ? standing + 1 : 0;
      longest = std::max(longest, standing);
    }
    EXPECT_LT(longest, 2) << "the buggy stood for " << longest << " s\n" << log;
    const Report r = report(log);
    ASSERT_TRUE(r.found) << log;
    EXPECT_GT(r.upright, 0.9f);
    EXPECT_STREQ(r.life, "alive");
  }
}

// A fall that costs the last health (the fourth on normal) leaves the
// buggy's wreck in the ravine until the death menu: it lands on the ravine's
// floor, 30 m below the road, at about 50 m/s and lies there. It sank
// through the floor in 11 of the 17 levels where these falls kill, 5 to 22 m
// below it a second later and 240 to 320 m four seconds on: the chassis's
// box came down more than its height in one step. A wreck that came down
// tilted, a corner first, still sank half into the floor and then through
// it (castle_04 after longer turns off the road). The wreck is followed for
// four seconds after the death, or until the death menu stops the play, each
// second and at the end against the ground straight under it.
TEST(LevelDangersProgram, TheWreckOfAFatalFallLiesOnTheRavinesFloor) {
  constexpr int kSeconds = 4;
  constexpr float kHalfWreck = 1.4f; // the chassis is 2.8 m long
  // Full throttle and a turn to the right off the road for `turn` frames,
  // again after every put-back: the fourth fall kills. The next wait for a
  // put-back comes `pause` frames after the turn.
  struct Row {
    const char* level;
    int turn, pause;
  };
  // One level of each act, and the tilted landing.
  const Row rows[] = {
      {"riverbed_07", 30, 0}, {"castle_04", 30, 0}, {"underground_03", 30, 0}, {"castle_04", 70, 10}};
  for (const Row& row : rows)
    if (!levelBuilt(row.level))
      GTEST_SKIP() << "the game's data (database, " << row.level << ", buggy) is not built in this build";
  // Each row's run on its own: one that fails ends its own checks only.
  auto followTheWreck = [&](const Row& row) {
    MenuKeyScript script;
    script.frame = 10 + row.turn;
    script.text = "10 key Up down\n10 key Right down\n" + std::to_string(script.frame) + " key Right up\n";
    for (int fall = 0; fall < 3; ++fall) {
      script.waitFor("player 1 put back on the track", 10);
      script.text += std::to_string(script.frame) + " key Right down\n" +
                     std::to_string(script.frame + row.turn) + " key Right up\n";
      script.wait(row.turn + row.pause);
    }
    script.waitFor("drive: player 1's wreck followed for ", 10).closeWindow();
    ProgramRun run;
    writeFile(run.folder / "falls.txt", script.text);
    const int frames = script.frame + 60 * 60; // a last resort: the window's close ends the run
    auto args = run.standardArgs();
    args.insert(args.end(), {"--no-drawing", "--frames", std::to_string(frames), "--drive",
                             std::string("levels/") + row.level, "--difficulty", "normal", "--input",
                             (run.folder / "falls.txt").string()});
    ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
    const std::string log = run.log();
    const std::size_t died = log.find("drive: player 1 died at ");
    ASSERT_NE(died, std::string::npos) << log;
    EXPECT_NE(log.find(", by fall\n", died), std::string::npos) << log.substr(died, 200);
    // Each second's report until the death menu stopped the play (it comes
    // at once when the wreck lies still where the death camera cannot see
    // it), then where it lay at the end.
    auto expectOnTheGround = [&](std::size_t at, std::size_t position) {
      const std::string report = log.substr(at, log.find('\n', at) - at);
      float x = 0, y = 0, z = 0, speed = 0, ground = 0;
      // "ground none": no ground under it at all.
      ASSERT_EQ(
          std::sscanf(log.c_str() + position, "%f %f %f, %f m/s, ground %f", &x, &y, &z, &speed, &ground), 5)
          << report;
      // Its middle above the ground under it, as a wreck lying on it has, or
      // less than half a wreck's length below it: beside the ravine's wall
      // the ground found straight above the wreck's middle may be the wall's.
      EXPECT_GT(z, ground - kHalfWreck) << report;
    };
    const std::string followed = "drive: player 1's wreck followed for ";
    const std::size_t end = log.find(followed);
    ASSERT_NE(end, std::string::npos) << log;
    for (int second = 1; second <= kSeconds; ++second) {
      const std::string line = "drive: player 1's wreck " + std::to_string(second) + " s after the death at ";
      const std::size_t at = log.find(line);
      if (at == std::string::npos || at > end)
        break;
      SCOPED_TRACE(std::to_string(second) + " s after the death");
      expectOnTheGround(at, at + line.size());
    }
    SCOPED_TRACE("at the end of the follow");
    expectOnTheGround(end, log.find(": at ", end) + 5);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.level) + ", turns of " + std::to_string(row.turn) + " frames");
    followTheWreck(row);
  }
}
