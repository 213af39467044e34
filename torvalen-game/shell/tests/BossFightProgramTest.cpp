// The three boss fights, headless, won by the AI driver with the trigger
// held: the boss keeps its lead of about 20 m, its turrets hurt the buggy,
// its three stages are entered in turn while their parts' damage grows, it
// is defeated and the level completes (the last boss's defeat ends the
// story with the outro); the same seed plays the same fight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace {

bool bossesBuilt() {
  std::filesystem::path data = ProgramRun::builtProgram().parent_path() / "../data";
  return std::filesystem::exists(data / "bin/torvalen") &&
         std::filesystem::exists(data / "levels/boss_mantis.vscene") &&
         std::filesystem::exists(data / "prefabs/bosses/mantis.vprefab");
}

struct Fight {
  std::vector<int> stages;        // "boss: stage N" in order
  std::vector<float> leads;       // "boss: lead L m at S s, stage N", once a stage runs
  std::vector<int> damageSteps;   // "boss: stage N part at P% damage": N * 1000 + P, in order
  bool defeated = false;
  bool storyEnded = false;        // "boss: the story ends"
  std::string tally;              // the "drive: level complete ..." line
  float lowestHealth = 2.0f;      // player 1's, every 5 s until the level completes
};

Fight fightOf(const std::string& log) {
  Fight f;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    int stage = 0, percent = 0, second = 0;
    float lead = 0.0f;
    const auto at = line.find("boss: ");
    if (at != std::string::npos) {
      const char* text = line.c_str() + at;
      if (std::sscanf(text, "boss: lead %f m at %d s, stage %d", &lead, &second, &stage) == 3) {
        if (stage >= 1)
          f.leads.push_back(lead);
      } else if (std::sscanf(text, "boss: stage %d part at %d%% damage", &stage, &percent) == 2) {
        f.damageSteps.push_back(stage * 1000 + percent);
      } else if (std::sscanf(text, "boss: stage %d", &stage) == 1) {
        f.stages.push_back(stage);
      } else if (line.find("boss: defeated") != std::string::npos) {
        f.defeated = true;
      } else if (line.find("boss: the story ends") != std::string::npos) {
        f.storyEnded = true;
      }
    }
    float progress = 0.0f, health = 0.0f;
    const auto player = line.find("drive: player 1 at ");
    if (player != std::string::npos && f.tally.empty() &&
        std::sscanf(line.c_str() + player, "drive: player 1 at %d s: progress %f, health %f", &second, &progress,
                    &health) == 3)
      f.lowestHealth = std::min(f.lowestHealth, health);
    const auto complete = line.find("drive: level complete ");
    if (complete != std::string::npos && f.tally.empty())
      f.tally = line.substr(complete);
  }
  return f;
}

std::string runFight(const std::string& boss, const char* frames = "2400") {
  ProgramRun run;
  writeFile(run.folder / "fire.txt", "10 mouse button left down\n");
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", frames, "--seed", "7", "--drive", "levels/boss_" + boss, "--ai-driver",
                           "--input", (run.folder / "fire.txt").string()});
  EXPECT_EQ(run.run(args), 0) << run.errors();
  return run.log();
}

class BossFightProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(BossFightProgram, TheAiDriverBeatsTheBossAndTheLevelCompletes) {
  if (!bossesBuilt())
    GTEST_SKIP() << "the game's data (boss levels and prefabs) is not built in this build";
  const std::string log = runFight(GetParam());
  const Fight fight = fightOf(log);
  EXPECT_EQ(fight.stages, (std::vector<int>{1, 2, 3})) << log;
  // Each stage's part takes damage in steps before the next stage begins.
  EXPECT_EQ(fight.damageSteps,
            (std::vector<int>{1025, 1050, 1075, 2025, 2050, 2075, 3025, 3050, 3075}));
  EXPECT_TRUE(fight.defeated) << log;
  // The level completes; the story's last boss ends the story instead of
  // the level's results: the drive hands over to the game, which loads the
  // outro.
  const bool last = std::string(GetParam()) == "metalcount";
  EXPECT_EQ(fight.storyEnded, last) << log;
  EXPECT_FALSE(fight.tally.empty()) << log;
  const char* const outro = "VantelLevelManager: loading levels/cutscene_outro.vscene";
  EXPECT_EQ(log.find(outro) != std::string::npos, last) << log;
  if (last)
    EXPECT_LT(log.find("drive: level complete "), log.find(outro)) << log;
  // The boss sets off at its lowest speed as soon as the buggy comes within
  // its stopping distance, so the buggy never runs up close behind it; from
  // the third second of the fight on it keeps about 20 m ahead.
  ASSERT_GT(fight.leads.size(), 8u) << log;
  for (std::size_t i = 0; i < fight.leads.size(); ++i) {
    EXPECT_GT(fight.leads[i], 15.0f) << "second " << i + 1;
    if (i >= 2)
      EXPECT_NEAR(fight.leads[i], 20.0f, 5.0f) << "second " << i + 1;
  }
  // The boss's turrets hurt the buggy, though not to death.
  EXPECT_LT(fight.lowestHealth, 0.95f) << log;
  EXPECT_GT(fight.lowestHealth, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Bosses, BossFightProgram, ::testing::Values("mantis", "wellnesstrain", "metalcount"));

TEST(BossFightProgramRepeat, TheSameSeedPlaysTheSameFight) {
  if (!bossesBuilt())
    GTEST_SKIP() << "the game's data (boss levels and prefabs) is not built in this build";
  // The fight is over within 30 s of game time.
  const Fight first = fightOf(runFight("mantis", "1800"));
  const Fight second = fightOf(runFight("mantis", "1800"));
  ASSERT_NE(first.tally, "");
  EXPECT_EQ(first.tally, second.tally);
  EXPECT_EQ(first.leads, second.leads);
}

} // namespace
