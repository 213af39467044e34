/*
 * Tests VantelResourceManager by firing the engine's scene-load and scene-export callbacks and the
 * Vantel callbacks by hand, then checking its snapshots, its messages and the global state
 * machine. The fixture points data and output paths at a temporary folder, installs its own state
 * machine as the global one, and counts VantelLevelLoadingFinished through FinishedCounter. A
 * scene's resource list is a VResourceSnapshot file at "<scene>_data/vantelResources.xml", and a
 * prefab's list sits next to it with the ".vres" extension. tick() fires VantelCallback3, and it
 * is on that tick that a finished load is reported.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VDdsImage.h"
#include "engine/scene/VResourceSnapshot.h"
#include "engine/scene/VisSceneExportDataObject_cl.h"
#include "engine/scene/VisSceneLoadedDataObject_cl.h"
#include "engine/scene/VisSceneManager_cl.h"
#include "engine/script/VScriptComponent.h"
#include "engine/script/VScriptManager.h"
#include "engine/world/VisGame_cl.h"
#include "combat/VantelCollectable.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelResourceManager.h"
#include "framework/VantelStateMachine.h"

namespace {
// Registers in its constructor and deregisters in its destructor, so the callback list never keeps
// a pointer to a destroyed fixture.
struct FinishedCounter : IVisCallbackHandler_cl {
  int count = 0;
  FinishedCounter() { Vantel::VantelLevelLoadingFinished.RegisterCallback(this); }
  ~FinishedCounter() override { Vantel::VantelLevelLoadingFinished.DeregisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++count; }
};

class ResourceManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Both the data and the output directory are the temporary folder, so files written with
    // data.file() are found by relative path and export results land there too.
    Vision::File.AddDataDirectory(data.path().c_str());
    Vision::File.SetOutputDirectory(data.path().c_str());
    // Ticks in these tests change this machine's states through the global pointer, so it has to
    // point at the fixture's machine before any test body runs.
    VantelStateMachine::sGlobalManager = &machine;
  }
  void TearDown() override {
    // Clears the world first, so entities created by a test are gone before the global pointer is
    // reset.
    Vision::DeInitWorld();
    VantelStateMachine::sGlobalManager = nullptr;
    Vision::File.RemoveDataDirectory(data.path().c_str());
  }
  // Each entry is added as a file dependency with no owning resource. The binary flag picks the
  // format: the tests use text for scene lists and binary for prefab .vres files.
  void writeSnapshot(const std::string& file, const std::vector<std::string>& entries, bool binary) {
    VResourceSnapshot s;
    for (const std::string& e : entries)
      s.AddFileDependency(nullptr, e.c_str(), 0);
    std::vector<unsigned char> bytes = s.SaveToBytes(binary);
    writeTextFile(data.file(file), std::string(bytes.begin(), bytes.end()));
  }
  void loadScene(const char* scene) {
    // Before-loaded then after-loaded is the order of a real load. The scene name carried in the
    // data object is the name the list path is derived from, e.g. "scenes/level1.vscene" gives
    // "scenes/level1.vscene_data/vantelResources.xml".
    VisSceneLoadedDataObject_cl before(&Vision::Callbacks.OnBeforeSceneLoaded, scene);
    Vision::Callbacks.OnBeforeSceneLoaded.TriggerCallbacks(&before);
    VisSceneLoadedDataObject_cl after(&Vision::Callbacks.OnAfterSceneLoaded, scene);
    Vision::Callbacks.OnAfterSceneLoaded.TriggerCallbacks(&after);
  }
  void tick() { Vantel::fireWithoutData(Vantel::VantelCallback3); }
  // A one-pixel picture.
  void writeDds(const std::string& rel) {
    VDdsImage image;
    image.width = image.height = 1;
    image.rgba = {10, 20, 30, 255};
    // Unlike the "x" placeholder files, these are real DDS bytes, so the texture manager can load
    // them and they count as dependencies.
    std::vector<std::uint8_t> bytes = image.encode();
    writeTextFile(data.file(rel), std::string(bytes.begin(), bytes.end()));
  }

  // Members are built in declaration order and destroyed in reverse: the folder exists before
  // anything uses it, and the counter deregisters before the manager and machine go.
  TempFolder data;
  MessageCapture capture;
  VantelStateMachine machine;
  VantelResourceManager manager;
  FinishedCounter finished;
};
} // namespace

// Without a list, and with a folder in its place (reported, naming it), the
// scene finishes loading on the next tick.
TEST_F(ResourceManagerTest, SceneWithoutResourceListFinishesOnTheNextTick) {
  // A directory stands where the list file should be, so the manager finds the path but not a file
  // and warns, naming the path.
  std::filesystem::create_directories(data.file("scenes/folder.vscene_data/vantelResources.xml"));
  const struct {
    const char* scene;
    const char* warning; // null: none
  } cases[] = {
      {"scenes/empty.vscene", nullptr},
      {"scenes/folder.vscene", "scenes/folder.vscene_data/vantelResources.xml' is not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    capture.warnings.clear();
    finished.count = 0;
    // Each case starts as InGame plus Loading. Finishing must clear only Loading.
    machine.setStates({VantelStates::InGame, VantelStates::Loading});
    // Nothing is reported before a scene has loaded.
    tick();
    EXPECT_EQ(finished.count, 0); // no scene loaded yet
    loadScene(c.scene);
    tick();
    EXPECT_EQ(finished.count, 1);
    EXPECT_FALSE(machine.isStateSet(VantelStates::Loading));
    EXPECT_TRUE(machine.isStateSet(VantelStates::InGame));
    // A third tick proves the finished event fires once and not on every later tick.
    tick();
    EXPECT_EQ(finished.count, 1); // once only
    if (!c.warning) {
      EXPECT_TRUE(capture.warnings.empty());
      continue;
    }
    // ASSERT keeps the index 0 below from reading past an empty vector.
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_NE(capture.warnings[0].find(c.warning), std::string::npos) << capture.warnings[0];
  }
}

TEST_F(ResourceManagerTest, SceneWaitsForItsResourceList) {
  writeTextFile(data.file("textures/a.dds"), "x");
  writeTextFile(data.file("textures/b.dds"), "x");
  writeSnapshot("scenes/level1.vscene_data/vantelResources.xml", {"textures/a.dds", "textures/b.dds"}, false);
  loadScene("scenes/level1.vscene");
  // Both listed files go into the scene snapshot at once, and loading has already started.
  ASSERT_EQ(manager.getSceneSnapshot().GetResourceCount(), 2);
  EXPECT_TRUE(manager.getSceneSnapshot().IsLoading());
  // The files are there: the background loader gets through them.
  for (int i = 0; i < 10 && manager.getSceneSnapshot().IsLoading(); ++i)
    Vision::GetSceneManager().Tick(1.0f / 60.0f);
  // Only the tick after the background loader is done reports the level as finished.
  tick();
  EXPECT_EQ(finished.count, 1);

  // Before the level goes away the list is emptied.
  Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
  // VantelBeforeLevelUnload empties the scene snapshot.
  EXPECT_EQ(manager.getSceneSnapshot().GetResourceCount(), 0);
}

TEST_F(ResourceManagerTest, PrefabSnapshots) {
  writeTextFile(data.file("prefabs/buggy.vprefab"), "x");
  writeTextFile(data.file("meshes/buggy.obj"), "x");
  writeSnapshot("prefabs/buggy.vres", {"meshes/buggy.obj"}, true);

  // An empty name is ignored without any message, and nothing is scheduled.
  manager.schedulePrefabResourceSnapshot("");
  EXPECT_EQ(manager.getScheduledPrefabSnapshotCount(), 0);
  // The snapshot path is the prefab path with ".vres" in place of ".vprefab". Because that file
  // does not exist, the request is cancelled.
  manager.schedulePrefabResourceSnapshot("prefabs/missing.vprefab");
  EXPECT_TRUE(MessageCapture::contains(
      capture.messages, "schedulePrefabResourceSnapshot: prefabs/missing.vres... NOT loaded ... canceling"));
  EXPECT_EQ(manager.getScheduledPrefabSnapshotCount(), 0);

  // buggy.vres exists, so one snapshot is scheduled.
  manager.schedulePrefabResourceSnapshot("prefabs/buggy.vprefab");
  EXPECT_TRUE(MessageCapture::contains(
      capture.messages, "schedulePrefabResourceSnapshot: prefabs/buggy.vres... loaded ... scheduling"));
  EXPECT_EQ(manager.getScheduledPrefabSnapshotCount(), 1);
  // Ten 1/60 s frames let the loader finish. The tick that follows drops the completed schedule,
  // bringing the count back to 0.
  for (int i = 0; i < 10; ++i)
    Vision::GetSceneManager().Tick(1.0f / 60.0f);
  tick();
  EXPECT_EQ(manager.getScheduledPrefabSnapshotCount(), 0);
}

TEST_F(ResourceManagerTest, SceneExportWritesTheResourceList) {
  writeTextFile(data.file("prefabs/characters/zivedavede_driver.vprefab"), "x");
  writeTextFile(data.file("prefabs/characters/wellbot_driver.vprefab"), "x");
  writeTextFile(data.file("prefabs/characters/driver_parts.obj"), "x");
  // Only the wellbot prefab has a .vres. Its one entry, together with the two prefab files, gives
  // the three exported resources checked below.
  writeSnapshot("prefabs/characters/wellbot_driver.vres", {"prefabs/characters/driver_parts.obj"}, true);

  // An export without any entity still lists the two driver prefabs.
  VisSceneExportDataObject_cl before(&Vision::Callbacks.OnBeforeSceneExport, "scenes/empty.vscene", "");
  Vision::Callbacks.OnBeforeSceneExport.TriggerCallbacks(&before);
  // The list path is set only between before-export and after-export. After-export writes the file
  // and clears the path.
  EXPECT_STREQ(manager.getExportListPath().AsChar(), "scenes/empty.vscene_data/vantelResources.xml");
  VisSceneExportDataObject_cl after(&Vision::Callbacks.OnAfterSceneExport, "scenes/empty.vscene", "");
  Vision::Callbacks.OnAfterSceneExport.TriggerCallbacks(&after);
  EXPECT_TRUE(manager.getExportListPath().IsEmpty());
  VResourceSnapshot written;
  ASSERT_TRUE(written.LoadFromFile("scenes/empty.vscene_data/vantelResources.xml"));
  EXPECT_EQ(written.GetResourceCount(), 3);
  EXPECT_TRUE(written.ContainsEntry("prefabs/characters/zivedavede_driver.vprefab"));
  EXPECT_TRUE(written.ContainsEntry("prefabs/characters/driver_parts.obj"));
  EXPECT_TRUE(MessageCapture::contains(
      capture.messages, "Saved 3 additional Resources to: scenes/empty.vscene_data/vantelResources.xml"));

  // A failed export is reported.
  VisSceneExportDataObject_cl failed(&Vision::Callbacks.OnBeforeSceneExport, "scenes/bad.vscene",
                                     "disk full");
  Vision::Callbacks.OnBeforeSceneExport.TriggerCallbacks(&failed);
  EXPECT_TRUE(MessageCapture::contains(capture.warnings,
                                       "VantelResourceManager could not export the scene: disk full"));
}

TEST_F(ResourceManagerTest, EntitiesReportWhatTheirScriptsNeed) {
  // The script is not run. It is scanned for the file names passed to these calls: gone.vprefab
  // and broken.dds are named but cannot be loaded, so they add nothing.
  writeTextFile(data.file("scripts/level.lua"),
                "function Later()\n"
                "  SpawnPrefab(\"prefabs/tank.vprefab\")\n"
                "  SpawnPrefab(\"prefabs/gone.vprefab\")\n"
                "  SetTexture(\"textures/sky.dds\") Effect(\"particles/fire.xml\")\n"
                "  SetTexture(\"textures/broken.dds\")\n"
                "  Run(\"scripts/other.lua\")\n"
                "end\n");
  writeTextFile(data.file("prefabs/tank.vprefab"), "x");
  writeDds("textures/sky.dds");
  writeDds("textures/spark.dds");
  // Not a picture: the texture does not load and adds nothing.
  writeTextFile(data.file("textures/broken.dds"), "x");
  // The effect needs its emitter's texture as well as itself.
  writeTextFile(data.file("particles/fire.xml"),
                "<particleeffect><emitter name=\"fire\" texture=\"textures/spark.dds\" burst=\"3\"/>"
                "</particleeffect>");
  VScriptManager scripts;
  // Script components need an initialised script manager, and deInit at the end undoes this.
  ASSERT_TRUE(scripts.init());
  // The game entity lists its script and the scripts it runs; the progress
  // triggers list only what their script names. Both load textures and
  // effects through their managers: a file that is no picture adds nothing,
  // an effect adds its emitters' textures.
  struct Case {
    const char* entityClass;
    std::vector<std::string> listed;
  };
  // The vectors are compared in order. Each effect's emitter texture comes right after the effect,
  // and only the game entity adds its own script and scripts/other.lua.
  const Case cases[] = {
      {"VantelBaseEntity",
       {"scripts/level.lua", "prefabs/tank.vprefab", "textures/sky.dds", "particles/fire.xml",
        "textures/spark.dds", "scripts/other.lua"}},
      {"VantelTriggerOnPlayerProgress",
       {"prefabs/tank.vprefab", "textures/sky.dds", "particles/fire.xml", "textures/spark.dds"}},
      {"VantelTriggerEnemyOnPlayerProgress",
       {"prefabs/tank.vprefab", "textures/sky.dds", "particles/fire.xml", "textures/spark.dds"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entityClass);
    // Resetting per case keeps the export-snapshot count below from including earlier cases.
    manager.resetExportSnapshot();
    VisBaseEntity_cl* e = Vision::Game.CreateEntity(c.entityClass, hkvVec3());
    ASSERT_NE(e, nullptr);
    auto* script = new VScriptComponent();
    script->ScriptFile = "scripts/level.lua";
    // Here AddComponent reports success as 1.
    ASSERT_EQ(e->AddComponent(script), 1);

    // Outside an export the script is not scanned.
    VResourceSnapshot quiet;
    // Before OnBeforeSceneExport, GetDependencies adds nothing for the script.
    e->GetDependencies(quiet);
    EXPECT_EQ(quiet.GetResourceCount(), 0);

    VisSceneExportDataObject_cl before(&Vision::Callbacks.OnBeforeSceneExport, "scenes/level.vscene", "");
    // Starting an export is what turns scanning on for GetDependencies.
    Vision::Callbacks.OnBeforeSceneExport.TriggerCallbacks(&before);
    VResourceSnapshot snapshot;
    e->GetDependencies(snapshot);
    std::vector<std::string> names;
    for (int i = 0; i < snapshot.GetResourceCount(); ++i)
      names.push_back(snapshot.GetResourceEntry(i).m_sResourceName.str());
    EXPECT_EQ(names, c.listed);
    // The export snapshot collects the same.
    EXPECT_EQ(manager.getExportSnapshot().GetResourceCount(), int(c.listed.size()));
    VisSceneExportDataObject_cl after(&Vision::Callbacks.OnAfterSceneExport, "scenes/level.vscene", "");
    // Ending the export and clearing the world means the next case starts with a fresh entity and
    // no open export.
    Vision::Callbacks.OnAfterSceneExport.TriggerCallbacks(&after);
    Vision::DeInitWorld();
  }

  // A collectable's flying effect goes into both snapshots with its texture.
  {
    manager.resetExportSnapshot();
    // The cast holds because the class name asked for is VantelBaseEntity.
    auto* e = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
    auto* collectable = new VantelCollectable();
    collectable->mFlyingParticleEffectFilename = "particles/fire.xml";
    ASSERT_EQ(e->AddComponent(collectable), 1);
    VResourceSnapshot snapshot;
    // No export is begun in this block, yet the manager's export snapshot also receives the effect
    // and its texture.
    collectable->GetDependencies(snapshot);
    EXPECT_TRUE(snapshot.ContainsEntry("particles/fire.xml"));
    EXPECT_TRUE(snapshot.ContainsEntry("textures/spark.dds"));
    EXPECT_TRUE(manager.getExportSnapshot().ContainsEntry("particles/fire.xml"));
    EXPECT_TRUE(manager.getExportSnapshot().ContainsEntry("textures/spark.dds"));
    Vision::DeInitWorld();
  }
  scripts.deInit();
}
