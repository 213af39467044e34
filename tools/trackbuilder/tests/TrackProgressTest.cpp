// The level objects every built track gets: where the checkpoints go, the
// objects of the scene source and the level script.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "StoryTracks.h"
#include "TrackDescription.h"
#include "TrackGeometry.h"
#include "TrackProgress.h"

namespace {
TrackGeometry built(const std::string& text) {
  TrackDescription d;
  EXPECT_TRUE(d.parse(text, "t.track")) << (d.errors.empty() ? "" : d.errors[0].text());
  TrackGeometry g;
  EXPECT_TRUE(g.build(d)) << (g.errors().empty() ? "" : g.errors()[0].text());
  return g;
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}
} // namespace

// Checkpoints by the road's length: about one per 150 m, at least one, at most
// eight, evenly spread, never in a jump's gap and between spawn and finish.
TEST(TrackProgress, CheckpointsAlongTheRoad) {
  struct Case {
    const char* road;
    std::size_t checkpoints;
  };
  const Case cases[] = {{"straight 100\n", 1},
                        {"straight 320\n", 2},
                        {"straight 600\n", 4},
                        {"straight 2000\n", 8},
                        {"straight 140\njump 10 1 gap=20\nstraight 140\n", 2}};
  for (const Case& c : cases) {
    const TrackGeometry g = built(std::string("start 0 0 0 0\n") + c.road);
    const std::vector<float> places = TrackProgress::checkpointPlaces(g);
    ASSERT_EQ(places.size(), c.checkpoints) << c.road;
    float last = TrackProgress::SPAWN_AT;
    for (float s : places) {
      EXPECT_GT(s, last) << c.road;
      EXPECT_LT(s, g.length() - TrackProgress::FINISH_BEFORE_END) << c.road;
      for (const TrackGeometry::Sample& smp : g.samples()) {
        if (smp.gap && std::abs(smp.s - s) < 1.0f)
          ADD_FAILURE() << "a checkpoint in the gap at " << s << " of " << c.road;
      }
      last = s;
    }
  }
}

TEST(TrackProgress, SceneObjectsAndScript) {
  TrackDescription d;
  ASSERT_TRUE(d.parse("start 0 0 0 0\nstraight 320\n", "t.track"));
  TrackGeometry g;
  ASSERT_TRUE(g.build(d));
  const std::string xml = TrackProgress::sceneObjects(d, g, "levels/riverbed_02");
  EXPECT_EQ(count(xml, "class=\"VantelPlayerSpawnerEntity\" key=\"player\""), 3);
  EXPECT_EQ(count(xml, "<variable name=\"mMultiplayerSpawnpoint\" value=\"TRUE\"/>"), 2);
  EXPECT_EQ(count(xml, "class=\"VantelCheckpointEntity\""), 2);
  EXPECT_EQ(count(xml, "class=\"VantelTriggerEnemyOnPlayerProgress\""), 2);
  EXPECT_EQ(count(xml, "key=\"level_end\""), 1);
  EXPECT_EQ(count(xml, "<component class=\"VantelTriggerBox\">"), 1);
  EXPECT_EQ(count(xml, "<component class=\"VantelPlayerProgressPosition\"/>"), 1);
  // Every object with a script runs the level's own.
  EXPECT_EQ(count(xml, "<script file=\"scripts/levels/riverbed_02.lua\"/>"), 3 + 2 + 2 + 2);
  EXPECT_EQ(TrackProgress::scriptName("levels/riverbed_02"), "scripts/levels/riverbed_02.lua");

  const std::string script = TrackProgress::scriptText("levels/riverbed_02", "/x/riverbed_02.track", true);
  for (const char* event : {"function OnSpawn(", "function OnCheckpoint(", "function OnPlayerProgress(",
                            "function VantelOnTriggerEnter(", "function VantelOnTriggerLeave("})
    EXPECT_NE(script.find(event), std::string::npos) << event;
  EXPECT_NE(script.find("local level = \"riverbed_02\""), std::string::npos);
  EXPECT_NE(script.find("Vantel:SetState(Vantel.LevelComplete)"), std::string::npos);
  // The enemies the spawn points ask for come from the shared enemy script.
  EXPECT_NE(script.find("Vision.Include(\"scripts/enemies.lua\")"), std::string::npos);
  EXPECT_NE(script.find("Enemies.spawn(self, progress, lateral, enemyType"), std::string::npos);
  // The level drives the game through the script module: its music. The
  // checkpoint message comes from the checkpoint itself, not a second time
  // from the script.
  EXPECT_NE(script.find("local music = \"Riverbed\""), std::string::npos);
  EXPECT_NE(script.find("Vantel:SetCurrentLevelMusic(music)"), std::string::npos);
  EXPECT_EQ(script.find("AddPlayerMessage"), std::string::npos);
  EXPECT_NE(TrackProgress::scriptText("levels/castle_03", "/x/castle_03.track", true)
                .find("local music = \"Castle\""),
            std::string::npos);
  // A level of the chain starts the torvalen drain when a buggy is spawned;
  // test roads do not.
  EXPECT_NE(script.find("local drainsTorvalen = true"), std::string::npos);
  EXPECT_NE(script.find("Vantel:EnableTorvalenDecrease()"), std::string::npos);
  EXPECT_NE(TrackProgress::scriptText("levels/test_track", "/x/test_track.track", false)
                .find("local drainsTorvalen = false"),
            std::string::npos);
  // Without water the enemy script hears of none.
  EXPECT_EQ(script.find("Enemies.addWater"), std::string::npos);
  // A level of the chain has the level callbacks, which tell its script of
  // buggies falling off the road; test roads do not.
  EXPECT_EQ(count(xml, "VantelLUALevelCallbacks"), 0);
  const std::string chained = TrackProgress::sceneObjects(d, g, "levels/riverbed_02", {2});
  EXPECT_EQ(count(chained, "<component class=\"VantelLUALevelCallbacks\"/>\n    <script file=\"scripts/levels/"
                           "riverbed_02.lua\"/>"),
            1);
  EXPECT_NE(script.find("function OnDeathByZ(self)"), std::string::npos);
}

