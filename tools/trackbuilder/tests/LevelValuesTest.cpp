// The level values the builder writes into every level: where a level stands
// in the chain, the budgets of that place, the star limits and counts from
// the track, and the chunk's bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "LevelValues.h"
#include "TrackDescription.h"
#include "TrackGeometry.h"
#include "TrackProgress.h"

namespace {
TrackGeometry built(const std::string& road) {
  TrackDescription d;
  EXPECT_TRUE(d.parse("start 0 0 0 0\n" + road, "t.track")) << (d.errors.empty() ? "" : d.errors[0].text());
  TrackGeometry g;
  EXPECT_TRUE(g.build(d)) << (g.errors().empty() ? "" : g.errors()[0].text());
  return g;
}

// Three levels listed out of chain order (3 -> 1 -> 2), a comment, a quoted
// name with an apostrophe, and another table's rows that must not count.
const char* kLevelTable = R"(-- the chain
INSERT INTO inventory_level (id, relativeFilename, worldmapX, followingLevel_id, freeplayGold) VALUES
(1, 'levels/b.vscene', 10, 2, 812),
(2, 'levels/c''s.vscene', 20, NULL, 1618), -- last
(3, 'levels/a.vscene', 30, 1, 250);
INSERT INTO inventory_level_possibleLoadingScreens (level_id, loadingscreen_id) VALUES
(1, 1);
)";
} // namespace

TEST(LevelValues, ChainPlaceFromTheLevelTable) {
  struct Case {
    const char* scene;
    int position;
  };
  const Case cases[] = {{"levels/a", 1}, {"levels/b", 2}, {"levels/c's", 3}, {"levels/test_progress", 0}};
  for (const Case& c : cases) {
    LevelValues::ChainPlace place;
    std::string error;
    ASSERT_TRUE(LevelValues::findChainPlace(kLevelTable, c.scene, place, error)) << error;
    EXPECT_EQ(place.position, c.position) << c.scene;
  }
}

TEST(LevelValues, BrokenLevelTablesAreReported) {
  const char* tables[] = {
      "",
      "INSERT INTO inventory_level (id, relativeFilename) VALUES (1, 'levels/a.vscene');",
      "INSERT INTO inventory_level (id, relativeFilename, followingLevel_id, freeplayGold) VALUES (1, 'x', 0);",
      "INSERT INTO inventory_level (id, relativeFilename, followingLevel_id, freeplayGold) VALUES (1, 'x, 0, 5",
      "INSERT INTO inventory_level (id, relativeFilename, followingLevel_id, freeplayGold) VALUES (one, 'x', 0, 5);",
  };
  for (const char* table : tables) {
    LevelValues::ChainPlace place;
    std::string error;
    EXPECT_FALSE(LevelValues::findChainPlace(table, "levels/a", place, error)) << table;
    EXPECT_FALSE(error.empty()) << table;
    EXPECT_EQ(place.position, 0);
  }
}

// A chain that loops back on itself still ends.
TEST(LevelValues, LoopingChainEnds) {
  LevelValues::ChainPlace place;
  std::string error;
  ASSERT_TRUE(LevelValues::findChainPlace(
      "INSERT INTO inventory_level (id, relativeFilename, followingLevel_id, freeplayGold) VALUES "
      "(1, 'levels/a.vscene', 2, 100), (2, 'levels/b.vscene', 1, 200);",
      "levels/b", place, error))
      << error;
  EXPECT_GE(place.position, 1);
  EXPECT_LE(place.position, 3);
}

// Length of the road -> time star limits (seconds from the spawners to the
// finish at 12, 16, 20 and 24 m/s for one to four stars, rounded up) and the
// enemy spawn points.
TEST(LevelValues, TrackLengthGivesTimeLimitsAndEnemies) {
  struct Case {
    const char* road;
    float limits[4];
    int enemies;
  };
  // Driven metres: length - 20 (finish) - 8 (spawn).
  const Case cases[] = {
      {"straight 40\n", {1, 1, 1, 1}, 1},        // 12 m; the second spawn point lies past the finish
      {"straight 268\n", {20, 15, 12, 10}, 2},   // 240 m
      {"straight 1228\n", {100, 75, 60, 50}, 2}, // 1200 m
  };
  for (const Case& c : cases) {
    const LevelValues::Values v = TrackProgress::levelValues(built(c.road), {});
    for (int s = 0; s < 4; ++s)
      EXPECT_FLOAT_EQ(v.timeStarLimits[s], c.limits[s]) << c.road << " star " << s;
    EXPECT_EQ(v.enemyCount, c.enemies) << c.road;
    EXPECT_EQ(v.enemyStarShares[3], 1.0f);
    for (int s = 1; s < 4; ++s) {
      EXPECT_GT(v.scoreStarLimits[s], v.scoreStarLimits[s - 1]) << c.road;
      EXPECT_GT(v.coinStarShares[s], v.coinStarShares[s - 1]) << c.road;
    }
  }
}

