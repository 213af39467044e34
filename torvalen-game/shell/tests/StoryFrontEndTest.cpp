// The story played through the front end, headless: the whole program runs
// in this process (the game shell as the main program starts it) while a
// player at the keyboard answers what each screen asks, key by key, once the
// game shows it: the title, the new game's menus or Continue, the loading
// screen's continue, the cut-scenes and the level intros (skipped), the
// results (Enter hurries them, then continues), the shopkeeper, the hub's way
// to the map and the map's start. In the levels the game's AI driver drives
// player 1's buggy (as `--drive LEVEL --ai-driver` does).
//
// One case per act, each in a process of its own (they run in parallel):
// act 1 from a new game on the title screen through its first level, the
// results and the hub to the map's start of the next level; acts 2 and 3
// from a save at the previous act's last level (a short test road stands in
// for its boss road), whose results lead into the next act: its hub, its map,
// its cut-scene, its first level, the results, the hub again and the map's
// start of the act's second level. One more case starts a new story's first
// level with its intro and watches the intro to its end. Every wait counts
// frames of the game (fixed 1/60 s), never seconds; the frame limit only
// ends a run that went astray.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "InProcessGame.h"
#include "ProgramRun.h"
#include "ShellTestSupport.h"
#include "SlotFile.h"
#include "engine/Vision.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/core/VisCallbackManager_cl.h"
#include "engine/input/VInputBackendVirtual.h"
#include "engine/input/VInputCodeTable.h"
#include "engine/input/VInputService.h"
#include "framework/VantelStateMachine.h"
#include "online/OnlineSettings.h"
#include "players/VantelPlayerManager.h"
#include "screens/ShopKeeperLevelMenu.h"
#include "screens/TorvalenPlayerProfile.h"
#include "screens/TorvalenPlayerProfileManager.h"
#include "shell/DemoGameManager.h"
#include "shell/DriveStart.h"
#include "shell/ExitCode.h"
#include "shell/GameShell.h"
#include "shell/ShellGlobals.h"
#include "shell/ShellLog.h"
#include "shell/ShellOptions.h"

namespace {

namespace fs = std::filesystem;
using S = VantelStates;

// One frame of the game's fixed clock.
constexpr float kFrame = 1.0f / 60.0f;

fs::path builtData() {
  return ProgramRun::builtProgram().parent_path() / "../data";
}

// The player at the keyboard. Every frame (before drawing) it looks at the
// game's states and, when the screen shown waits for a key, taps the key a
// player would press: down for three frames, then at least `kGap` frames
// before the next one, so that every screen sees each tap as one press. It
// skips a level's intro, or with `watchesIntros` lets it end by itself. It
// notes player 1's level time on the frame that player's buggy drops into a
// level, puts the AI driver on player 1's buggy whenever a buggy without it
// appears, and quits the game once the level `stopLevel` is being started.
class Player : public IVisCallbackHandler_cl {
public:
  static constexpr int kHold = 3;
  static constexpr int kGap = 20;

  explicit Player(int stopLevel, bool watchesIntros = false)
      : m_stopLevel(stopLevel), m_watchesIntros(watchesIntros) {
    Vision::Callbacks.OnFrameUpdatePreRender.RegisterCallback(this);
  }
  ~Player() override { Vision::Callbacks.OnFrameUpdatePreRender.DeregisterCallback(this); }

