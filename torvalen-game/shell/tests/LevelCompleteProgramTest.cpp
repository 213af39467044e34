// A new story game played headless from its first level to the results and
// on: the program runs as a child process on a data folder whose first story
// level is the straight progression test road (so that full throttle alone
// reaches the finish), the level-complete screen counts the results, the
// player presses continue, the save slot takes the results and the next
// act's shop hub loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MenuKeyScript.h"
#include "ProgramRun.h"
#include "SlotFile.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "screens/TorvalenPlayerProfile.h"
#include "screens/TorvalenPlayerProfileManager.h"
#include "shell/ExitCode.h"

namespace {

namespace fs = std::filesystem;

fs::path builtData() {
  return ProgramRun::builtProgram().parent_path() / "../data";
}

// The story's first level, its scene and the road that stands in for it.
constexpr const char* kFirstLevel = "riverbed_01";
constexpr const char* kFirstLevelScene = "riverbed_01.vscene";
constexpr const char* kTestRoad = "test_progress.vscene";

bool gameBuilt() {
  const fs::path data = builtData();
  return fs::exists(ProgramRun::builtProgram().parent_path() / "libTorvalenEnginePlugin.so") &&
         fs::exists(data / "bin/torvalen") && fs::exists(data / "levels" / kFirstLevelScene) &&
         fs::exists(data / "levels" / kTestRoad) && fs::exists(data / "scripts/levels/test_progress.lua");
}

// What the level-complete screen reported when it showed the results.
struct ShownResults {
  int levelId = -1;
  float time = -1.0f;
  int enemies = -1, coins = -1, score = -1, rating = -1;
};

bool shownResults(const std::string& log, ShownResults& shown) {
  const auto pos = log.find("VantelLevelCompleteScreen: level ");
  return pos != std::string::npos &&
         std::sscanf(log.c_str() + pos,
                     "VantelLevelCompleteScreen: level %i complete in %f s: %i enemies, %i coins, score %i, "
                     "rating %i",
                     &shown.levelId, &shown.time, &shown.enemies, &shown.coins, &shown.score,
                     &shown.rating) == 6;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++n;
  return n;
}

// The input script: full throttle from the start, and Enter tapped every
// half second once the finish is near. A tap while the results count makes
// them count faster; the first tap after they have all been shown continues.
std::string playScript() {
  std::string script = "# full throttle\n10 key Up down\n";
  for (int frame = 600; frame <= 900; frame += 30)
    script += MenuKeyScript::tapAt(frame, "Enter");
  return script;
}

TEST(LevelCompleteProgram, FinishedStoryLevelShowsItsResultsAndContinuesToTheSavedNextAct) {
  if (!gameBuilt())
    GTEST_SKIP() << "the game plug-in, its database or the story's first level is not built in this build";
  ProgramRun run;
  const fs::path data = dataWithTestRoadFor(run.folder.path(), kFirstLevel);
  writeFile(run.folder / "play.txt", playScript());
  auto args = run.standardArgs();
  args.insert(args.end(), {"--data-dir", data.string(), "--set", "start=level", "--frames", "1000", "--input",
                           (run.folder / "play.txt").string()});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  const std::string log = run.log();

  // The flow, in this order.
  const std::vector<std::string> expected = {
      "VantelLoadingScreen: level 1 shows loading screen", // with the level's tips from the database
      std::string("VantelLevelManager: loading levels/") + kFirstLevelScene,
      "level test_progress: player spawned buggy",
      "level test_progress: level_end reached",
      "VantelLevelCompleteScreen: level 1 complete in",
      "VantelLevelCompleteScreen: continue after level 1",
      "Player1 Stats:", // the player manager's own level-complete bookkeeping
      "VantelLevelManager: loading levels/shop_riverbed.vscene", // act 1's shop hub
  };
  std::size_t at = 0;
  for (const std::string& line : expected) {
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
  // One finish, one tally, one continue; the level is not loaded again.
  EXPECT_EQ(count(log, "VantelLevelCompleteScreen: level "), 1u) << log;
  EXPECT_EQ(count(log, "VantelLevelCompleteScreen: continue"), 1u) << log;
  EXPECT_EQ(count(log, std::string("loading levels/") + kFirstLevelScene), 1u) << log;
  // Every save was read and written, every prefab and texture loaded.
  EXPECT_EQ(log.find("Savegame"), std::string::npos) << log;
  EXPECT_EQ(log.find("nicht laden"), std::string::npos) << log;
  EXPECT_EQ(log.find("Script error"), std::string::npos) << log;

  // The checkpoints' gold reached the player.
  float gold = -1.0f;
  const auto stats = log.find("Player1 Stats:");
  ASSERT_EQ(std::sscanf(log.c_str() + stats,
                        "Player1 Stats: TotalTorvalen: %*f TotalHealth: %*f TotalGold: %f", &gold),
            1)
      << log;
  EXPECT_GT(gold, 0.0f) << log;

  ShownResults shown;
  ASSERT_TRUE(shownResults(log, shown)) << log;
  // Full throttle on the 320 m road takes a few seconds of level time.
  EXPECT_GT(shown.time, 3.0f);
  EXPECT_LT(shown.time, 30.0f);

  // The slot as the game reads it: the level recorded with the results the
  // screen showed (its rating as the trophy), and the story at the next
  // level.
  const fs::path slotFile = run.folder / "hub/storage/1/saves/slot0_SP.sav";
  ASSERT_TRUE(fs::exists(slotFile)) << log;
  TorvalenPlayerProfileManager::SlotContents slot;
  std::string error;
  ASSERT_TRUE(readSlotFile(slotFile, slot, error)) << error;
  EXPECT_NE(slot.profile.levelId, shown.levelId);
  EXPECT_NE(slot.profile.levelId, 0);
  EXPECT_EQ(slot.levelId, slot.profile.levelId);
  ASSERT_EQ(slot.profile.scores.size(), 1u);
  const TorvalenLevelScore& played = slot.profile.scores[0];
  EXPECT_EQ(played.levelId, shown.levelId);
  EXPECT_NEAR(played.bestTime, shown.time, 0.01f);
  EXPECT_EQ(played.enemiesDefeated, shown.enemies);
  EXPECT_EQ(played.coinsCollected, shown.coins);
  EXPECT_EQ(played.score, shown.score);
  EXPECT_EQ(played.trophy, shown.rating);
  EXPECT_EQ(slot.profile.playerDied, 0);

  // The global profile took the same record as the level's best and the
  // furthest level moved on with the story.
  const std::string globalBytes = readFile(run.folder / "hub/storage/1/saves/global.sav");
  VMemoryInStream globalIn(globalBytes.data(), globalBytes.size(), "global.sav");
  VArchive global(&globalIn, "global.sav");
  std::uint8_t version = 0;
  std::int64_t saved = 0;
  VString description;
  std::int32_t level = 0, difficulty = 0;
  global >> version >> saved >> description >> level >> difficulty;
  ASSERT_FALSE(global.hasError());
  TorvalenPlayerProfile furthest;
  ASSERT_TRUE(furthest.read(global, error)) << error;
  EXPECT_EQ(furthest.levelId, slot.profile.levelId);
  ASSERT_NE(furthest.findScore(shown.levelId), nullptr);
  EXPECT_EQ(*furthest.findScore(shown.levelId), played);
}

// The story's loop: after the first level's results the act's hub loads;
// the player confirms the shopkeeper's greeting, goes to the map and starts
// the next level from it.
TEST(LevelCompleteProgram, FromTheResultsThroughTheHubAndTheMapToTheNextLevel) {
  if (!gameBuilt())
    GTEST_SKIP() << "the game plug-in, its database or the story's first level is not built in this build";
  ProgramRun run;
  const fs::path data = dataWithTestRoadFor(run.folder.path(), kFirstLevel);
  // Full throttle to the finish; Enter continues once the results have
  // counted up; in the hub, each once it shows, Enter confirms the greeting,
  // Right reaches the map, Enter opens it and Enter starts the highlighted
  // level.
  MenuKeyScript script;
  script.text = "10 key Up down\n";
  script.waitFor("VantelLevelCompleteScreen: level ", 0);
  script.text += std::to_string(script.frame) + " key Up up\n";
  script.wait(900)
      .tap("Enter")
      .waitFor("VantelLevelManager: loading levels/shop_riverbed.vscene", 0)
      .waitFor(shown::Greeting)
      .tap("Enter")
      .waitFor(shown::ChillOutArea)
      .tap("Right")
      .tap("Enter")
      .waitFor(shown::Map)
      .tap("Enter");
  writeFile(run.folder / "play.txt", script.text);
  // The drive to the finish comes on top of the script's frames.
  auto args = run.standardArgs();
  args.insert(args.end(),
              {"--data-dir", data.string(), "--set", "start=level", "--frames",
               std::to_string(script.frame + 1000), "--input", (run.folder / "play.txt").string()});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  const std::string log = run.log();
  const std::vector<std::string> expected = {
      "VantelLevelCompleteScreen: continue after level 1",
      "VantelLevelManager: loading levels/shop_riverbed.vscene",
      "VantelLevelManager: loading levels/riverbed_02.vscene",
  };
  std::size_t at = 0;
  for (const std::string& line : expected) {
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
}

// The pause key in the running level opens the pause menu (Escape is also
// the back key, which must not swallow it); its restart entry loads the
// level again, and the second run reaches the results.
TEST(LevelCompleteProgram, EscapePausesTheLevelAndItsMenuRestartsIt) {
  if (!gameBuilt())
    GTEST_SKIP() << "the game plug-in, its database or the story's first level is not built in this build";
  ProgramRun run;
  const fs::path data = dataWithTestRoadFor(run.folder.path(), kFirstLevel);
  // Full throttle; on the road the throttle (also the menus' up key) is let
  // go, Escape, Down past the greyed-out entry to the restart, Enter; full
  // throttle again in the restarted level, then, once the results show,
  // Enter taps through them.
  std::string script = "10 key Up down\n140 key Up up\n" + MenuKeyScript::tapAt(150, "Escape") +
                       MenuKeyScript::tapAt(200, "Down") + MenuKeyScript::tapAt(250, "Enter") +
                       "300 key Up down\n310 wait VantelLevelCompleteScreen: level 1 complete in\n";
  for (int frame = 320; frame <= 720; frame += 30)
    script += MenuKeyScript::tapAt(frame, "Enter");
  writeFile(run.folder / "play.txt", script);
  // The restarted level's drive to its finish comes on top of the script's
  // frames.
  auto args = run.standardArgs();
  args.insert(args.end(), {"--data-dir", data.string(), "--set", "start=level", "--frames", "1800", "--input",
                           (run.folder / "play.txt").string()});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  const std::string log = run.log();
  const std::string load = std::string("VantelLevelManager: loading levels/") + kFirstLevelScene;
  const std::size_t first = log.find(load);
  ASSERT_NE(first, std::string::npos) << log;
  const std::size_t again = log.find(load, first + load.size());
  ASSERT_NE(again, std::string::npos) << "the pause menu's restart did not load the level again\n" << log;
  // The first run never reached its finish; the restarted one did.
  EXPECT_EQ(log.rfind("level test_progress: level_end reached", again), std::string::npos) << log;
  EXPECT_NE(log.find("VantelLevelCompleteScreen: level 1 complete in", again), std::string::npos) << log;
}

} // namespace