// Place in the chain -> budgets: the gold of every difficulty is the
// level's gold, 250 for each place in the chain, as the story gives it (the
// difficulties differ in the checkpoints' part of it); a road coin pays a
// quarter of a percent of it (the coins count themselves for the coin stars
// when the level starts, so the values' coin counts stay 0).
TEST(LevelValues, ChainPlaceGivesBudgets) {
  struct Case {
    LevelValues::ChainPlace place;
    int gold, coin;
  };
  const Case cases[] = {
      {{0}, 250, 1},   // off the chain: the first level's gold
      {{1}, 250, 1},   //
      {{2}, 500, 1},   //
      {{11}, 2750, 6}, //
      {{33}, 8250, 20},
  };
  const TrackGeometry g = built("straight 1228\n");
  for (const Case& c : cases) {
    const LevelValues::Values v = TrackProgress::levelValues(g, c.place);
    for (int d = 0; d < 3; ++d)
      EXPECT_EQ(v.goldBudget[d], c.gold) << c.place.position << " difficulty " << d;
    EXPECT_EQ(LevelValues::coinGold(c.place), c.coin) << c.place.position;
    EXPECT_EQ(v.coinCount, 0);
    EXPECT_EQ(v.coinValue, 0);
    EXPECT_GT(v.healthBudget[2], 0.0f);
    EXPECT_GT(v.scoreBudget[2], v.scoreBudget[0]);
  }
  // Later levels give more score.
  EXPECT_GT(TrackProgress::levelValues(g, {10}).scoreBudget[0], TrackProgress::levelValues(g, {1}).scoreBudget[0]);
}

// The checkpoints give the game's usual parts of the torvalen and gold
// budgets on the first two difficulties when the level has enemies (their
// rewards share the rest) and everything on a road without; on the third
// the enemies get it all. The score stars count what the enemies pay.
TEST(LevelValues, EnemiesShareTheBudgetsWithTheCheckpoints) {
  const TrackGeometry g = built("straight 1228\n");
  struct Case {
    int enemies;
    float shares[3];
  };
  const Case cases[] = {{0, {1.0f, 1.0f, 0.0f}}, {1, {0.5f, 0.35f, 0.0f}}, {12, {0.5f, 0.35f, 0.0f}}};
  for (const Case& c : cases) {
    const LevelValues::Values v = TrackProgress::levelValues(g, {5}, c.enemies);
    EXPECT_EQ(v.enemyCount, c.enemies);
    for (int d = 0; d < 3; ++d) {
      EXPECT_FLOAT_EQ(v.checkpointGoldShare[d], c.shares[d]) << c.enemies << " enemies, difficulty " << d;
      EXPECT_FLOAT_EQ(v.checkpointTorvalenShare[d], c.shares[d]) << c.enemies << " enemies, difficulty " << d;
    }
  }
  const LevelValues::Values without = TrackProgress::levelValues(g, {5}, 0);
  const LevelValues::Values with = TrackProgress::levelValues(g, {5}, 6);
  EXPECT_NEAR(with.scoreStarLimits[3] - without.scoreStarLimits[3],
              0.8f * LevelValues::ENEMY_SCORE_PAID * static_cast<float>(with.scoreBudget[1]), 1.0f);
}

// The torvalen the checkpoints give keeps a buggy at the torvalen pace
// going: with a full tank of 60 s, the budget covers the rest of the drive.
TEST(LevelValues, TorvalenCoversTheDrive) {
  for (const char* road : {"straight 268\n", "straight 1228\n", "straight 3000\n"}) {
    const TrackGeometry g = built(road);
    const LevelValues::Values v = TrackProgress::levelValues(g, {});
    const float drive = (g.describedLength() - 28.0f) / LevelValues::TORVALEN_PACE;
    const float crystals = TrackProgress::ROAD_CRYSTAL_TORVALEN * TrackProgress::crystalPlaces(g).size();
    for (int d = 0; d < 2; ++d) {
      EXPECT_GT(v.torvalenBudget[d], 0.0f) << road;
      EXPECT_GE(60.0f + v.torvalenBudget[d] + crystals, drive) << road << " difficulty " << d;
    }
    // The third difficulty has no checkpoint torvalen: the road's crystals
    // (levels of the chain) keep the pace (one about every 200 m, 15 each).
    EXPECT_GE(60.0f + crystals, drive * 0.95f) << road;
  }
}

