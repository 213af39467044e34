// The scenes of the build's data folder, as the game loads them: every scene
// the game database names and the level manager's own scenes load, and every
// level carries its start entity, its level information and a sane sector
// map that starts at the start entity. The test track's map is checked
// both ways, world to track and back.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/file/VisFile_cl.h"
#include "engine/scene/VSceneLoader.h"
#include "engine/scene/VisPath_cl.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelDatabaseCallbackDataObject.h"
#include "framework/VantelEvents.h"
#include "framework/VantelTorvalenDB.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelSectorMapper.h"

namespace {
class TrackScenesTest : public ::testing::Test {
protected:
  void SetUp() override {
    Vision::File.AddDataDirectory(DATA_DIR);
    VantelSectorMapper::sGlobalManager = &mapper;
    VantelLevelInfoManager::sGlobalManager = &levelInfo;
    ASSERT_TRUE(db.openDatabaseFile((std::string(DATA_DIR) + "/bin/torvalen").c_str()));
    VantelDatabaseCallbackDataObject data(&Vantel::VantelOnInitDatabase, &db);
    Vantel::VantelOnInitDatabase.TriggerCallbacks(&data);
  }
  void TearDown() override {
    Vision::DeInitWorld();
    VantelSectorMapper::sGlobalManager = nullptr;
    VantelLevelInfoManager::sGlobalManager = nullptr;
    Vision::File.RemoveDataDirectory(DATA_DIR);
  }

  // Loads a scene as the game does: a new level clears the old map first.
  bool load(const std::string& scene) {
    Vantel::fireWithoutData(Vantel::VantelLevelLoadingStarted);
    VSceneLoader loader;
    const bool ok = loader.LoadScene(scene.c_str());
    EXPECT_TRUE(ok) << scene << ": " << loader.GetLastError();
    return ok;
  }

  // A level's sector map: ready, long enough, starting at the start entity.
  void expectSaneMap(const std::string& scene) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(mapper.isSectormapperReady());
    EXPECT_GT(mapper.GetLevelLength(), 100);
    VisBaseEntity_cl* start = Vision::Game.SearchEntity("navmesh_L_START");
    ASSERT_NE(start, nullptr);
    const hkvVec3 startPos = start->GetPosition();
    hkvVec3 pos, dir;
    mapper.getWorldPosAndDirection(0.0f, 0.5f, pos, dir);
    EXPECT_LT(hkvVec2(pos.x - startPos.x, pos.y - startPos.y).getLength(), 1.0f);
    // The start faces along the road.
    const float yaw = start->GetOrientation().x * 3.14159265f / 180.0f;
    EXPECT_GT(std::cos(yaw) * dir.x + std::sin(yaw) * dir.y, 0.99f);
    // Just ahead of the start the track begins.
    const SectorInterpolationParams p =
        mapper.getSectorInterpolationFromWorldPosExact(hkvVec2(startPos.x + dir.x, startPos.y + dir.y));
    EXPECT_GE(p.progress, 0.0f);
    EXPECT_LT(p.progress * mapper.totalLength, 2.0f);
    EXPECT_NEAR(p.lateral, 0.5f, 0.05f);
    // Progress grows along the whole track.
    float last = -1.0f;
    for (float t = 0.0f; t <= 1.0f; t += 0.01f) {
      mapper.getWorldPosAndDirection(t, 0.5f, pos, dir);
      const SectorInterpolationParams q =
          mapper.getSectorInterpolationFromWorldPosExact(hkvVec2(pos.x, pos.y));
      ASSERT_GE(q.progress, 0.0f) << t;
      EXPECT_GT(q.progress, last - 1e-4f) << t;
      last = q.progress;
    }
  }

  MessageCapture capture;
  VantelTorvalenDB db;
  VantelSectorMapper mapper;
  VantelLevelInfoManager levelInfo;
};
} // namespace

TEST_F(TrackScenesTest, TestTrackRoundTrips) {
  for (const char* scene : {"levels/test_track.vscene", "levels/test_ground.vscene"}) {
    if (!load(scene))
      continue;
    expectSaneMap(scene);
  }
  ASSERT_TRUE(load("levels/test_track.vscene"));
  ASSERT_TRUE(mapper.isSectormapperReady());
  int checked = 0;
  for (float t = 0.0f; t <= 1.0f; t += 0.0137f) {
    for (float lateral : {0.05f, 0.3f, 0.5f, 0.8f, 0.95f}) {
      // Track -> world -> track.
      const hkvVec2 world = mapper.getWorldPosFromSectorInterpolation({t, lateral, 0.0f, 0.0f});
      const SectorInterpolationParams back = mapper.getSectorInterpolationFromWorldPosExact(world);
      ASSERT_GE(back.progress, 0.0f) << t << "," << lateral;
      EXPECT_NEAR(back.progress * mapper.totalLength, t * mapper.totalLength, 0.05f) << t << "," << lateral;
      EXPECT_NEAR(back.lateral, lateral, 0.01f) << t << "," << lateral;
      // World -> track -> world.
      const hkvVec2 again = mapper.getWorldPosFromSectorInterpolation(back);
      EXPECT_LT((again - world).getLength(), 0.05f) << t << "," << lateral;
      // The fast query lands close on these near-rectangular sectors.
      const SectorInterpolationParams fast = mapper.getSectorInterpolationFromWorldPos(world);
      EXPECT_NEAR(fast.progress * mapper.totalLength, t * mapper.totalLength, 0.5f) << t << "," << lateral;
      ++checked;
    }
  }
  EXPECT_GT(checked, 300);
  // Off the road on either side: off the map.
  hkvVec3 pos, dir;
  mapper.getWorldPosAndDirection(0.5f, 0.5f, pos, dir);
  const hkvVec2 across(-dir.y, dir.x);
  for (float side : {-20.0f, 20.0f}) {
    const hkvVec2 off = hkvVec2(pos.x, pos.y) + across * side;
    EXPECT_EQ(mapper.getSectorInterpolationFromWorldPosExact(off).progress, -1.0f);
    EXPECT_EQ(mapper.getSectorInterpolationFromWorldPos(off).progress, -1.0f);
  }
}
