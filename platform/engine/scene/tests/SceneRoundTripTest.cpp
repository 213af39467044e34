/*
 * Exercises the scene pipeline end to end: an XML source is exported in editor mode, the archive
 * is loaded back, and the tests compare the live world with fixed expectations. The world checked
 * includes entities, components, static meshes, paths and prefab instances. The main probe is the
 * shared sceneTestEvents() log, which the test plugin and StatusLoggingApp append to. Each test
 * clears it before the step it checks, so each expected vector lists only that step's events, in
 * order. SceneFixture makes a temporary folder that is both data and output directory, so relative
 * names such as levels/... are written to and read from it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SceneTestSupport.h"
#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VPrefab.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/scene/VPrefabManager.h"
#include "engine/scene/VResourceSnapshot.h"
#include "engine/scene/VSceneArchive.h"
#include "engine/scene/VSceneExporter.h"
#include "engine/scene/VSceneLoader.h"
#include "engine/scene/VSceneXmlSource.h"
#include "engine/scene/VisPath_cl.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "engine/world/IVObjectComponent.h"

namespace {
// Vector comparison with a tolerance; on failure it prints both vectors, since isEqual alone gives
// no hint of which component differs.
void expectNear(const hkvVec3& a, const hkvVec3& b, float eps = 1e-4f) {
  EXPECT_TRUE(a.isEqual(b, eps)) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                 << ", " << b.z << ")";
}

// Builds the fixture scene as the editor would and exports it.
void exportFixture(const char* sceneName) {
  // The export runs with the editor flag set and clears it again at the end; if an ASSERT returns
  // early, SceneFixture::TearDown still clears it.
  Vision::Editor.SetInEditor(true);
  VSceneXmlSource source;
  // fixture() resolves against the source tree's fixture folder, not the temporary data folder.
  ASSERT_TRUE(source.LoadFile(SceneFixture::fixture("fixture_scene.xml").c_str()));
  ASSERT_EQ(source.GetObjects().size(), 5u);
  ASSERT_FALSE(source.IsPrefab());
  VSceneExporter exporter;
  ASSERT_TRUE(exporter.ExportScene(sceneName, source.GetObjects(), source.GetChunks()))
      << exporter.GetLastError();
  Vision::Editor.SetInEditor(false);
}
} // namespace

TEST_F(SceneFixture, XmlSceneExportsAndLoadsBackIntoTheSameObjects) {
  // The exported file lands in the fixture's temporary output directory.
  exportFixture("levels/fixture.vscene");
  // Export order: each entity's InitFunction as the editor builds it, then the handler's
  // before-export event, its own STAT chunk, and after-export.
  EXPECT_EQ(sceneTestEvents(),
            (std::vector<std::string>{"init start", "init turret", "before export levels/fixture.vscene",
                                      "wrote STAT", "after export levels/fixture.vscene"}));
  // Cleared so that the next expectation holds only the events of the load.
  sceneTestEvents().clear();

  VSceneLoader loader;
  // The name differs in case and separator from the exported one, yet the load must find the file;
  // the scene manager keeps the caller's spelling (see the file name check below).
  ASSERT_TRUE(loader.LoadScene("Levels\\FIXTURE.vscene")) << loader.GetLastError();
  // The editor's objects go first; entities start in their deserialisation
  // callbacks, before the chunks are read.
  EXPECT_EQ(sceneTestEvents(),
            (std::vector<std::string>{"deinit start", "deinit turret", "status 256",
                                      "before load Levels\\FIXTURE.vscene", "status 512",
                                      "deserialized start", "deserialized turret", "chunk RAWC de ad be ef",
                                      "status 512", "chunk STAT 2 8", "status 512",
                                      "after load Levels\\FIXTURE.vscene", "status 1024"}));
  // Every status 512 report adds a percentage, so the recorded progress must never go down and
  // must stay within 0..100.
  EXPECT_TRUE(std::is_sorted(app->progress.begin(), app->progress.end()));
  EXPECT_GE(app->progress.front(), 0.0f);
  EXPECT_LE(app->progress.back(), 100.0f);
  EXPECT_STREQ(Vision::GetSceneManager().GetSceneFileName(), "Levels\\FIXTURE.vscene");

  // The static_cast is checked by the IsOfType assertion that follows before any member is read.
  auto* start = static_cast<StTrackEntity*>(Vision::Game.SearchEntity("start"));
  ASSERT_NE(start, nullptr);
  ASSERT_TRUE(start->IsOfType(StTrackEntity::GetClassTypeId()));
  EXPECT_STREQ(start->GetObjectName(), "Start");
  EXPECT_EQ(start->GetUniqueID(), 100u);
  expectNear(start->GetPosition(), hkvVec3(1, 2, 3));
  expectNear(start->GetOrientation(), hkvVec3(90, 0, 0));
  // The source gives 5 laps, overriding the variable default of "3"; mSpeed is absent from the
  // source, so it keeps the 15.0 default.
  EXPECT_EQ(start->mLaps, 5);
  EXPECT_FLOAT_EQ(start->mSpeed, 15.0f) << "class default";
  EXPECT_EQ(start->mActive, TRUE);
  EXPECT_EQ(start->mMode, 2);
  EXPECT_STREQ(start->mLabel.AsChar(), "Start line");
  expectNear(start->mOffset, hkvVec3(1, 0, -1));
  EXPECT_TRUE(start->mColor == VColorRef(10, 20, 30, 40));
  ASSERT_NE(start->GetMesh(), nullptr);
  EXPECT_STREQ(start->GetMesh()->GetFilename(), "#box 2 2 2");
  // Looked up by both type and name; its owner pointer must point back at the loaded entity.
  auto* tag = start->Components().GetComponentOfTypeAndName<StTagComponent>("tag");
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->GetOwner(), start);
  EXPECT_STREQ(tag->mTag.AsChar(), "checkpoint");
  EXPECT_FLOAT_EQ(tag->mWeight, 1.0f);
  ASSERT_NE(start->GetScriptComponent(), nullptr);
  VString scriptFile;
  // The script file is read back through the component's editor variable "ScriptFile", not a
  // dedicated getter.
  EXPECT_TRUE(start->GetScriptComponent()->GetVariableValue("ScriptFile", scriptFile));
  EXPECT_STREQ(scriptFile.AsChar(), "scripts/start.lua");

  auto* turret = static_cast<StTrackEntity*>(Vision::Game.SearchEntity("turret"));
  ASSERT_NE(turret, nullptr);
  // The parent link is restored, and the child's position is the world result of that hierarchy.
  EXPECT_EQ(turret->GetParent(), start);
  expectNear(turret->GetPosition(), hkvVec3(1, 2, 5));
  // FALSE here overrides the variable default "TRUE".
  EXPECT_EQ(turret->mActive, FALSE);
  ASSERT_NE(turret->Components().GetComponentOfType<StTagComponent>(), nullptr);
  // "none" is StTagComponent's default for mTag, so this component gets its value from the
  // variable defaults.
  EXPECT_STREQ(turret->Components().GetComponentOfType<StTagComponent>()->mTag.AsChar(), "none");

  ASSERT_EQ(start->GetNumChildren(), 2);
  // Child index 1 of start is a non-entity object keyed "fx"; its world position follows from the
  // parent's transform.
  VisObject3D_cl* fx = start->GetChild(1);
  ASSERT_NE(fx, nullptr);
  EXPECT_STREQ(fx->GetObjectKey(), "fx");
  expectNear(fx->GetPosition(), hkvVec3(1, 3, 3)); // local (1, 0, 0) turned by the parent's yaw

  // Exactly one static mesh instance; its world bounds and friction come from the fixture's ground
  // object.
  ASSERT_EQ(Vision::Game.GetStaticMeshInstanceCount(), 1);
  VisStaticMeshInstance_cl* ground = Vision::Game.GetStaticMeshInstance(0);
  VBoundingBox box;
  ASSERT_TRUE(ground->GetWorldBoundingBox(box));
  expectNear(box.m_vMin, hkvVec3(-50, -50, -1));
  expectNear(box.m_vMax, hkvVec3(50, 50, 0));
  EXPECT_FLOAT_EQ(ground->GetFriction(), 0.25f);

  // Paths are found by key; the three nodes must give a length of 200 within 0.05.
  VisPath_cl* path = Vision::Game.SearchPath("TRACK_l");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->GetPathNodeCount(), 3);
  EXPECT_NEAR(path->GetLength(), 200.0f, 0.05f);
  expectNear(path->GetPathNodeWorldPosition(1), hkvVec3(100, 10, 0));

  // Loading again replaces the world.
  sceneTestEvents().clear();
  // A second load under the exported spelling must replace the world: the counts stay at 2
  // entities and 1 mesh instead of doubling.
  ASSERT_TRUE(loader.LoadScene("levels/fixture.vscene"));
  EXPECT_EQ(Vision::Game.CountEntities(), 2);
  EXPECT_EQ(Vision::Game.GetStaticMeshInstanceCount(), 1);
}

// The test plugin's handler writes its own STAT chunk on every export; a
// scene source that brings a STAT chunk of its own keeps it, once.
TEST_F(SceneFixture, AuthoredChunkWinsOverTheHandlersOwn) {
  // The authored STAT chunk is hex text; its bytes become 7 0 0 0 42 0 0 0, which the handler
  // later reads as count 7 and laps 42.
  const std::string xml = "<scene>\n"
                          "  <object class=\"StTrackEntity\" key=\"a\"/>\n"
                          "  <chunk id=\"STAT\">07000000 2a000000</chunk>\n"
                          "  <chunk id=\"RAWC\">01</chunk>\n"
                          "</scene>\n";
  Vision::Editor.SetInEditor(true);
  VSceneXmlSource source;
  ASSERT_TRUE(source.Load(xml.data(), xml.size(), "authored.xml"));
  VSceneExporter exporter;
  ASSERT_TRUE(exporter.ExportScene("levels/authored.vscene", source.GetObjects(), source.GetChunks()))
      << exporter.GetLastError();
  Vision::Editor.SetInEditor(false);

  // The exported file is walked chunk by chunk, and each chunk except the objects chunk is
  // rendered as its id followed by its decimal bytes.
  VChunkFile file;
  ASSERT_TRUE(file.openForReading(readFile("levels/authored.vscene"), "authored"));
  std::vector<std::string> chunks;
  VChunkFile::ChunkId id = 0;
  while (file.OpenNextChunk(id)) {
    std::string text = VChunkFile::chunkIdText(id);
    for (std::size_t i = 0; i < file.GetChunkSize(); ++i)
      text += " " + std::to_string(file.GetChunkData()[i]);
    if (id != VSceneArchive::OBJECTS_CHUNK)
      chunks.push_back(text);
  }
  EXPECT_FALSE(file.HasError());
  // Exactly one STAT chunk, holding the authored bytes rather than the handler's own count,
  // followed by RAWC.
  EXPECT_EQ(chunks, (std::vector<std::string>{"STAT 7 0 0 0 42 0 0 0", "RAWC 1"}));

  // The loader hands the authored values to the handler.
  sceneTestEvents().clear();
  VSceneLoader loader;
  ASSERT_TRUE(loader.LoadScene("levels/authored.vscene")) << loader.GetLastError();
  // Counting, rather than comparing the whole log, checks that the handler saw the authored values
  // exactly once.
  EXPECT_EQ(std::count(sceneTestEvents().begin(), sceneTestEvents().end(), "chunk STAT 7 42"), 1);
}

TEST_F(SceneFixture, PrefabsInstantiateInInstanceOrder) {
  // A one-triangle OBJ mesh is written into the data folder, so that the prefab export has a
  // resource to reference.
  std::string obj = "v -1 -1 0\nv 1 -1 0\nv 0 1 0\nf 1 2 3\n";
  writeFile("meshes/crate.obj", std::vector<unsigned char>(obj.begin(), obj.end()));
  Vision::Editor.SetInEditor(true);
  VSceneXmlSource source;
  ASSERT_TRUE(source.LoadFile(fixture("fixture_prefab.xml").c_str()));
  ASSERT_TRUE(source.IsPrefab());
  VSceneExporter exporter;
  // Besides the prefab, the export writes prefabs/buggy.vres, the resource snapshot that is
  // checked below.
  ASSERT_TRUE(exporter.ExportPrefab("prefabs/buggy.vprefab", source.GetObjects()));
  Vision::Editor.SetInEditor(false);
  // The editor-built objects are removed so that the counts below include only prefab instances.
  Vision::DeInitWorld();
  sceneTestEvents().clear();

  VResourceSnapshot resources;
  ASSERT_TRUE(resources.LoadFromFile("prefabs/buggy.vres"));
  ASSERT_EQ(resources.GetResourceCount(), 1);
  EXPECT_STREQ(resources.GetResourceEntry(0).m_sResourceName.AsChar(), "meshes/crate.obj");

  VPrefabManager& prefabs = VPrefabManager::GlobalManager();
  // Lookup ignores case and separator style, and a second LoadPrefab under another spelling
  // returns the same cached prefab.
  EXPECT_TRUE(prefabs.Exists("PREFABS\\buggy.vprefab"));
  VPrefab* prefab = prefabs.LoadPrefab("PREFABS\\buggy.vprefab");
  ASSERT_NE(prefab, nullptr);
  EXPECT_EQ(prefabs.LoadPrefab("prefabs/buggy.vprefab"), prefab);

  VPrefabInstanceInfo info;
  info.m_vInstancePos = hkvVec3(10, 0, 0);
  info.m_vInstanceEuler = hkvVec3(90, 0, 0);
  ASSERT_TRUE(prefab->Instantiate(info));
  // Instances come back in the prefab's object order: buggy, driver, marker.
  ASSERT_EQ(info.m_Instances.size(), 3u);
  EXPECT_STREQ(info.m_Instances[0]->GetObjectKey(), "buggy");
  EXPECT_STREQ(info.m_Instances[1]->GetObjectKey(), "driver");
  EXPECT_STREQ(info.m_Instances[2]->GetObjectKey(), "marker");
  expectNear(info.m_Instances[0]->GetPosition(), hkvVec3(10, 0, 0));
  expectNear(info.m_Instances[0]->GetOrientation(), hkvVec3(90, 0, 0));
  // The driver sits one unit above the instance position: (10,0,0) + (0,0,1).
  expectNear(info.m_Instances[1]->GetPosition(), hkvVec3(10, 0, 1));
  expectNear(info.m_Instances[2]->GetPosition(), hkvVec3(10, 5, 0));
  // Only the two entities log a deserialization callback; the marker is a scene object and logs
  // nothing.
  EXPECT_EQ(sceneTestEvents(), (std::vector<std::string>{"deserialized buggy", "deserialized driver"}));

  // Default orientation; the driver again sits one unit above: (0,0,7) → (0,0,8).
  VPrefabInstanceInfo second;
  second.m_vInstancePos = hkvVec3(0, 0, 7);
  ASSERT_TRUE(prefab->Instantiate(second));
  expectNear(second.m_Instances[1]->GetPosition(), hkvVec3(0, 0, 8));
  // Each Instantiate creates new objects: 2 entities × 2 instances = 4, plus 2 markers.
  EXPECT_NE(second.m_Instances[0], info.m_Instances[0]);
  EXPECT_EQ(Vision::Game.CountEntities(), 4);
  EXPECT_EQ(Vision::Game.GetSceneObjectCount(), 2) << "the markers";

  // An unknown prefab gives null from LoadPrefab and false from Exists.
  EXPECT_EQ(prefabs.LoadPrefab("prefabs/none.vprefab"), nullptr);
  EXPECT_FALSE(prefabs.Exists("prefabs/none.vprefab"));
}