TEST(LevelValues, ChunkBytesInTheGamesOrder) {
  LevelValues::Values v;
  v.enemyCount = 3;
  v.coinCount = 40;
  v.goldBudget[2] = 123;
  v.timeStarLimits[0] = 45.0f;
  v.multiplayerEnemyFactor = 2.5f;
  const std::vector<unsigned char> bytes = LevelValues::chunkBytes(v);
  ASSERT_EQ(bytes.size(), 1u + 12 * 4 + 30 * 4 + 4);
  EXPECT_EQ(bytes[0], 0);
  auto intAt = [&](int index) {
    std::int32_t i = 0;
    std::memcpy(&i, bytes.data() + 1 + index * 4, 4);
    return i;
  };
  auto floatAt = [&](int index) {
    float f = 0;
    std::memcpy(&f, bytes.data() + 1 + 48 + index * 4, 4);
    return f;
  };
  EXPECT_EQ(intAt(0), 3);
  EXPECT_EQ(intAt(4), 40);
  EXPECT_EQ(intAt(11), 123);
  EXPECT_EQ(floatAt(3), 0.5f); // checkpointTorvalenShare[0], its default
  EXPECT_EQ(floatAt(12), 45.0f);
  EXPECT_EQ(floatAt(28), 1.0f); // multiplayerCoinFactor, its default
  EXPECT_EQ(floatAt(29), 2.5f);
  const std::string xml = LevelValues::chunkXml(v);
  EXPECT_EQ(xml.rfind("  <chunk id=\"INFO\">00 03000000 ", 0), 0u) << xml.substr(0, 60);
}

// Every checkpoint hands out torvalen; the road has crystals and coins that
// lie still, and the scene source ends with the values.
TEST(LevelValues, SceneObjectsCarryThePickups) {
  TrackDescription d;
  ASSERT_TRUE(d.parse("start 0 0 0 0\nstraight 628\n", "t.track"));
  TrackGeometry g;
  ASSERT_TRUE(g.build(d));
  const std::string xml = TrackProgress::sceneObjects(d, g, "levels/x", {1});
  auto count = [&](const std::string& part) {
    int n = 0;
    for (std::size_t at = xml.find(part); at != std::string::npos; at = xml.find(part, at + 1))
      ++n;
    return n;
  };
  const int checkpoints = static_cast<int>(TrackProgress::checkpointPlaces(g).size());
  EXPECT_EQ(count("<variable name=\"mTorvalenPrefab\" value=\"prefabs/collectables/torvalen_fromEnemy.vprefab\"/>"),
            checkpoints);
  EXPECT_EQ(count("key=\"road_torvalen\""), static_cast<int>(TrackProgress::crystalPlaces(g).size()));
  EXPECT_EQ(count("key=\"road_coin\""), static_cast<int>(TrackProgress::coinPlaces(g).size()));
  EXPECT_EQ(count("<variable name=\"mStartWithRandomDir\" value=\"FALSE\"/>"),
            count("key=\"road_torvalen\"") + count("key=\"road_coin\""));
  EXPECT_EQ(count("<chunk id=\"INFO\">"), 1);
  // A road off the level chain (a test road, a shop) has no pick-ups.
  const std::string offChain = TrackProgress::sceneObjects(d, g, "levels/x", {});
  EXPECT_EQ(offChain.find("road_torvalen"), std::string::npos);
  EXPECT_EQ(offChain.find("road_coin"), std::string::npos);
  EXPECT_NE(offChain.find("<chunk id=\"INFO\">"), std::string::npos);
  for (float crystal : TrackProgress::crystalPlaces(g)) {
    for (float coin : TrackProgress::coinPlaces(g))
      EXPECT_GE(std::abs(crystal - coin), 5.0f);
  }
}

// The checkpoints give back part of what the level's hazards can do to a
// buggy: a blast once, a zone for two of its ticks; less on harder
// difficulties. A road without hazards keeps the plain health budget.
TEST(LevelValues, HazardsRaiseTheHealthTheCheckpointsGive) {
  struct Case {
    const char* hazards;
    float damage;
  };
  const Case cases[] = {
      {"", 0.0f},
      {"hazard barrel at=50\n", 40.0f},
      {"hazard mine at=50\nhazard mine at=60 damage=20\n", 50.0f},
      {"hazard acid at=50\nhazard fire at=90\n", 2.0f * 6.0f + 2.0f * 10.0f},
      {"hazard barrel at=40 every=5 until=60\n", 5 * 40.0f}, // five barrels in a row
  };
  for (const Case& c : cases) {
    // The placed hazards point into their description: it stays alive.
    TrackDescription d;
    ASSERT_TRUE(d.parse(std::string("start 0 0 0 0\nstraight 268\n") + c.hazards, "t.track")) << c.hazards;
    TrackGeometry g;
    ASSERT_TRUE(g.build(d)) << c.hazards;
    EXPECT_FLOAT_EQ(TrackProgress::hazardDamage(g), c.damage) << c.hazards;
    const LevelValues::Values v = TrackProgress::levelValues(g, {5}, 4);
    for (int d = 0; d < 3; ++d)
      EXPECT_FLOAT_EQ(v.healthBudget[d],
                      LevelValues::HEALTH_BUDGET[d] + std::round(LevelValues::HAZARD_HEALTH_SHARE[d] * c.damage))
          << c.hazards << " difficulty " << d;
  }
}