// The game runs on behind the results screen for a moment after the finish:
// on every track with a finish (a boss's road has none) the road runs on
// past it, without a gap or a kicker, for as far as a buggy at full speed
// goes meanwhile, its last stretch straight and level, and then ends.
TEST(TrackProgress, EveryTracksRoadRunsOnPastItsFinish) {
  int finishes = 0;
  for (const std::filesystem::path& file : storyTracks("")) {
    SCOPED_TRACE(file.filename().string());
    TrackDescription d;
    TrackGeometry g;
    ASSERT_TRUE(buildTrack(file, d, g));
    const std::string xml = TrackProgress::sceneObjects(d, g, "levels/" + file.stem().string());
    const std::size_t at = xml.find("key=\"level_end\"");
    if (!d.boss.empty()) {
      EXPECT_EQ(at, std::string::npos);
      EXPECT_EQ(g.length(), g.describedLength()) << "the fight runs to the road's end";
      continue;
    }
    ASSERT_NE(at, std::string::npos);
    ++finishes;
    float x = 0, y = 0;
    ASSERT_EQ(std::sscanf(xml.c_str() + at, "key=\"level_end\" position=\"%f %f", &x, &y), 2);
    // Where the finish lies along the road.
    const std::vector<TrackGeometry::Sample>& samples = g.samples();
    const TrackGeometry::Sample* finish = &samples.front();
    for (const TrackGeometry::Sample& smp : samples) {
      if (std::hypot(smp.x - x, smp.y - y) < std::hypot(finish->x - x, finish->y - y))
        finish = &smp;
    }
    EXPECT_GE(samples.back().s - finish->s, TrackProgress::ROAD_PAST_FINISH - 0.5f);
    const TrackGeometry::Sample& end = samples.back();
    for (const TrackGeometry::Sample& smp : samples) {
      if (smp.s < finish->s)
        continue;
      EXPECT_FALSE(smp.gap) << "a gap " << smp.s << " m along the road";
      EXPECT_EQ(smp.kicker, 0.0f) << "a kicker " << smp.s << " m along the road";
      if (smp.s >= end.s - TrackGeometry::RUN_OUT) {
        EXPECT_NEAR(smp.heading, end.heading, 1e-4f) << "a turn " << smp.s << " m along the road";
        EXPECT_NEAR(smp.z, end.z, 1e-3f) << "a slope " << smp.s << " m along the road";
      }
    }
  }
  EXPECT_GT(finishes, 40);
}

