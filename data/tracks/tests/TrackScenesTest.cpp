// The scenes of the build's data folder, as the game loads them: every scene
// the game database names and the level manager's own scenes load (one test
// per scene), and every level carries its start entity, its level
// information and a sane sector map that starts at the start entity. The
// test track's map is checked both ways, world to track and back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VisSky_cl.h"
#include "engine/scene/VSceneLoader.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelEvents.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelSectorMapper.h"
#include "players/VantelTriggerEnemyOnPlayerProgress.h"

namespace {
struct SceneName {
  std::string file;
  bool level = false;
};
void PrintTo(const SceneName& scene, std::ostream* out) {
  *out << scene.file;
}

// Every scene the game loads: the levels and cut-scenes of the database and
// the scenes the level manager names itself.
std::vector<SceneName> scenesOfTheGame() {
  std::vector<SceneName> scenes = {{"levels/emptyScene.vscene"},
                                   {"levels/splash_brindlemoor.vscene"},
                                   {"levels/shop_riverbed.vscene"},
                                   {"levels/shop_castle.vscene"},
                                   {"levels/shop_underground.vscene"}};
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(DATA_DIR "/bin/torvalen", &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    for (const auto& [sql, level] :
         {std::pair{"SELECT relativeFilename FROM inventory_level ORDER BY id", true},
          std::pair{"SELECT relativeFilename FROM inventory_cutscene ORDER BY id", false}}) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        continue;
      while (sqlite3_step(stmt) == SQLITE_ROW)
        scenes.push_back({reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), level});
      sqlite3_finalize(stmt);
    }
  }
  sqlite3_close(db);
  return scenes;
}

std::string testName(const ::testing::TestParamInfo<SceneName>& info) {
  std::string name = info.param.file;
  name = name.substr(name.rfind('/') + 1);
  name = name.substr(0, name.find('.'));
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return name;
}

class SceneFixture {
protected:
  SceneFixture() {
    Vision::File.AddDataDirectory(DATA_DIR);
    VantelSectorMapper::sGlobalManager = &mapper;
    VantelLevelInfoManager::sGlobalManager = &levelInfo;
  }
  ~SceneFixture() {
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

  // A track's sector map: ready, long enough, starting at the start entity
  // and facing its way, with progress growing along the road.
  void expectSaneMap() {
    ASSERT_TRUE(mapper.isSectormapperReady());
    EXPECT_GT(mapper.GetLevelLength(), 50);
    VisBaseEntity_cl* start = Vision::Game.SearchEntity("navmesh_L_START");
    ASSERT_NE(start, nullptr);
    const hkvVec3 startPos = start->GetPosition();
    hkvVec3 pos, dir;
    mapper.getWorldPosAndDirection(0.0f, 0.5f, pos, dir);
    EXPECT_LT(hkvVec2(pos.x - startPos.x, pos.y - startPos.y).getLength(), 1.0f);
    const float yaw = start->GetOrientation().x * 3.14159265f / 180.0f;
    EXPECT_GT(std::cos(yaw) * dir.x + std::sin(yaw) * dir.y, 0.99f);
    const SectorInterpolationParams p =
        mapper.getSectorInterpolationFromWorldPosExact(hkvVec2(startPos.x + dir.x, startPos.y + dir.y));
    EXPECT_GE(p.progress, 0.0f);
    EXPECT_LT(p.progress * mapper.totalLength, 2.0f);
    EXPECT_NEAR(p.lateral, 0.5f, 0.05f);
    float last = -1.0f;
    for (int i = 0; i <= 100; ++i) {
      const float t = 0.995f * static_cast<float>(i) / 100.0f;
      mapper.getWorldPosAndDirection(t, 0.5f, pos, dir);
      const SectorInterpolationParams q =
          mapper.getSectorInterpolationFromWorldPosExact(hkvVec2(pos.x, pos.y));
      ASSERT_GE(q.progress, 0.0f) << t;
      EXPECT_GT(q.progress, last) << t;
      last = q.progress;
    }
  }

  // The level's enemy spawn points: on the sector map, and the enemies that
  // fire on the normal difficulty are the level values' enemy count. A story
  // level (not a boss level) has enemies on every difficulty, more on hard
  // than on easy, and turrets among them.
  void expectEnemiesAsCounted(const std::string& file) {
    int counts[3] = {}, turrets = 0, spawners = 0;
    for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
      VisBaseEntity_cl* entity = Vision::Game.GetEntity(i);
      if (!entity || !entity->IsOfType(VantelTriggerEnemyOnPlayerProgress::GetClassTypeId()))
        continue;
      const auto* spawner = static_cast<VantelTriggerEnemyOnPlayerProgress*>(entity);
      if (!spawner->mActive)
        continue;
      ++spawners;
      const hkvVec3 at = entity->GetPosition();
      EXPECT_TRUE(mapper.getSectorInterpolationFromWorldPosExact(hkvVec2(at.x, at.y)).isOnTrack())
          << entity->GetObjectKey() << " lies off the track";
      const BOOL fires[3] = {spawner->mTriggerOnEasy, spawner->mTriggerOnNormal, spawner->mTriggerOnHard};
      for (int d = 0; d < 3; ++d)
        counts[d] += fires[d] ? spawner->mEnemyCount : 0;
      turrets += spawner->mIcon == 34 || spawner->mIcon == 35;
    }
    EXPECT_EQ(levelInfo.enemyCount, counts[1]);
    const std::string name = file.substr(file.find('/') + 1);
    if (name.rfind("boss_", 0) == 0)
      return;
    EXPECT_GT(counts[0], 0) << "no enemies on the easy difficulty";
    EXPECT_GT(counts[2], counts[0]) << "the hard difficulty has no more enemies than the easy one";
    EXPECT_GT(turrets, 0) << "no turret by the road";
    EXPECT_GE(spawners, 4);
  }

