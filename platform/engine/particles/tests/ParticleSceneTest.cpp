// Effects in scenes and resource lists: keyed child objects that survive the
// export, and effect files as dependencies.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "engine/particles/VParticleRenderer.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/scene/VPrefab.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/scene/VPrefabManager.h"
#include "engine/scene/VResourceSnapshot.h"
#include "engine/scene/VSceneExporter.h"
#include "engine/scene/VSceneLoader.h"
#include "engine/scene/VSceneXmlSource.h"
#include "engine/scene/VisSceneManager_cl.h"
#include "engine/testing/VFixedStepWorld.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/world/VisBaseEntity_cl.h"

namespace {
const char* kSmoke = R"(<particleeffect>
  <emitter texture="textures/particles/smoke.dds" rate="32" lifetime="2" speed="1"/>
</particleeffect>)";

class ParticleScene : public VFixedStepWorld {
protected:
  void SetUp() override {
    VFixedStepWorld::SetUp();
    // The camera sits at x = -20 and looks along +x, so objects near the origin, such as the
    // effect at x = 4, lie ahead of it and can be drawn.
    lookFrom(hkvVec3(-20, 0, 0), hkvVec3(1, 0, 0));
    // The effect file has to be in the data folder before any test loads it or collects the
    // dependencies of an object that refers to it.
    writeData("particles/smoke.xml", kSmoke);
  }
  VMessageCapture m_log; // the smoke texture is not there
};

bool contains(const VResourceSnapshot& s, const char* name) {
  return s.ContainsEntry(name);
}
} // namespace

TEST_F(ParticleScene, EffectsAreKeyedChildObjectsThatSurviveTheExport) {
  // The effect's file name differs from the written file in case and separator, so the dependency
  // check and the manager lookup at 75 only pass if names are normalized.
  const std::string xml = R"(<scene>
    <object class="VisBaseEntity_cl" key="enemy" position="4 0 0">
      <object class="VisParticleEffect_cl" key="fx" position="0 0 1">
        <variable name="EffectFile" value="Particles\Smoke.XML"/>
        <variable name="Intensity" value="0.5"/>
        <variable name="RemoveWhenFinished" value="FALSE"/>
      </object>
    </object>
  </scene>)";
  VSceneXmlSource source;
  ASSERT_TRUE(source.Load(xml.data(), xml.size(), "fx_scene.xml"));
  VResourceSnapshot deps;
  for (VisObject3D_cl* o : source.GetObjects())
    o->GetDependencies(deps);
  EXPECT_TRUE(contains(deps, "particles/smoke.xml"));
  EXPECT_TRUE(contains(deps, "textures/particles/smoke.dds"));
  VSceneExporter exporter;
  ASSERT_TRUE(exporter.ExportScene("levels/fx.vscene", source.GetObjects())) << exporter.GetLastError();

  VSceneLoader loader;
  ASSERT_TRUE(loader.LoadScene("levels/fx.vscene")) << loader.GetLastError();
  VisBaseEntity_cl* enemy = Vision::Game.SearchEntity("enemy");
  ASSERT_TRUE(enemy);
  ASSERT_EQ(enemy->GetNumChildren(), 1);
  auto* fx = static_cast<VisParticleEffect_cl*>(enemy->GetChild(0));
  ASSERT_TRUE(fx->IsOfType(VisParticleEffect_cl::GetClassTypeId()));
  EXPECT_STREQ(fx->GetObjectKey(), "fx");
  // The world position is the parent's (4, 0, 0) plus the child's local offset (0, 0, 1).
  EXPECT_TRUE(fx->GetPosition().isEqual(hkvVec3(4, 0, 1)));
  EXPECT_FLOAT_EQ(fx->GetIntensity(), 0.5f);
  EXPECT_FALSE(fx->GetRemoveWhenFinished());
  ASSERT_TRUE(fx->GetSourceEffect());
  // The loaded effect must share the manager's cached effect file rather than a second copy of it.
  EXPECT_EQ(fx->GetSourceEffect(),
            VisParticleGroupManager_cl::GlobalManager().LoadFromFile("particles/smoke.xml"));

  const VDrawList& frame = run(64);
  EXPECT_EQ(fx->GetParticleGroup(0)->GetEmittedCount(), 16) << "half of 32 per second";
  EXPECT_EQ(VParticleRenderer::countDrawnParticles(frame, "particles/smoke.xml"), 16);

  // Removing the parent and running one more step must leave no particle instances, so the child
  // effect goes away with its entity.
  enemy->Remove();
  run();
  EXPECT_EQ(VisParticleGroupManager_cl::GlobalManager().GetInstanceCount(), 0);
}

