/*
 * Tests for VantelLUALevelCallbacks: while the component is attached to an entity it is the level
 * information manager's levelCallbacks, and callOnDeathByZ calls the OnDeathByZ function in its
 * own entity's script. SetUp points the manager's global at the fixture's levelInfo, writes a
 * small level.lua into a temporary folder, adds that folder as a data directory and starts the
 * script manager. TearDown undoes these steps. levelEntity builds an entity with or without that
 * script, and deaths reads the script's counter through Deaths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/script/IVScriptManager.h"
#include "engine/script/VScriptComponent.h"
#include "engine/script/VScriptManager.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "players/VantelLevelInfoManager.h"
#include "scripting/VantelLUALevelCallbacks.h"

namespace {
class LevelCallbacksTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Set before any component is added, so that each registration lands in this test's levelInfo.
    VantelLevelInfoManager::sGlobalManager = &levelInfo;
    // The process id keeps test processes that run at the same time out of each other's folders.
    m_dir = std::filesystem::temp_directory_path() / ("level_callbacks_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir / "scripts");
    // OnDeathByZ counts its calls and Deaths returns that count, so a test can see how often the
    // event reached the script.
    std::ofstream(m_dir / "scripts" / "level.lua")
        << "deaths = 0\nfunction OnDeathByZ(self) deaths = deaths + 1 end\n"
           "function Deaths() return deaths end\n";
    Vision::File.AddDataDirectory(m_dir.c_str());
    ASSERT_TRUE(scripts.init());
  }
  void TearDown() override {
    // The world goes before the script manager, and the folder is deleted only after it has been
    // removed as a data directory.
    Vision::DeInitWorld();
    scripts.deInit();
    Vision::File.RemoveDataDirectory(m_dir.c_str());
    std::filesystem::remove_all(m_dir);
    VantelLevelInfoManager::sGlobalManager = nullptr;
  }
  VantelBaseEntity* levelEntity(bool withScript) {
    auto* e = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
    if (withScript) {
      auto* script = new VScriptComponent();
      script->ScriptFile = "scripts/level.lua";
      EXPECT_EQ(e->AddComponent(script), 1);
    }
    return e;
  }
  int deaths(VantelBaseEntity* e) {
    int n = -1;
    scripts.GetScriptInstance(e)->CallFunction("Deaths", ">i", &n);
    return n;
  }

  VantelLevelInfoManager levelInfo;
  VScriptManager scripts;
  std::filesystem::path m_dir;
};
} // namespace

TEST_F(LevelCallbacksTest, RegistersWhileRunningAndRaisesOnDeathByZ) {
  VantelBaseEntity* e = levelEntity(true);
  auto* callbacks = new VantelLUALevelCallbacks();
  ASSERT_EQ(e->AddComponent(callbacks), 1);
  EXPECT_EQ(levelInfo.levelCallbacks, callbacks);

  callbacks->callOnDeathByZ();
  callbacks->callOnDeathByZ(); // both buggies below the death height
  EXPECT_EQ(deaths(e), 2);

  // Blocked scripts hear nothing.
  IVScriptManager::SetScriptsBlocked(e, true);
  callbacks->callOnDeathByZ();
  IVScriptManager::SetScriptsBlocked(e, false);
  EXPECT_EQ(deaths(e), 2);

  // Removing the component clears levelCallbacks, so the manager is left with no pointer to a
  // detached component.
  e->RemoveComponent(callbacks);
  EXPECT_EQ(levelInfo.levelCallbacks, nullptr);
}

TEST_F(LevelCallbacksTest, WithoutScriptNothingHappens) {
  // The event goes to the component's own entity only: another entity's
  // script with an "OnDeathByZ" hears nothing, and nothing is reported.
  VMessageCapture capture;
  VantelBaseEntity* scripted = levelEntity(true);
  VantelBaseEntity* e = levelEntity(false);
  auto* callbacks = new VantelLUALevelCallbacks();
  ASSERT_EQ(e->AddComponent(callbacks), 1);
  EXPECT_EQ(levelInfo.levelCallbacks, callbacks);
  callbacks->callOnDeathByZ();
  EXPECT_EQ(deaths(scripted), 0);
  EXPECT_TRUE(capture.warnings.empty());
  // The script is looked up at every call: one added later hears the next.
  auto* script = new VScriptComponent();
  script->ScriptFile = "scripts/level.lua";
  ASSERT_EQ(e->AddComponent(script), 1);
  callbacks->callOnDeathByZ();
  EXPECT_EQ(deaths(e), 1);
  // The first entity still reads 0, so the two scripts keep separate deaths counters.
  EXPECT_EQ(deaths(scripted), 0);
}

TEST_F(LevelCallbacksTest, StoppingAnOlderComponentKeepsTheNewerOne) {
  auto* first = new VantelLUALevelCallbacks();
  auto* second = new VantelLUALevelCallbacks();
  VantelBaseEntity* a = levelEntity(false);
  VantelBaseEntity* b = levelEntity(false);
  ASSERT_EQ(a->AddComponent(first), 1);
  ASSERT_EQ(b->AddComponent(second), 1);
  EXPECT_EQ(levelInfo.levelCallbacks, second); // the later start wins
  a->RemoveComponent(first);
  // Removing the older component leaves the pointer alone; it is cleared only when the component
  // it names is removed.
  EXPECT_EQ(levelInfo.levelCallbacks, second);
  b->RemoveComponent(second);
  EXPECT_EQ(levelInfo.levelCallbacks, nullptr);
}