// "intro SECONDS" gives the level one intro entity, keyed as the game looks
// for it, behind and above the spawn point looking along the road, with its
// own script that ends the intro; a track without the statement has none.
TEST(TrackProgress, AnIntroEntityOverlooksTheStartAndEndsTheIntro) {
  for (const bool intro : {false, true}) {
    SCOPED_TRACE(intro);
    TrackDescription d;
    ASSERT_TRUE(d.parse(std::string(intro ? "intro 4\n" : "") + "start 0 0 2 0\nstraight 200\n", "t.track"));
    TrackGeometry g;
    ASSERT_TRUE(g.build(d));
    const std::string xml = TrackProgress::sceneObjects(d, g, "levels/riverbed_01");
    EXPECT_EQ(count(xml, "key=\"cutsceneManager\""), intro ? 1 : 0);
    EXPECT_EQ(count(xml, "<script file=\"scripts/levels/riverbed_01_intro.lua\"/>"), intro ? 1 : 0);
    if (!intro)
      continue;
    float x = 0, y = 0, z = 0, yaw = 0, pitch = 0;
    const std::size_t at = xml.find("key=\"cutsceneManager\"");
    ASSERT_EQ(std::sscanf(xml.c_str() + at, "key=\"cutsceneManager\" position=\"%f %f %f\" orientation=\"%f %f",
                          &x, &y, &z, &yaw, &pitch),
              5);
    EXPECT_NEAR(x, TrackProgress::SPAWN_AT - TrackProgress::INTRO_VIEW_BACK, 0.01f);
    EXPECT_NEAR(y, 0.0f, 0.01f);
    EXPECT_NEAR(z, 2.0f + TrackProgress::INTRO_VIEW_UP, 0.01f);
    EXPECT_NEAR(yaw, 0.0f, 0.01f);
    EXPECT_GT(pitch, 0.0f); // looking down on the road
  }
  const std::string script = TrackProgress::introScriptText("levels/riverbed_01", "/x/riverbed_01.track", 4.0f);
  EXPECT_NE(script.find("local length = 4.000"), std::string::npos);
  for (const char* call : {"function OnThink(self)", "Vantel:InterpolateCamTo(self, flightSpeed)",
                           "Vision.GetTimeDifference()", "Vantel:EndOfIntro()"})
    EXPECT_NE(script.find(call), std::string::npos) << call;

  // Both scripts are written, the intro's only with an intro.
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "intro_scripts";
  std::filesystem::remove_all(dir);
  std::string error;
  ASSERT_TRUE(TrackProgress::writeScript("levels/a", "a.track", dir.string(), error, true, {}, 0.0f)) << error;
  ASSERT_TRUE(TrackProgress::writeScript("levels/b", "b.track", dir.string(), error, true, {}, 5.0f)) << error;
  EXPECT_TRUE(std::filesystem::exists(dir / "scripts/levels/a.lua"));
  EXPECT_FALSE(std::filesystem::exists(dir / "scripts/levels/a_intro.lua"));
  EXPECT_TRUE(std::filesystem::exists(dir / "scripts/levels/b.lua"));
  EXPECT_TRUE(std::filesystem::exists(dir / "scripts/levels/b_intro.lua"));
  std::filesystem::remove_all(dir);
}

