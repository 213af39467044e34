// Which levels of the world map can be highlighted and started, by game mode
// and saved progress, over the game database's real level chain.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "PlayersTestSupport.h"
#include "players/VantelLevelInfoManager.h"
#include "screens/WorldMapRules.h"

namespace {
namespace R = WorldMapRules;

// Each test gets its own level manager, installed as the global one only for that test; TearDown
// clears the pointer because the manager is destroyed with the fixture.
class WorldMapRulesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The global pointer is set before the database is opened, and the starting level is checked
    // only after it, so every test begins from a chain that starts at level 1.
    VantelLevelInfoManager::sGlobalManager = &levels;
    GameDatabase database;
    ASSERT_TRUE(database.open);
    ASSERT_EQ(levels.getStartingLevelID(), 1);
  }
  void TearDown() override { VantelLevelInfoManager::sGlobalManager = nullptr; }

  // Scores are looked up by level id through the callback; a level missing from scores gets a
  // default WorldMapScore, so a test fills in only the levels it cares about.
  std::vector<WorldMapEntryRule> build(const WorldMapProgress& progress) {
    return R::buildEntries(levels, progress, [&](int id) {
      auto it = scores.find(id);
      return it == scores.end() ? WorldMapScore{} : it->second;
    });
  }
  // Only the id and the trophy are set; every other field keeps WorldMapScore's defaults.
  static WorldMapScore record(int id, int trophy) {
    WorldMapScore s;
    s.levelId = id;
    s.trophy = trophy;
    return s;
  }

  MessageCapture capture;
  VantelLevelInfoManager levels;
  std::map<int, WorldMapScore> scores;
};

// One row per profile; currentLevel, profileLevel and globalLevel go into WorldMapProgress in that
// order.
struct MapCase {
  const char* name;
  GameMode::Enum mode;
  int currentLevel, profileLevel, globalLevel;
  std::set<int> enabled;   // level ids that may be highlighted
  std::set<int> startable; // level ids that can be started
  int selected;            // level id the map opens on (0: none)
};

// Both ends are inclusive, so range(1, 5) holds 1 to 5; a from above to gives an empty set.
std::set<int> range(int from, int to) {
  std::set<int> s;
  for (int i = from; i <= to; ++i)
    s.insert(i);
  return s;
}

// Lets GoogleTest name a failing case by its name instead of printing its bytes.
void PrintTo(const MapCase& c, std::ostream* os) {
  *os << c.name;
}

class WorldMapUnlock : public WorldMapRulesTest, public ::testing::WithParamInterface<MapCase> {};

TEST_P(WorldMapUnlock, EnablesStartsAndSelectsByModeAndProgress) {
  const MapCase& c = GetParam();
  // Global results exist for every level before the global profile's one.
  for (int id = 1; id < c.globalLevel; ++id)
    scores[id] = record(id, 1 + id % 4);
  // With globalLevel 12, levels 1 to 11 get records whose trophies cycle 2, 3, 4, 1 (1 + id % 4).
  const auto entries = build({c.mode, c.currentLevel, c.profileLevel, c.globalLevel});
  ASSERT_EQ(entries.size(), 33u);
  std::set<int> enabled, startable;
  int selected = 0;
  for (const WorldMapEntryRule& e : entries) {
    // Holds only while every level of the 33-long chain has a scene and the chain runs 1 to 33 in
    // order.
    EXPECT_EQ(e.column, e.levelId - 1);
    if (e.enabled)
      enabled.insert(e.levelId);
    if (e.startable)
      startable.insert(e.levelId);
    // A second selected entry fails here before its id overwrites the first.
    if (e.selected) {
      EXPECT_EQ(selected, 0) << "two selected entries";
      selected = e.levelId;
    }
  }
  EXPECT_EQ(enabled, c.enabled);
  EXPECT_EQ(startable, c.startable);
  EXPECT_EQ(selected, c.selected);
}

// In story mode only the current level starts and nothing past it is enabled. In free play, levels
// with a global record are enabled and startable, and the map opens one level before the current
// one: current 5 selects 4 and 33 selects 32, while current 1 still selects 1.
INSTANTIATE_TEST_SUITE_P(
    Profiles, WorldMapUnlock,
    ::testing::Values(
        MapCase{"story_new_profile", GameMode::Storymode, 1, 1, 1, {1}, {1}, 1},
        MapCase{"story_level_5", GameMode::Storymode, 5, 5, 9, range(1, 5), {5}, 5},
        MapCase{"story_act_2_boss", GameMode::Storymode, 22, 22, 22, range(1, 22), {22}, 22},
        MapCase{"freeplay_fresh", GameMode::Freeplay, 1, 1, 1, {1}, {}, 1},
        MapCase{"freeplay_reached_12", GameMode::Freeplay, 5, 1, 12, range(1, 11), range(1, 11), 4},
        MapCase{"freeplay_all_open", GameMode::Freeplay, 33, 1, 33, range(1, 33), range(1, 32), 32}),
    [](const auto& info) { return std::string(info.param.name); });