  void OnHandleCallback(IVisCallbackDataObject_cl*) override {
    ++frame;
    VInputBackendVirtual& keys = VInputService::virtualInput();
    if (m_held && frame >= m_releaseAt) {
      keys.setKey(m_held, false);
      m_held = 0;
    }
    if (!VantelStateMachine::sGlobalManager || !VantelPlayerManager::sGlobalManager || !gGameManager)
      return;
    VantelPlayerManager& players = VantelPlayerManager::GlobalManager();
    VantelBaseEntity* buggy = players.getPlayerEntity(PlayerNumber::Player1);
    if (buggy && !dropInLevelTime.count(players.getCurrentLevelID())) {
      const float time = players.getPlayerLevelState(PlayerNumber::Player1).levelTime;
      dropInLevelTime[players.getCurrentLevelID()] = time;
      note("player 1's buggy drops into level " + std::to_string(players.getCurrentLevelID()) +
           " at level time " + std::to_string(time));
    }
    if (DriveStart::putAiDriverOn(buggy))
      note("the AI driver takes player 1's buggy in level " + std::to_string(players.getCurrentLevelID()));
    const VantelStateMachine& states = VantelStateMachine::GlobalManager();
    if (const std::string now = statesText(); now != m_states) {
      m_states = now;
      note("states " + now);
    }
    if (!stopped && states.isStateSet(S::InGame) && players.getCurrentLevelID() == m_stopLevel) {
      stopped = true;
      note("level " + std::to_string(m_stopLevel) + " starts: the run ends");
      Vision::GetApplication()->Quit();
      return;
    }
    if (stopped || m_held || frame < m_nextTap)
      return;
    if (const char* key = answer(states))
      tap(key);
  }

  int frame = 0;
  bool stopped = false;
  // Player 1's level time on the frame its buggy first came into each level
  // (by level id).
  std::map<int, float> dropInLevelTime;
  // What the player did, frame by frame (shown when a case fails).
  std::string trace;

private:
  // The key the screen shown waits for; null when none.
  const char* answer(const VantelStateMachine& states) const {
    auto set = [&](S::Enum s) { return states.isStateSet(s); };
    if (set(S::PlayerDead) || set(S::QuitMessage) || set(S::MenuVisible))
      return nullptr; // nothing a player of this run answers: the case fails
    if (set(S::LevelComplete))
      return "Enter"; // the results: hurried, then continued
    if (set(S::PressStart))
      return "Enter"; // the loading screen's continue
    if (set(S::IntroCutscene) && m_watchesIntros)
      return nullptr; // it ends by itself
    if (set(S::Cutscene) || set(S::IntroCutscene))
      return "Enter"; // skipped
    if (set(S::ShopKeeperLevel)) {
      if (set(S::Loading) || set(S::Transitioning))
        return nullptr;
      if (set(S::VeverMessage) || set(S::Map))
        return "Enter"; // the shopkeeper's words; the map's start
      if (!set(S::ChillOutArea))
        return nullptr;
      // The hub's row: bistro, garage, map, main menu.
      ShopKeeperLevelMenu& hub = gGameManager->getShopKeeperLevelMenu();
      const VantelMenuEntryBase* highlighted = hub.hubMenu.getSelectedEntry();
      if (highlighted == hub.toMap.GetPtr())
        return "Enter";
      return highlighted == hub.toMenu.GetPtr() ? "Left" : "Right";
    }
    if (set(S::InGame))
      return nullptr; // the AI drives
    // Continue, or Single Player, Story, the first slot, Easy.
    if ((set(S::Mainmenu) || set(S::GameModeMenu) || set(S::SlotSelection) || set(S::DifficultySelectionMenu)) &&
        !set(S::EndSlideshow) && !set(S::DeleteSlotConfirmation))
      return "Enter";
    if (set(S::Intro) || set(S::StartScreen))
      return "Space";
    return nullptr;
  }

  void tap(const char* name) {
    const VInputCodeTable::Key* key = VInputCodeTable::findKey(name);
    if (!key)
      return;
    VInputService::virtualInput().setKey(key->code, true);
    m_held = key->code;
    m_releaseAt = frame + kHold;
    m_nextTap = frame + kHold + kGap;
    note(std::string("key ") + name);
  }

  static std::string statesText() {
    std::string text;
    for (int s = 0; s < S::StateCount; ++s)
      if (VantelStateMachine::GlobalManager().isStateSet(static_cast<S::Enum>(s)))
        text += (text.empty() ? "" : ",") + std::to_string(s);
    return text;
  }

  void note(const std::string& what) { trace += std::to_string(frame) + ": " + what + "\n"; }

