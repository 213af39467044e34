// Every module prefab the game database names, and the torvalen collectable,
// exists after the build and shows its model.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VisShaderManager_cl.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VPrefab.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/scene/VPrefabManager.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"

namespace {
std::vector<std::string> databasePrefabs() {
  std::vector<std::string> names;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(TORVALEN_GAME_DATABASE, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT prefabFilename FROM inventory_inventoryobject ORDER BY id", -1, &stmt,
                           nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return names;
}
} // namespace

TEST(ModulePrefabs, EveryItemAndTheCollectableShowTheirModels) {
  VMessageCapture capture(true);
  Vision::File.AddDataDirectory(TORVALEN_DATA_DIR);
  // The game's shader library, as the engine loads it at start: the beam
  // weapons make their beam technique from it.
  ASSERT_NE(Vision::Shaders.LoadShaderLibrary("shaders/ShadyVantel_fx.ShaderLib"), nullptr);
  std::vector<std::string> prefabs = databasePrefabs();
  ASSERT_EQ(prefabs.size(), 86u);
  prefabs.push_back("prefabs/collectables/torvalen.vprefab");
  for (const std::string& name : prefabs) {
    SCOPED_TRACE(name);
    VPrefab* prefab = VPrefabManager::GlobalManager().LoadPrefab(name.c_str());
    ASSERT_NE(prefab, nullptr);
    VPrefabInstanceInfo info;
    info.m_vInstancePos = hkvVec3(3, 4, 5);
    ASSERT_TRUE(prefab->Instantiate(info));
    // A primary weapon (and a secondary that shoots) also carries its gun: a
    // shot position below the module (a ray's for the railgun).
    const bool primary = name.find("/primary/") != std::string::npos;
    const bool gun = primary || info.m_Instances.size() == 2;
    ASSERT_EQ(info.m_Instances.size(), gun ? 2u : 1u);
    ASSERT_TRUE(info.m_Instances[0]->IsOfType(VantelBaseEntity::GetClassTypeId()));
    if (gun) {
      EXPECT_EQ(info.m_Instances[1]->GetParent(), info.m_Instances[0]);
      EXPECT_TRUE(info.m_Instances[1]->Components().GetComponentOfType("VantelShot") ||
                  info.m_Instances[1]->Components().GetComponentOfType("VantelDamageRay"));
    }
    auto* module = static_cast<VisBaseEntity_cl*>(info.m_Instances[0]);
    ASSERT_NE(module->GetMesh(), nullptr);
    EXPECT_GT(module->GetMesh()->GetSurfaceCount(), 0);
  }
  EXPECT_TRUE(capture.warnings.empty()) << capture.warnings.front();
  Vision::DeInitWorld();
  Vision::Shaders.UnloadAllLibraries();
  Vision::File.RemoveDataDirectory(TORVALEN_DATA_DIR);
}
