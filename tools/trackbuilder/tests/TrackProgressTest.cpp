// The level objects every built track gets: where the checkpoints go, the
// objects of the scene source and the level script.
#include <gtest/gtest.h>

#include <string>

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

  const std::string script = TrackProgress::scriptText("levels/riverbed_02", "/x/riverbed_02.track");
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
  EXPECT_NE(
      TrackProgress::scriptText("levels/castle_03", "/x/castle_03.track").find("local music = \"Castle\""),
      std::string::npos);
}

// The builder's enemy spawn points: two, unless the description says
// "enemies none" or places its own; the level's enemy count follows.
TEST(TrackProgress, EnemySpawnPointsFromTheBuilderOrTheDescription) {
  struct Case {
    const char* what;
    const char* extra;
    int builderSpawns, placed, enemies;
  };
  const Case cases[] = {
      {"the builder's", "", 2, 0, 2},
      {"none", "enemies none\n", 0, 0, 0},
      {"the description's own",
       "entity VantelTriggerEnemyOnPlayerProgress at=50 mEnemyCount=3\n"
       "entity VantelTriggerEnemyOnPlayerProgress at=90\n",
       0, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrackDescription d;
    ASSERT_TRUE(d.parse(std::string("start 0 0 0 0\nstraight 320\n") + c.extra, "t.track"));
    TrackGeometry g;
    ASSERT_TRUE(g.build(d));
    EXPECT_EQ(TrackProgress::builderEnemySpawnPlaces(d, g).size(), std::size_t(c.builderSpawns));
    EXPECT_EQ(TrackProgress::enemyCount(d, g), c.enemies);
    const std::string xml = TrackProgress::sceneObjects(d, g, "levels/test");
    EXPECT_EQ(count(xml, "key=\"enemy_spawn_"), c.builderSpawns);
  }
  TrackDescription bad;
  EXPECT_FALSE(bad.parse("enemies some\n", "t.track"));
}
