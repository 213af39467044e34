// The front end played as a new player plays it: the main program runs
// headless as a child process with its own online hub, driven by key
// scripts through the title screen, the game-mode, slot and difficulty
// menus, the options, help and credits, and from the story's last boss
// through the outro, its credits and the slides back to the main menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MenuKeyScript.h"
#include "ProgramRun.h"
#include "SlotFile.h"
#include "screens/TorvalenPlayerProfileManager.h"
#include "shell/ExitCode.h"

namespace {

namespace fs = std::filesystem;

fs::path builtData() {
  return ProgramRun::builtProgram().parent_path() / "../data";
}

bool gameBuilt() {
  return fs::exists(ProgramRun::builtProgram().parent_path() / "libTorvalenEnginePlugin.so") &&
         fs::exists(builtData() / "bin/torvalen") && fs::exists(builtData() / "levels/riverbed_01.vscene");
}

using Script = MenuKeyScript;

// From the start: the intro splash skipped, the main menu up with its
// first entry on offer highlighted.
Script titleScript() {
  Script s;
  s.tap("Space").waitFor(shown::MainMenu);
  return s;
}

// Where the online hub keeps the player's saves.
fs::path saves(const ProgramRun& run) {
  return run.folder / "hub/storage/1/saves";
}

// A screen the run showed drew a stand-in for missing art (the renderer
// names each such texture in the log).
bool showedPlaceholder(const std::string& log) {
  return log.find(" as a placeholder") != std::string::npos;
}

int runScript(ProgramRun& run, const Script& script, int frames, std::vector<std::string> extra = {}) {
  writeFile(run.folder / "keys.txt", script.text);
  auto args = run.standardArgs();
  args.insert(args.end(),
              {"--frames", std::to_string(frames), "--input", (run.folder / "keys.txt").string()});
  args.insert(args.end(), extra.begin(), extra.end());
  const int code = run.run(args);
  EXPECT_FALSE(showedPlaceholder(run.log())) << run.log();
  return code;
}

int framesRun(const std::string& log) {
  int frames = -1;
  const auto pos = log.find("Frame loop ended after ");
  if (pos != std::string::npos)
    std::sscanf(log.c_str() + pos, "Frame loop ended after %d frames", &frames);
  return frames;
}

// The lines in this order in the log.
::testing::AssertionResult inOrder(const std::string& log, const std::vector<std::string>& lines) {
  std::size_t at = 0;
  for (const std::string& line : lines) {
    const std::size_t found = log.find(line, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
  return ::testing::AssertionSuccess();
}

// A global profile whose furthest level is `level`, as the game writes it.
void writeGlobalProfile(const ProgramRun& run, int level) {
  writeGlobalProfileFile(saves(run), level);
}

TEST(MenuFlowProgram, ANewStoryStartsFromTheTitleScreen) {
  if (!gameBuilt())
    GTEST_SKIP() << "the game plug-in, its database or the story's levels are not built in this build";
  ProgramRun run;
  // Single Player, Story, the first (empty) slot, Normal.
  Script script = titleScript();
  script.tap("Enter").tap("Enter").tap("Enter").tap("Down").tap("Enter");
  ASSERT_EQ(runScript(run, script, script.frame + 400), ExitNormal) << run.errors();
  const std::string log = run.log();
  EXPECT_TRUE(inOrder(log, {"VantelLevelManager: loading levels/riverbed_01.vscene"}));
  EXPECT_EQ(log.find("Savegame"), std::string::npos) << log;
  ASSERT_TRUE(fs::exists(saves(run) / "slot0_SP.sav")) << log;
  const TorvalenPlayerProfileManager::SlotContents slot = readSlot(saves(run) / "slot0_SP.sav");
  EXPECT_EQ(slot.difficulty, 1);
  EXPECT_EQ(slot.profile.levelId, 1);
}

// After the loading screen's Continue the story's first level plays its own
// intro, which ends by itself: the buggy drops in with no further key. The
// developer start of the intro starts it the same way.
TEST(MenuFlowProgram, ANewStorysIntroEndsByItselfAndTheBuggyDropsIn) {
  if (!gameBuilt())
    GTEST_SKIP() << "the game plug-in, its database or the story's levels are not built in this build";
  for (const bool fromTheMenus : {true, false}) {
    ProgramRun run;
    // Single Player, Story, the first slot, Normal (or the developer start);
    // Continue once the level has loaded; then no key at all.
    Script script;
    std::vector<std::string> start = {"--set", "start=cutscene"};
    if (fromTheMenus) {
      script = titleScript();
      script.tap("Enter").tap("Enter").tap("Enter").tap("Down").tap("Enter");
      start.clear();
    }
    script.waitFor("VantelLevelManager: loading levels/riverbed_01.vscene", 0)
        .waitFor(shown::Continue)
        .tap("Enter");
    ASSERT_EQ(runScript(run, script, script.frame + 600, start), ExitNormal) << run.errors();
    const std::string log = run.log();
    EXPECT_TRUE(inOrder(log, {"VantelLevelManager: loading levels/riverbed_01.vscene",
                              "level riverbed_01: intro of 5.0 s", "level riverbed_01: intro over",
                              "level riverbed_01: player spawned "}))
        << fromTheMenus;
    // One buggy, spawned once.
    EXPECT_EQ(log.find("spawned ", log.find("level riverbed_01: player spawned ") + 40), std::string::npos)
        << log;
  }
}

// The same keys on two profiles: down from Story reaches free play only
// once the first level is behind the player; otherwise it reaches Back.
TEST(MenuFlowProgram, FreePlayIsOfferedOnceTheFirstLevelIsDone) {
  if (!gameBuilt())
    GTEST_SKIP() << "the game plug-in, its database or the story's levels are not built in this build";
  Script script = titleScript();
  script.tap("Enter").tap("Down").tap("Enter").tap("Enter");
  for (int furthest : {0, 2}) {
    ProgramRun run;
    if (furthest)
      writeGlobalProfile(run, furthest);
    ASSERT_EQ(runScript(run, script, script.frame + 200), ExitNormal) << run.errors();
    const std::string log = run.log();
    const bool hub = log.find("VantelLevelManager: loading levels/shop_") != std::string::npos;
    EXPECT_EQ(hub, furthest != 0) << furthest << "\n" << log;
  }
}

TEST(MenuFlowProgram, DeletingASlotAsksFirst) {
  if (!gameBuilt())
    GTEST_SKIP() << "the game plug-in, its database or the story's levels are not built in this build";
  for (const char* answer : {"Escape", "Enter"}) {
    ProgramRun run;
    // A story begun in slot 0.
    auto args = run.standardArgs();
    args.insert(args.end(), {"--frames", "30", "--set", "start=level"});
    ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
    ASSERT_TRUE(fs::exists(saves(run) / "slot0_SP.sav"));
    // Single Player (below Continue), Story, Shift (delete) on the first
    // row, the answer.
    Script script = titleScript();
    script.tap("Down").tap("Enter").tap("Enter").tap("LShift").tap(answer);
    ASSERT_EQ(runScript(run, script, script.frame + 60), ExitNormal) << run.errors();
    EXPECT_EQ(fs::exists(saves(run) / "slot0_SP.sav"), std::string(answer) == "Escape") << answer;
  }
}

TEST(MenuFlowProgram, OptionsOkWritesTheSettingsBackLeavesThem) {
  if (!gameBuilt())
    GTEST_SKIP() << "the game plug-in, its database or the story's levels are not built in this build";
  for (const char* leave : {"Escape", "Enter"}) {
    ProgramRun run;
    fs::create_directories(run.userDir);
    const std::string before = "language = en\nvolumeMusic = 16\n";
    writeFile(run.userDir / "game.cfg", before);
    // Options (below Multiplayer and Help); four steps down on the music
    // row, the next language.
    Script script = titleScript();
    script.taps("Down", 3).tap("Enter").taps("Down", 3).taps("Left", 4).taps("Down", 2).tap("Right").tap(
        leave);
    ASSERT_EQ(runScript(run, script, script.frame + 60), ExitNormal) << run.errors();
    const std::string cfg = readFile(run.userDir / "game.cfg");
    if (std::string(leave) == "Escape") {
      EXPECT_EQ(cfg, before);
    } else {
      EXPECT_NE(cfg.find("volumeMusic = 12\n"), std::string::npos) << cfg;
      EXPECT_NE(cfg.find("language = it\n"), std::string::npos) << cfg;
    }
  }
}

TEST(MenuFlowProgram, HelpFromTheMainMenuThenTheCreditsScroll) {
  if (!gameBuilt())
    GTEST_SKIP() << "the game plug-in, its database or the story's levels are not built in this build";
  ProgramRun run;
  // Help (below Multiplayer), its four pages; Credits (Single Player,
  // Multiplayer, Help, Options, Credits), five seconds of them, then back.
  Script script = titleScript();
  script.taps("Down", 2).tap("Enter").taps("Enter", 4).taps("Down", 4).tap("Enter", 300).tap("Escape");
  ASSERT_EQ(runScript(run, script, script.frame + 40), ExitNormal) << run.errors();
  const std::string log = run.log();
  float seconds = 0.0f, pixels = 0.0f;
  const auto at = log.find("Credits: left after ");
  ASSERT_NE(at, std::string::npos) << log;
  ASSERT_EQ(std::sscanf(log.c_str() + at, "Credits: left after %f s, %f pixels", &seconds, &pixels), 2)
      << log;
  EXPECT_NEAR(seconds, 300.0f / 60.0f, 0.2f);
  EXPECT_GT(pixels, 400.0f);
}

// Continue picks up a save at the story's last level, the last boss; the
// hub's map starts it, full throttle with the trigger held beats the boss,
// whose defeat ends the story: the outro with the credits over it, a key
// leaves them for the slides that close the story, a press on each slide
// returns to the main menu, and its Quit still asks and ends the game.
TEST(MenuFlowProgram, TheStorysLastBossEndsWithTheOutroTheSlidesAndTheMainMenu) {
  if (!gameBuilt() || !fs::exists(builtData() / "levels/boss_metalcount.vscene"))
    GTEST_SKIP() << "the game plug-in, its database or the levels are not built in this build";
  ProgramRun run;
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "30", "--set", "start=level"});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  moveSlotToLevel(saves(run) / "slot0_SP.sav", 33);
  if (HasFatalFailure())
    return;

  // Continue; in the hub, each once it shows: the greeting confirmed, right
  // to the map, open it, start the level; continue once it has loaded; full
  // throttle and fire until the boss is beaten; Enter once the outro's
  // credits roll, Escape through the slides (on the main menu it does
  // nothing); then Quit and yes.
  Script script = titleScript();
  script.tap("Enter")
      .waitFor(shown::Greeting)
      .tap("Enter")
      .waitFor(shown::ChillOutArea)
      .tap("Right")
      .tap("Enter")
      .waitFor(shown::Map)
      .tap("Enter")
      .waitFor("VantelLevelManager: loading levels/boss_metalcount.vscene", 0)
      .waitFor(shown::Continue)
      .tap("Enter", 20);
  script.text +=
      std::to_string(script.frame) + " key Up down\n" + std::to_string(script.frame) + " key Space down\n";
  script.waitFor("boss: the story ends", 0);
  script.text +=
      std::to_string(script.frame) + " key Up up\n" + std::to_string(script.frame) + " key Space up\n";
  script.waitFor(shown::Credits, 0)
      .waitFor("VantelLevelManager: loading levels/cutscene_outro.vscene")
      .tap("Enter")
      .waitFor("EndSlideshow: the story is over, ", 30)
      .taps("Escape", 9, 30)
      .waitFor("EndSlideshow: back to the main menu", 0)
      .waitFor(shown::MainMenu)
      .taps("Down", 7)
      .tap("Enter", 40)
      .tap("Enter");
  // The fight's frames come on top of the script's.
  const int frames = script.frame + 4000;
  ASSERT_EQ(runScript(run, script, frames), ExitNormal) << run.errors();
  const std::string log = run.log();
  // The hub's map started the boss's level: the player never walked into
  // the shop.
  EXPECT_TRUE(inOrder(
      log, {shown::Greeting, shown::ChillOutArea, shown::Map,
            "VantelLevelManager: loading levels/boss_metalcount.vscene", "boss: the story ends",
            "VantelLevelManager: loading levels/cutscene_outro.vscene", "EndSlideshow: the story is over, ",
            "Credits: left after ", "EndSlideshow: back to the main menu"}));
  EXPECT_EQ(log.find("walks into the shop"), std::string::npos) << log;
  // No results screen: the outro took over from the level.
  EXPECT_EQ(log.find("VantelLevelCompleteScreen: continue"), std::string::npos) << log;
  // The main menu came back and its Quit ended the game before the frame
  // limit; no new game began on the way.
  EXPECT_LT(framesRun(log), frames) << log;
  EXPECT_EQ(log.find("VantelLevelManager: loading levels/riverbed_01", log.find("EndSlideshow: back to")),
            std::string::npos)
      << log;
}

} // namespace