  int m_stopLevel;
  bool m_watchesIntros;
  std::string m_states;
  unsigned m_held = 0;
  int m_releaseAt = 0;
  int m_nextTap = 0;
};

// What the results screen showed of one level.
struct Shown {
  int level = -1;
  float time = -1.0f;
  int enemies = -1, coins = -1, score = -1, rating = -1;
};

bool shownResults(const std::string& log, int level, Shown& shown) {
  const std::string line = "VantelLevelCompleteScreen: level " + std::to_string(level) + " complete in ";
  const auto at = log.find(line);
  return at != std::string::npos &&
         std::sscanf(log.c_str() + at,
                     "VantelLevelCompleteScreen: level %i complete in %f s: %i enemies, %i coins, score %i, "
                     "rating %i",
                     &shown.level, &shown.time, &shown.enemies, &shown.coins, &shown.score, &shown.rating) == 6;
}

::testing::AssertionResult inOrder(const std::string& log, const std::vector<std::string>& lines) {
  std::size_t at = 0;
  for (const std::string& line : lines) {
    const std::size_t found = log.find(line, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing or out of order: " << line;
    at = found + line.size();
  }
  return ::testing::AssertionSuccess();
}

struct Act {
  const char* name;
  // 0: a new game from the title screen; else the level of the save that
  // Continue picks up (the previous act's boss road, which the test road
  // stands in for).
  int savedAt;
  const char* standIn;
  int firstLevel; // the act's first level, played by the AI
  // The scenes the game loads, in this order.
  std::vector<std::string> loads;
};

void PrintTo(const Act& act, std::ostream* os) {
  *os << act.name;
}

class StoryFrontEnd : public ::testing::TestWithParam<Act> {};

TEST_P(StoryFrontEnd, TheActsFirstLevelIsPlayedToTheResultsTheHubAndTheMap) {
  const Act& act = GetParam();
  if (!fs::exists(builtData() / "bin/torvalen") || !fs::exists(builtData() / "levels/underground_02.vscene") ||
      !fs::exists(builtData() / "levels/test_progress.vscene"))
    GTEST_SKIP() << "the game's database or levels are not built in this build";
  ProgramRun run;
  setenv("HOME", run.home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (run.home / ".config").c_str(), 1);
  setenv("XDG_DATA_HOME", (run.home / ".local/share").c_str(), 1);
  unsetenv("TORVALEN_ONLINE_DISABLED");
  const fs::path slotFile = run.folder / "hub/storage/1/saves/slot0_SP.sav";

  auto args = run.standardArgs();
  if (act.savedAt) {
    // A story begun in slot 0 (by the program itself), moved on to the
    // previous act's last level.
    auto begin = run.standardArgs();
    begin[begin.size() - 1] = (run.folder / "begin.log").string();
    begin.insert(begin.end(), {"--frames", "30", "--set", "start=level"});
    ASSERT_EQ(run.run(begin), ExitNormal) << run.errors();
    ASSERT_TRUE(fs::exists(slotFile));
    // On the easy difficulty.
    moveSlotToLevel(slotFile, act.savedAt, 0);
    if (HasFatalFailure())
      return;
    args.insert(args.end(), {"--data-dir", dataWithTestRoadFor(run.folder.path(), act.standIn).string()});
  }
  // Far more frames than the way takes (about 4000); a run that goes astray
  // ends here.
  args.insert(args.end(), {"--frames", "15000"});
  const int stopLevel = act.firstLevel + 1;
  Player player(stopLevel);
  ASSERT_EQ(runGame(args), ExitNormal);
  const std::string log = run.log();
  ASSERT_TRUE(player.stopped) << "the game never started level " << stopLevel << " after " << player.frame
                              << " frames; the player's keys:\n"
                              << player.trace << "\nthe log:\n"
                              << log;

  std::vector<std::string> expected;
  for (const std::string& scene : act.loads)
    expected.push_back("VantelLevelManager: loading levels/" + scene + ".vscene");
  EXPECT_TRUE(inOrder(log, expected)) << player.trace << log;
  // The act's first level: finished by the AI, its results shown and
  // continued.
  const std::string first = std::to_string(act.firstLevel);
  EXPECT_TRUE(inOrder(log, {"VantelLevelCompleteScreen: level " + first + " complete in ",
                            "VantelLevelCompleteScreen: continue after level " + first}))
      << player.trace << log;
  EXPECT_EQ(log.find("Script error"), std::string::npos) << log;
  EXPECT_EQ(log.find("Savegame"), std::string::npos) << log;
  // Every screen on the way shows real art: the renderer names a stand-in
  // for missing art that comes on screen.
  EXPECT_EQ(log.find(" as a placeholder"), std::string::npos) << log;

  Shown shown;
  ASSERT_TRUE(shownResults(log, act.firstLevel, shown)) << log;
  std::printf("%s: level %d complete in %.2f s with %d enemies defeated, %d coins, score %d, rating %d; "
              "%d frames in all\n",
              act.name, shown.level, shown.time, shown.enemies, shown.coins, shown.score, shown.rating,
              player.frame);
  EXPECT_GT(shown.time, 5.0f);
  // The level's clock started when the buggy dropped in: the first level's
  // intro (skipped here) is no level time.
  ASSERT_TRUE(player.dropInLevelTime.count(act.firstLevel)) << player.trace;
  EXPECT_LE(player.dropInLevelTime.at(act.firstLevel), kFrame) << player.trace;
  // The save holds the played level's results and the story at the level
  // the map started.
  ASSERT_TRUE(fs::exists(slotFile));
  const TorvalenPlayerProfileManager::SlotContents slot = readSlot(slotFile);
  EXPECT_EQ(slot.profile.levelId, stopLevel);
  const TorvalenLevelScore* played = slot.profile.findScore(act.firstLevel);
  ASSERT_NE(played, nullptr);
  EXPECT_EQ(played->enemiesDefeated, shown.enemies);
  EXPECT_EQ(played->coinsCollected, shown.coins);
  EXPECT_EQ(played->trophy, shown.rating);
}

INSTANTIATE_TEST_SUITE_P(
    Acts, StoryFrontEnd,
    ::testing::Values(
        Act{"riverbed", 0, "", 1, {"riverbed_01", "shop_riverbed", "riverbed_02"}},
        Act{"castle",
            11,
            "boss_mantis",
            12,
            {"shop_riverbed", "boss_mantis", "shop_castle", "cutscene_racingtub", "castle_01", "shop_castle",
             "castle_02"}},
        Act{"underground",
            22,
            "boss_wellnesstrain",
            23,
            {"shop_castle", "boss_wellnesstrain", "shop_underground", "cutscene_masterplan", "underground_01",
             "shop_underground", "underground_02"}}),
    [](const ::testing::TestParamInfo<Act>& info) { return std::string(info.param.name); });

// A new story's first level begins with its intro, which the player watches
// to its end: the level's clock starts when the buggy drops in, so the
// results count only the drive (the intro's seconds cost the time bonus).
TEST(StoryIntro, TheLevelsClockStartsWhenTheBuggyDropsInAfterTheIntro) {
  if (!fs::exists(builtData() / "bin/torvalen") || !fs::exists(builtData() / "levels/riverbed_01.vscene"))
    GTEST_SKIP() << "the game's database or levels are not built in this build";
  ProgramRun run;
  setenv("HOME", run.home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (run.home / ".config").c_str(), 1);
  setenv("XDG_DATA_HOME", (run.home / ".local/share").c_str(), 1);
  // The story's intro as a new story starts it; the run ends once the first
  // level runs. Far more frames than the way takes (the intro is 5 s).
  auto args = run.standardArgs();
  args.insert(args.end(), {"--set", "start=cutscene", "--frames", "3000"});
  constexpr int kFirstLevel = 1;
  Player player(kFirstLevel, true);
  ASSERT_EQ(runGame(args), ExitNormal);
  const std::string log = run.log();
  ASSERT_TRUE(player.stopped) << player.trace << log;
  EXPECT_TRUE(inOrder(log, {"level riverbed_01: intro of 5.0 s", "level riverbed_01: intro over",
                            "level riverbed_01: player spawned "}))
      << log;
  ASSERT_TRUE(player.dropInLevelTime.count(kFirstLevel)) << player.trace;
  std::printf("level time when the buggy drops in after the intro: %.3f s\n",
              double(player.dropInLevelTime.at(kFirstLevel)));
  EXPECT_LE(player.dropInLevelTime.at(kFirstLevel), kFrame) << player.trace;
}

} // namespace