// Trophy 2 shows bronze and 3 shows silver, while 5 shows nothing; levels past the current one
// carry the lock texture.
TEST_F(WorldMapRulesTest, StoryOverlaysShowTrophiesBeforeAndLocksAfter) {
  scores[1] = record(1, 2);
  scores[2] = record(2, 3);
  scores[3] = record(3, 5);
  const auto entries = build({GameMode::Storymode, 4, 4, 4});
  EXPECT_STREQ(entries[0].overlay, "textures/gui/worldmap/worldmap_icon_trophy_bronze.dds");
  EXPECT_STREQ(entries[1].overlay, "textures/gui/worldmap/worldmap_icon_trophy_silver.dds");
  EXPECT_EQ(entries[2].overlay, nullptr); // trophy 5 is none
  EXPECT_EQ(entries[3].overlay, nullptr); // the current level
  EXPECT_STREQ(entries[4].overlay, R::kLockTexture);
}

TEST_F(WorldMapRulesTest, FreeplayLevelsWithoutARecordAreLocked) {
  scores[1] = record(1, 4);
  // Global level 3 enables levels 1 and 2, but level 2 has no record, so it can be highlighted yet
  // not started.
  const auto entries = build({GameMode::Freeplay, 1, 1, 3});
  EXPECT_TRUE(entries[0].startable);
  EXPECT_STREQ(entries[0].overlay, "textures/gui/worldmap/worldmap_icon_trophy_gold.dds");
  EXPECT_TRUE(entries[1].enabled);
  EXPECT_FALSE(entries[1].startable);
  EXPECT_STREQ(entries[1].overlay, R::kLockTexture);
}

TEST_F(WorldMapRulesTest, BrokenChainsEndWithAWarningInsteadOfLooping) {
  struct ChainCase {
    const char* name;
    int from, to; // levels[from].followingLevelId = to
    std::size_t length;
  };
  const ChainCase cases[] = {
      {"loop_back", 5, 2, 5}, {"self", 3, 3, 3}, {"beyond", 4, 4000, 4}, {"negative", 2, -7, 2}};
  for (const ChainCase& c : cases) {
    // Each case patches one link and restores it afterwards, so the next case walks the intact
    // chain again.
    const int saved = levels.levels[std::size_t(c.from)].followingLevelId;
    levels.levels[std::size_t(c.from)].followingLevelId = c.to;
    capture.clear();
    // A link back, to itself, past the table or negative ends the walk at the patched level with
    // exactly one warning; loop_back, from 5 to 2, keeps levels 1 to 5.
    EXPECT_EQ(R::walkLevelChain(levels).size(), c.length) << c.name;
    EXPECT_EQ(capture.warnings.size(), 1u) << c.name;
    EXPECT_EQ(build({GameMode::Storymode, 1, 1, 1}).size(), c.length) << c.name;
    levels.levels[std::size_t(c.from)].followingLevelId = saved;
  }
  // A starting id that is not in the table yields no chain at all.
  levels.startingLevelId = 9999;
  EXPECT_TRUE(R::walkLevelChain(levels).empty());
  // Unknown current levels select nothing and enable only what the rules allow.
  levels.startingLevelId = 1;
  for (const WorldMapEntryRule& e : build({GameMode::Storymode, 500, 500, 500}))
    EXPECT_FALSE(e.selected || e.startable);
}

TEST_F(WorldMapRulesTest, LevelsWithoutASceneTakeNoColumn) {
  // Level 2 loses its scene, so level 3 moves into column 1: columns count only the levels that
  // are shown.
  levels.levels[2].relativeFilename = "";
  const auto entries = build({GameMode::Storymode, 3, 3, 3});
  ASSERT_EQ(entries.size(), 32u);
  EXPECT_EQ(entries[1].levelId, 3);
  EXPECT_EQ(entries[1].column, 1);
}

TEST(WorldMapTexts, BestTimesAndScrollTargets) {
  // Times show minutes and whole seconds, cut rather than rounded (59.9 gives 0:59); 999 gives
  // dashes.
  const std::pair<float, const char*> times[] = {
      {999.0f, "--:--"}, {59.9f, "0:59"}, {61.0f, "1:01"}, {0.0f, "0:00"}, {600.5f, "10:00"}};
  for (const auto& [t, text] : times)
    EXPECT_EQ(R::formatBestTime(t), text) << t;
  // The spot 900 pixels from the left; at the map's end its right edge
  // stays at the screen's right edge, whatever the screen's width.
  struct Scroll {
    int x, screenWidth;
    float target;
  };
  // In these rows the target is 900 minus x, held at most 0 and at least the width minus 6144. So
  // 2000 gives -1100, 6000 on 1920 stops at -4224, widths 0 and 800 stop at -5120 like 1024, and a
  // width of 8000 leaves 0.
  for (const Scroll& c :
       {Scroll{560, 1280, 0.0f}, Scroll{2000, 1280, -1100.0f}, Scroll{2000, 1920, -1100.0f},
        Scroll{6100, 1024, -5120.0f}, Scroll{6100, 0, -5120.0f}, Scroll{6100, 800, -5120.0f},
        Scroll{6000, 1280, -4864.0f}, Scroll{6000, 1920, -4224.0f}, Scroll{5000, 1920, -4100.0f},
        Scroll{6000, 8000, 0.0f}})
    EXPECT_EQ(R::scrollTargetFor(c.x, c.screenWidth), c.target) << c.x << " on " << c.screenWidth;
}
} // namespace