  MessageCapture capture;
  VantelSectorMapper mapper;
  VantelLevelInfoManager levelInfo;
};

class SceneOfTheGame : public SceneFixture, public ::testing::TestWithParam<SceneName> {};
class TestTrack : public SceneFixture, public ::testing::Test {};
} // namespace

TEST(ScenesOfTheGame, TheDatabaseNamesThemAll) {
  const std::vector<SceneName> scenes = scenesOfTheGame();
  std::set<std::string> files;
  int levels = 0;
  for (const SceneName& s : scenes) {
    files.insert(s.file);
    levels += s.level;
  }
  EXPECT_EQ(levels, 33);
  EXPECT_EQ(files.size(), scenes.size()); // no scene twice
  EXPECT_EQ(scenes.size(), 41u);
}

TEST(ScenesOfTheGame, LevelsAreDistinct) {
  std::set<std::string> contents;
  int levels = 0;
  for (const SceneName& s : scenesOfTheGame()) {
    if (!s.level)
      continue;
    ++levels;
    contents.insert(readTextFile(std::string(DATA_DIR) + "/" + s.file));
  }
  EXPECT_EQ(static_cast<int>(contents.size()), levels);
}

TEST_P(SceneOfTheGame, Loads) {
  const SceneName& scene = GetParam();
  if (!load(scene.file))
    return;
  EXPECT_TRUE(capture.warnings.empty()) << capture.warnings[0];
  if (scene.file != "levels/emptyScene.vscene")
    EXPECT_GT(Vision::Game.GetStaticMeshInstanceCount() + Vision::Game.CountEntities(), 0)
        << "an empty world";
  if (!scene.level)
    return;
  // A level: its level information, its sky and its track.
  EXPECT_TRUE(levelInfo.infoLoaded);
  EXPECT_NE(VisSky_cl::GetActiveSky(), nullptr) << "no sky";
  expectSaneMap();
  expectEnemiesAsCounted(scene.file);
}

INSTANTIATE_TEST_SUITE_P(Data, SceneOfTheGame, ::testing::ValuesIn(scenesOfTheGame()), testName);

TEST_F(TestTrack, MapRoundTrips) {
  for (const char* scene : {"levels/test_ground.vscene", "levels/test_track.vscene"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(load(scene));
    expectSaneMap();
  }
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