// The builder's enemy spawn points: two, unless the description says
// "enemies none" or places its own road enemies (boats of its water sections
// do not count); the level's enemy count follows, per difficulty (a spawn
// point that does not fire on one, or is inactive, does not count there).
// The level values count the normal difficulty's, and the level script
// knows all three.
TEST(TrackProgress, EnemySpawnPointsFromTheBuilderOrTheDescription) {
  struct Case {
    const char* what;
    const char* extra;
    int builderSpawns, placed;
    std::array<int, 3> enemies;
  };
  const Case cases[] = {
      {"the builder's", "", 2, 0, {2, 2, 2}},
      {"none", "enemies none\n", 0, 0, {0, 0, 0}},
      {"the description's own",
       "entity VantelTriggerEnemyOnPlayerProgress at=50 mEnemyCount=3\n"
       "entity VantelTriggerEnemyOnPlayerProgress at=90\n",
       0, 2, {4, 4, 4}},
      {"by difficulty",
       "entity VantelTriggerEnemyOnPlayerProgress at=50 mEnemyCount=3 mTriggerOnEasy=FALSE\n"
       "entity VantelTriggerEnemyOnPlayerProgress at=90 mTriggerOnHard=FALSE\n"
       "entity VantelTriggerEnemyOnPlayerProgress at=95 mActive=FALSE\n",
       0, 3, {1, 4, 3}},
      {"enemy rows", "enemy hornet_lvl1 at=50 count=1/2/3\nenemy turret_lvl1 at=90 count=0/1/1\n", 0, 4, {1, 3, 4}},
      {"boats on the water beside the builder's",
       "entity VantelTriggerEnemyOnPlayerProgress at=50 mIcon=gunboat_lvl1\n"
       "entity VantelTriggerEnemyOnPlayerProgress at=90 mIcon=poolbomber_lvl2 mEnemyCount=2\n",
       2, 2, {5, 5, 5}},
      {"a road enemy beside boats", "entity VantelTriggerEnemyOnPlayerProgress at=50 mIcon=aquamotortube_lvl1\n"
       "entity VantelTriggerEnemyOnPlayerProgress at=90 mIcon=racingtub_lvl1\n",
       0, 2, {2, 2, 2}},
      {"boats and enemies none", "enemies none\nentity VantelTriggerEnemyOnPlayerProgress at=50 mIcon=gunboat_lvl1\n",
       0, 1, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrackDescription d;
    ASSERT_TRUE(d.parse(std::string("start 0 0 0 0\nstraight 320\n") + c.extra, "t.track"));
    TrackGeometry g;
    ASSERT_TRUE(g.build(d));
    EXPECT_EQ(TrackProgress::builderEnemySpawnPlaces(d, g).size(), std::size_t(c.builderSpawns));
    EXPECT_EQ(TrackProgress::enemyCounts(d, g), c.enemies);
    EXPECT_EQ(TrackProgress::enemyCount(d, g), c.enemies[1]);
    const std::string xml = TrackProgress::sceneObjects(d, g, "levels/test");
    EXPECT_EQ(count(xml, "key=\"enemy_spawn_"), c.builderSpawns);
    char counts[64];
    std::snprintf(counts, sizeof counts, "local enemyCounts = {%d, %d, %d}", c.enemies[0], c.enemies[1],
                  c.enemies[2]);
    EXPECT_NE(TrackProgress::scriptText("levels/test", "test.track", true, {}, c.enemies).find(counts),
              std::string::npos);
  }
  TrackDescription bad;
  EXPECT_FALSE(bad.parse("enemies some\n", "t.track"));
}

// The levels of the chain: the ground falls away beside the road below the
// death height of the auto-reset key in force there, so that a buggy that
// leaves the road is put back on it; the keys' death heights lie below the
// road around them and their respawn heights above it. Test roads keep their
// open ground and have no keys.
TEST(TrackProgress, LevelsOfTheChainPutABuggyOffTheRoadBack) {
  const TrackGeometry g = built("start 0 0 0 0\nwidth 14\nstraight 80 rise=4\ncurve 60 70 bank=4\n"
                                "straight 60 bank=0 rise=-6\njump 9 1.5 gap=5\nstraight 120 rise=2\n");
  const std::vector<TrackProgress::AutoResetPlace> keys = TrackProgress::autoResetPlaces(g);
  ASSERT_GE(keys.size(), 8u);
  // The key in force at s metres along the track: the last one passed.
  auto keyAt = [&](float s) {
    const TrackProgress::AutoResetPlace* found = &keys.front();
    for (const TrackProgress::AutoResetPlace& k : keys) {
      if (k.s < s)
        found = &k;
    }
    return *found;
  };
  float previous = -1.0f;
  for (const TrackProgress::AutoResetPlace& k : keys) {
    EXPECT_GT(k.s, previous);
    previous = k.s;
  }
  for (const TrackGeometry::Sample& smp : g.samples()) {
    const TrackProgress::AutoResetPlace k = keyAt(smp.s);
    EXPECT_LE(k.deathHeight, std::min(smp.lz, smp.rz) - TrackProgress::DEATH_BELOW_ROAD + 1e-3f) << smp.s;
    EXPECT_GT(k.deathHeight, std::min(smp.lz, smp.rz) - 30.0f) << "not near the road at " << smp.s;
    if (!smp.gap)
      EXPECT_GT(k.respawnHeight, std::max(smp.lz, smp.rz)) << smp.s;
  }

  // Ground between 20 and 40 m from the road's centre line: below the key's
  // death height with the drop, above it on open ground.
  for (bool drop : {true, false}) {
    SCOPED_TRACE(drop ? "falling away" : "open");
    const TrackMesh ground = g.buildGround("flat", drop);
    int checked = 0;
    for (const TrackMesh::Vertex& v : ground.vertices) {
      float best = 1e30f, s = 0.0f;
      for (const TrackGeometry::Sample& smp : g.samples()) {
        const float d = std::hypot(v.x - smp.x, v.y - smp.y);
        if (d < best) {
          best = d;
          s = smp.s;
        }
      }
      if (best < 20.0f || best > 40.0f || s < 5.0f || s > g.length() - 5.0f)
        continue;
      ++checked;
      if (drop)
        EXPECT_LT(v.z, keyAt(s).deathHeight) << v.x << "," << v.y;
      else
        EXPECT_GT(v.z, keyAt(s).deathHeight) << v.x << "," << v.y;
    }
    EXPECT_GT(checked, 20);
  }

  LevelValues::ChainPlace onChain;
  onChain.position = 1;
  TrackDescription d;
  const std::string chunk = "<chunk id=\"ARKN\">";
  EXPECT_EQ(count(TrackProgress::sceneObjects(d, g, "levels/riverbed_01", onChain), chunk), 1);
  EXPECT_EQ(count(TrackProgress::sceneObjects(d, g, "levels/test_track"), chunk), 0);
  // The chunk: version, count, then six values per key.
  const std::string xml = TrackProgress::autoResetChunkXml(keys);
  EXPECT_EQ(xml.rfind("  <chunk id=\"ARKN\">00 ", 0), 0u);
  EXPECT_EQ(count(xml.substr(xml.find('>')), " "), 1 + 6 * static_cast<int>(keys.size()));
}
