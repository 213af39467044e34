// The story played through by the game's AI driver: every level of the
// three acts and their boss fights, headless, one program run per level,
// each within a frame budget that follows the level's length (a boss fight's
// is fixed); one level of each act also on the easy and the hard difficulty,
// and two more of the underground on hard. Each run prints its tally
// (enemies spawned, killed and lost, player deaths and falls, frames off the
// map and stuck); player 1 is hurt on the way and its turrets stand on the
// road.
// Two runs with one seed tally alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TrackDescription.h"
#include "TrackGeometry.h"
#include "shell/ExitCode.h"

namespace {

constexpr int FramesPerSecond = 60;
// The frame budget of a level: its road at this average speed (the AI
// driver keeps about twice it; a third of it is the time stars' slowest
// pace), and a few seconds for the buggy's drop and start.
constexpr float BudgetSpeed = 15.0f; // metres a second
constexpr float BudgetExtraSeconds = 8.0f;
// A boss level's road runs on for as long as the fight may take; the fight
// is its length: the AI driver wins each in under 30 s of game time.
constexpr float BossFightSeconds = 60.0f;

bool bossLevel(const std::string& level) {
  return level.rfind("boss_", 0) == 0;
}

std::filesystem::path dataFolder() {
  return ProgramRun::builtProgram().parent_path() / "../data";
}

// The level's road length from its description (as the track builder
// builds it, without its run-out past the finish); 0 when it cannot be read.
float roadLength(const std::string& level) {
  TrackDescription description;
  if (!description.parseFile(std::string(TORVALEN_SOURCE_DIR) + "/data/tracks/levels/" + level + ".track"))
    return 0.0f;
  TrackGeometry geometry;
  return geometry.build(description) ? geometry.describedLength() : 0.0f;
}

int frameBudget(const std::string& level) {
  const float seconds = bossLevel(level) ? BossFightSeconds : roadLength(level) / BudgetSpeed;
  return static_cast<int>(std::ceil((seconds + BudgetExtraSeconds) * FramesPerSecond));
}

struct Tally {
  bool found = false;
  int spawned = 0, killed = 0, lost = 0, deaths = 0, falls = 0, offTheMap = 0, stuck = 0, frames = 0;
  std::string line;
};

Tally tallyOf(const std::string& log) {
  Tally t;
  const std::size_t at = log.find("drive: tally: ");
  if (at == std::string::npos)
    return t;
  t.line = log.substr(at, log.find('\n', at) - at);
  t.found = std::sscanf(t.line.c_str(),
                        "drive: tally: enemies spawned %d, killed %d, lost %d; player deaths %d, falls %d; "
                        "frames off the map %d, frames stuck %d, of %d",
                        &t.spawned, &t.killed, &t.lost, &t.deaths, &t.falls, &t.offTheMap, &t.stuck,
                        &t.frames) == 8;
  return t;
}

// The level values' enemy count at the level's end (the script has added
// the difficulty's difference by then); -1 when not logged.
int levelEnemies(const std::string& log) {
  const std::size_t at = log.find("drive: level values loaded: enemies ");
  int enemies = -1;
  if (at != std::string::npos)
    std::sscanf(log.c_str() + at, "drive: level values loaded: enemies %d", &enemies);
  return enemies;
}

// The heights above the road of the level's turrets, as the drive reports
// them every 5 s ("drive: enemy turret_lvlN at T s: ... height H above the
// road ...").
std::vector<float> turretHeights(const std::string& log) {
  std::vector<float> heights;
  const std::string marker = "drive: enemy turret_";
  for (std::size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1)) {
    const std::size_t height = log.find(", height ", at);
    float h = 0.0f;
    if (height != std::string::npos && height < log.find('\n', at) &&
        std::sscanf(log.c_str() + height, ", height %f above the road", &h) == 1)
      heights.push_back(h);
  }
  return heights;
}

std::vector<std::string> runArgs(const ProgramRun& run, const std::string& level, const char* difficulty,
                                 const char* seed) {
  std::vector<std::string> args = run.standardArgs();
  // Nothing looks at the pictures: the frames are left undrawn, which makes
  // a run several times cheaper.
  args.insert(args.end(), {"--frames", std::to_string(frameBudget(level)), "--drive", "levels/" + level,
                           "--ai-driver", "--until-complete", "--no-drawing", "--difficulty", difficulty,
                           "--seed", seed});
  return args;
}

struct Play {
  const char* level;
  const char* difficulty;
};

void PrintTo(const Play& play, std::ostream* out) {
  *out << play.level << " on " << play.difficulty;
}

std::vector<Play> plays() {
  std::vector<Play> all;
  static const char* const levels[] = {
      "riverbed_01",    "riverbed_02",    "riverbed_03",    "riverbed_04",    "riverbed_05",
      "riverbed_06",    "riverbed_07",    "riverbed_08",    "riverbed_09",    "riverbed_10",
      "castle_01",      "castle_02",      "castle_03",      "castle_04",      "castle_05",
      "castle_06",      "castle_07",      "castle_08",      "castle_09",      "castle_10",
      "underground_01", "underground_02", "underground_03", "underground_04", "underground_05",
      "underground_06", "underground_07", "underground_08", "underground_09", "underground_10",
      "boss_mantis",    "boss_wellnesstrain", "boss_metalcount"};
  for (const char* level : levels)
    all.push_back({level, "normal"});
  for (const char* level : {"riverbed_01", "castle_01", "underground_01"}) {
    all.push_back({level, "easy"});
    all.push_back({level, "hard"});
  }
  // Hard where it once was a sure death: spa tanks that ran into a turret
  // and held the buggy under fire; suckers beside it that emptied its
  // torvalen in the mud.
  for (const char* level : {"underground_06", "underground_07"})
    all.push_back({level, "hard"});
  return all;
}