TEST_F(ParticleScene, EveryInstanceOfAPrefabRunsEffectsOfItsOwn) {
  const std::string xml = R"(<prefab>
    <object class="VisBaseEntity_cl" key="bullet">
      <object class="VisParticleEffect_cl" key="fx_trail" position="-0.5 0 0">
        <variable name="EffectFile" value="particles/smoke.xml"/>
      </object>
    </object>
  </prefab>)";
  {
    VSceneXmlSource source;
    ASSERT_TRUE(source.Load(xml.data(), xml.size(), "bullet.xml"));
    VSceneExporter exporter;
    ASSERT_TRUE(exporter.ExportPrefab("prefabs/bullet.vprefab", source.GetObjects()))
        << exporter.GetLastError();
    VResourceSnapshot resources;
    ASSERT_TRUE(resources.LoadFromFile("prefabs/bullet.vres"));
    EXPECT_TRUE(resources.ContainsEntry("particles/smoke.xml"));
    // The scene is unloaded so that the objects created from the source do not stay, and only the
    // prefab instances below exist.
    Vision::GetSceneManager().UnloadScene();
  }
  VPrefab* prefab = VPrefabManager::GlobalManager().LoadPrefab("prefabs/bullet.vprefab");
  ASSERT_TRUE(prefab);
  VisParticleEffect_cl* trails[2] = {};
  for (int i = 0; i < 2; ++i) {
    VPrefabInstanceInfo info;
    // The two instances stand 10 apart on y, at 0 and at 10.
    info.m_vInstancePos.set(0, float(i) * 10.0f, 0);
    ASSERT_TRUE(prefab->Instantiate(info));
    // Each instance yields its entity first and then the entity's effect child, which is why index
    // 1 is taken as the trail.
    ASSERT_EQ(info.m_Instances.size(), 2u);
    trails[i] = static_cast<VisParticleEffect_cl*>(info.m_Instances[1]);
    ASSERT_TRUE(trails[i]->IsOfType(VisParticleEffect_cl::GetClassTypeId()));
    EXPECT_STREQ(trails[i]->GetObjectKey(), "fx_trail");
    EXPECT_EQ(trails[i]->GetParent(), info.m_Instances[0]);
  }
  // Pausing one instance must not affect the other: the counts expected below are 16 for the first
  // trail and 0 for the paused one.
  trails[1]->SetPause(true);
  const VDrawList& frame = run(32);
  EXPECT_EQ(trails[0]->GetParticleCount(), 16);
  EXPECT_EQ(trails[1]->GetParticleCount(), 0);
  EXPECT_EQ(VParticleRenderer::countDrawnParticles(frame, "particles/smoke.xml"), 16);
  // The value 5 lies halfway between the two bullets' y positions (0 and 10), so a particle below
  // it was emitted at the first bullet and not at the second.
  EXPECT_TRUE(trails[0]->GetParticleGroup(0)->GetParticles()[0].position.y < 5.0f) << "at its own bullet";
}

TEST_F(ParticleScene, ResourceListsLoadEffectFilesInTheBackground) {
  VResourceSnapshot snapshot;
  snapshot.AddFileDependency(nullptr, "particles/smoke.xml", 0);
  snapshot.AddFileDependency(nullptr, "particles/gone.xml", 0);
  // Each call handles one entry, and the loop runs until no entry is left to process.
  while (snapshot.ProcessNextEntry()) {
  }
  EXPECT_EQ(snapshot.GetResourceEntry(0).m_iStatus, VResourceSnapshotEntry::STATUS_LOADED);
  // "particles/gone.xml" was never written, so its entry fails while the first entry still loads.
  EXPECT_EQ(snapshot.GetResourceEntry(1).m_iStatus, VResourceSnapshotEntry::STATUS_FAILED);
  EXPECT_GE(VisParticleGroupManager_cl::GlobalManager().GetEffectFileCount(), 1);
}

TEST_F(ParticleScene, DamagedArchivesOfAnEffectAreRefused) {
  VSmartPtr<VisParticleEffect_cl> fx = new VisParticleEffect_cl();
  fx->SetEffectFile("particles/smoke.xml");
  fx->SetIntensity(0.25f);
  VSceneExporter exporter;
  std::vector<VisObject3D_cl*> objects{fx.GetPtr()};
  Vision::Game.registerSceneObject(fx);
  ASSERT_TRUE(exporter.ExportScene("levels/one.vscene", objects));
  std::filesystem::path path = m_data / "levels/one.vscene";
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The intensity follows the version byte and the file name in the archive.
  std::size_t at = bytes.find("particles/smoke.xml");
  ASSERT_NE(at, std::string::npos);
  // The damaged bytes go into a copy, so the untouched file can still be loaded at 163 after the
  // damaged one is refused.
  std::string nan = bytes;
  const float bad = std::numeric_limits<float>::quiet_NaN();
  // The four bytes right after the file name's characters are overwritten with a NaN, where the
  // existing comment places the intensity.
  std::memcpy(&nan[at + std::strlen("particles/smoke.xml")], &bad, sizeof bad);
  writeData("levels/nan.vscene", nan);
  VSceneLoader loader;
  EXPECT_FALSE(loader.LoadScene("levels/nan.vscene"));
  EXPECT_NE(std::string(loader.GetLastError()).find("not a valid number"), std::string::npos)
      << loader.GetLastError();
  EXPECT_TRUE(loader.LoadScene("levels/one.vscene")) << loader.GetLastError();
}
