/*
 * Loads the fixture scene from the build's data folder and checks its entities, meshes, crate
 * hierarchy and closed lap path, then checks that the pick-up prefabs spawned by name exist there.
 */
#include <gtest/gtest.h>

#include "engine/Vision.h"
#include "engine/core/DynArray_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/scene/VSceneLoader.h"
#include "engine/scene/VisPath_cl.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"

TEST(DataScenes, TheTestGroundLoadsFromTheBuildsDataFolder) {
  // Clearing first means only DATA_DIR can answer the lookups that follow.
  Vision::File.RemoveAllDataDirectories();
  Vision::File.AddDataDirectory(DATA_DIR);
  VSceneLoader loader;
  ASSERT_TRUE(loader.LoadScene("scenes/fixture.vscene")) << loader.GetLastError();
  EXPECT_EQ(Vision::Game.CountEntities(), 4);
  EXPECT_EQ(Vision::Game.GetStaticMeshInstanceCount(), 2);
  DynArray_cl<VisBaseEntity_cl*> crates(0, nullptr);
  ASSERT_EQ(Vision::Game.SearchEntities("crate", crates), 2);
  // Reading crates[0] as "Crate 1" relies on the search returning the crates in that order.
  EXPECT_STREQ(crates[0]->GetObjectName(), "Crate 1");
  ASSERT_NE(crates[0]->GetChild(0), nullptr);
  EXPECT_STREQ(crates[0]->GetChild(0)->GetObjectKey(), "fx");
  VisPath_cl* lap = Vision::Game.SearchPath("lap");
  ASSERT_NE(lap, nullptr);
  EXPECT_TRUE(lap->IsClosed());
  EXPECT_EQ(lap->GetPathNodeCount(), 4);
  // Drops the loaded scene so later tests start from an empty world.
  Vision::DeInitWorld();
  Vision::File.RemoveAllDataDirectories();
}

// The pick-ups a checkpoint, a destroyed enemy and an enemy's drained
// torvalen drop are spawned by these names; a missing one silently drops
// the reward. The drain names its prefab with backslashes.
TEST(DataScenes, EveryDroppedPickupExistsInTheBuildsDataFolder) {
  Vision::File.RemoveAllDataDirectories();
  Vision::File.AddDataDirectory(DATA_DIR);
  // Checked as spelled, so the lookup itself must resolve the backslash form.
  for (const char* prefab : {"prefabs/collectables/coin_collected.vprefab",
                             "prefabs/collectables/health_fromEnemy.vprefab",
                             "prefabs\\collectables\\torvalen_fromEnemy.vprefab",
                             "prefabs/collectables/torvalen.vprefab"})
    EXPECT_TRUE(Vision::File.Exists(prefab)) << prefab;
  Vision::File.RemoveAllDataDirectories();
}