bool levelBuilt(const std::string& level) {
  return std::filesystem::exists(dataFolder() / "bin/torvalen") &&
         std::filesystem::exists(dataFolder() / ("levels/" + level + ".vscene")) &&
         std::filesystem::exists(dataFolder() / "prefabs/buggy/buggy.vprefab");
}

class PlayThroughProgram : public ::testing::TestWithParam<Play> {};

} // namespace

// The AI driver finishes the level on the difficulty: every enemy the level
// counts appears, no script fails, player 1's buggy is never lost, and the
// buggy is not destroyed on the way. A boss level has no finish and no
// enemies of its own: its boss's defeat completes it.
TEST_P(PlayThroughProgram, TheAiDriverCompletesTheLevel) {
  const Play& play = GetParam();
  if (!levelBuilt(play.level))
    GTEST_SKIP() << "the game's levels are not built in this build";
  ASSERT_GT(roadLength(play.level), 100.0f) << "the description of " << play.level << " cannot be built";
  const bool boss = bossLevel(play.level);
  ProgramRun run;
  ASSERT_EQ(run.run(runArgs(run, play.level, play.difficulty, "1")), ExitNormal) << run.errors();
  const std::string log = run.log();
  const Tally tally = tallyOf(log);
  ASSERT_TRUE(tally.found) << log;
  std::printf("%s (%s, budget %d frames): %s\n", play.level, play.difficulty, frameBudget(play.level),
              tally.line.c_str());
  RecordProperty("tally", tally.line);
  if (boss)
    EXPECT_NE(log.find("boss: defeated"), std::string::npos) << log;
  else
    EXPECT_NE(log.find(std::string("level ") + play.level + ": level_end reached"), std::string::npos) << log;
  // The story's last boss ends the story: the outro follows instead of the
  // level's results, and the level counts as completed all the same.
  const bool storyEnds = std::string(play.level) == "boss_metalcount";
  EXPECT_EQ(log.find("boss: the story ends") != std::string::npos, storyEnds) << log;
  ASSERT_NE(log.find("drive: level complete after"), std::string::npos)
      << play.level << " was not completed within its " << frameBudget(play.level) << " frames; "
      << tally.line;
  EXPECT_EQ(log.find("Script error"), std::string::npos) << log;
  EXPECT_EQ(log.find("ENEMY LOST  (buggy"), std::string::npos) << log;
  // A boss level counts no enemies of its own.
  EXPECT_EQ(tally.spawned, levelEnemies(log)) << "the enemies that appeared are not those the level counts";
  if (!boss)
    EXPECT_GT(tally.spawned, 0);
  EXPECT_EQ(tally.deaths, 0);
  EXPECT_LE(tally.killed + tally.lost, tally.spawned);
  // The level is a fight: something on it (on the first roads only its
  // enemies, those ahead of the players too) hurts player 1 on the way.
  EXPECT_NE(log.find("drive: player 1 hurt at "), std::string::npos) << "nothing hurt player 1 on " << play.level;
  // Every turret stands on the road where it was put down, whether the road
  // climbed or fell since the players' place: its body (as tall as the gun)
  // rests on the road with its middle 0.9 m above it.
  for (float height : turretHeights(log))
    EXPECT_NEAR(height, 0.9f, 0.1f) << "a turret of " << play.level;
}

INSTANTIATE_TEST_SUITE_P(Story, PlayThroughProgram, ::testing::ValuesIn(plays()),
                         [](const ::testing::TestParamInfo<Play>& info) {
                           return std::string(info.param.level) + "_" + info.param.difficulty;
                         });

// One seed, one tally: two runs of a level side by side count the same
// enemies, deaths, falls and frames, and end at the same game time.
TEST(PlayThroughRepeat, TwoRunsWithOneSeedTallyAlike) {
  const std::string level = "riverbed_01";
  if (!levelBuilt(level))
    GTEST_SKIP() << "the game's levels are not built in this build";
  ProgramRun first, second;
  const pid_t a = first.start(runArgs(first, level, "normal", "4711"));
  const pid_t b = second.start(runArgs(second, level, "normal", "4711"));
  ASSERT_EQ(ProgramRun::finish(a), ExitNormal) << first.errors();
  ASSERT_EQ(ProgramRun::finish(b), ExitNormal) << second.errors();
  const Tally one = tallyOf(first.log()), two = tallyOf(second.log());
  ASSERT_TRUE(one.found && two.found);
  std::printf("%s twice with seed 4711:\n  %s\n  %s\n", level.c_str(), one.line.c_str(), two.line.c_str());
  EXPECT_EQ(one.line, two.line);
  const auto completion = [](const std::string& log) {
    const std::size_t at = log.find("drive: level complete after");
    return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
  };
  EXPECT_FALSE(completion(first.log()).empty());
  EXPECT_EQ(completion(first.log()), completion(second.log()));
}
