// The game-wide service functions: prefab spawning, explosions, pausing,
// the cut-scene and intro state changes, enemy damage and network spawn
// points. Runs the engine with its physics module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "UnitLogs.h"
#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VPostProcessDepthOfField.h"
#include "engine/render/VisRendererNode_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/scene/VSceneExporter.h"
#include "engine/scene/VSceneXmlSource.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokRigidBody.h"
#include "players/VantelLevelInfoManager.h"
#include "replication-plugin/VRakNetManager.h"

namespace {
class ServicesTest : public ::testing::Test {
protected:
  // The application is set, then the vHavok plugin is loaded, and only then is the engine
  // initialised; the physics module instance is fetched after that. Any failed ASSERT here stops
  // the test before its body runs.
  void SetUp() override {
    app = new VisionApp_cl("services test");
    Vision::SetApplication(app);
    ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("vHavok")) << VisPluginManager_cl::getLastError();
    ASSERT_TRUE(Vision::Init(VisAppConfig_cl()));
    physics = vHavokPhysicsModule::GetInstance();
    ASSERT_NE(physics, nullptr);
    Vision::File.AddDataDirectory(data.path().c_str(), false);
    Vision::File.SetOutputDirectory(data.path().c_str());
    VantelStateMachine::sGlobalManager = &states;
    VantelLevelInfoManager::sGlobalManager = &levels;
    // Clearing drops messages from engine start-up, so tests see only their own.
    capture.clear();
  }
  void TearDown() override {
    // The network manager is global and SpawnPrefab switches it to client mode, so it is put back
    // to none for later tests.
    VRakNetManager::GlobalManager().SetNetType(VNT_None);
    VantelStateMachine::sGlobalManager = nullptr;
    VantelLevelInfoManager::sGlobalManager = nullptr;
    Vision::File.RemoveDataDirectory(data.path().c_str());
    // Teardown undoes SetUp in reverse: engine, then plugins, then application.
    Vision::DeInit();
    VisPluginManager_cl::UnloadAllEnginePlugins();
    Vision::SetApplication(nullptr);
  }
  // The prefab XML is parsed in memory and exported in editor mode to the output folder. The world
  // is then cleared so the test starts without the export's objects.
  void exportPrefab(const char* name, const std::string& xml) {
    Vision::Editor.SetInEditor(true);
    VSceneXmlSource source;
    ASSERT_TRUE(source.Load(xml.data(), xml.size(), name));
    VSceneExporter exporter;
    ASSERT_TRUE(exporter.ExportPrefab(name, source.GetObjects()));
    Vision::Editor.SetInEditor(false);
    Vision::DeInitWorld();
  }
  // A game entity with a dynamic (or fixed) unit box body.
  VantelBaseEntity* boxAt(const hkvVec3& at, int motionType = 1) {
    // The entity is created at the given position, and the rigid body is added as its component.
    auto* e = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", at));
    auto* body = new vHavokRigidBody();
    body->InitBoxRb(hkvVec3(1, 1, 1), hkvVec3(1, 1, 1), vHavokRigidBody::InitTemplate{motionType, -1, -1.0f});
    e->AddComponent(body);
    return e;
  }
  // Returns the entity's rigid-body component, or null when it has none.
  static vHavokRigidBody* bodyOf(VisTypedEngineObject_cl* e) {
    return static_cast<vHavokRigidBody*>(
        e->Components().GetComponentOfBaseType(vHavokRigidBody::GetClassTypeId()));
  }
  // AppendOnce keeps a log from being added twice to the same entity's damage listeners.
  static void listen(VantelBaseEntity* e, DamageLog& log) {
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTakeDamageInterfaceCaller>(
        e->getCompoundInterface())
        ->listeners.AppendOnce(&log);
  }

  MessageCapture capture;
  TempFolder data;
  VSmartPtr<VisionApp_cl> app;
  vHavokPhysicsModule* physics = nullptr;
  VantelStateMachine states;
  VantelLevelInfoManager levels;
};
} // namespace

TEST_F(ServicesTest, SpawnPrefab) {
  exportPrefab("prefabs/crate.vprefab", R"(<prefab>
  <object class="VantelBaseEntity" key="crate" mesh="#box 1 1 1">
    <component class="vHavokRigidBody"/>
  </object>
  <object class="VantelBaseEntity" key="marker" position="0 0 2"/>
</prefab>)");
  exportPrefab("prefabs/still.vprefab", R"(<prefab><object class="VantelBaseEntity" key="still"/></prefab>)");

  // An empty name returns null and warns about nothing. A missing file returns null and warns.
  EXPECT_EQ(Vantel::SpawnPrefab(hkvVec3(), hkvVec3(), "", 0, hkvVec3(), false, false), nullptr);
  EXPECT_TRUE(capture.warnings.empty());
  EXPECT_EQ(Vantel::SpawnPrefab(hkvVec3(), hkvVec3(), "prefabs/none.vprefab", 0, hkvVec3(), false, false),
            nullptr);
  EXPECT_TRUE(capture.saw("Konnte das Spawn Prefab nicht laden"));

  // Placed and turned; the speed moves the first body along its direction
  // (yaw 90: world +y), the angular velocity spins it.
  auto* crate = static_cast<VisObject3D_cl*>(Vantel::SpawnPrefab(
      hkvVec3(1, 2, 3), hkvVec3(90, 0, 0), "prefabs/crate.vprefab", 5.0f, hkvVec3(0, 0, 2), false, false));
  // The returned object is the prefab's first object, "crate", placed at the spawn position.
  ASSERT_NE(crate, nullptr);
  EXPECT_STREQ(crate->GetObjectKey(), "crate");
  EXPECT_TRUE(crate->GetPosition().isEqual(hkvVec3(1, 2, 3)));
  // Speed 5 along yaw 90 gives a velocity of (0, 5, 0).
  EXPECT_TRUE(bodyOf(crate)->GetLinearVelocity().isEqual(hkvVec3(0, 5, 0), 0.01f));
  EXPECT_TRUE(bodyOf(crate)->GetAngularVelocity().isEqual(hkvVec3(0, 0, 2), 0.01f));
  // Without a body speed and spin change nothing.
  EXPECT_NE(Vantel::SpawnPrefab(hkvVec3(), hkvVec3(), "prefabs/still.vprefab", 5.0f, hkvVec3(1, 1, 1), false,
                                false),
            nullptr);

  // A network client leaves replicated spawns to the host unless forced.
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  // As a client, a replicated spawn that is not forced returns null and creates no entity. Forcing
  // it, or not replicating, spawns locally.
  const int before = Vision::Game.CountEntities();
  EXPECT_EQ(Vantel::SpawnPrefab(hkvVec3(), hkvVec3(), "prefabs/still.vprefab", 0, hkvVec3(), true, false),
            nullptr);
  EXPECT_EQ(Vision::Game.CountEntities(), before);
  EXPECT_NE(Vantel::SpawnPrefab(hkvVec3(), hkvVec3(), "prefabs/still.vprefab", 0, hkvVec3(), true, true),
            nullptr);
  EXPECT_NE(Vantel::SpawnPrefab(hkvVec3(), hkvVec3(), "prefabs/still.vprefab", 0, hkvVec3(), false, false),
            nullptr);
}

TEST_F(ServicesTest, ExplosionPushesAndDamagesOnce) {
  VantelBaseEntity* near = boxAt(hkvVec3(2, 0, 0));
  VantelBaseEntity* edge = boxAt(hkvVec3(0, 4, 0));   // exactly at the damage radius
  VantelBaseEntity* beyond = boxAt(hkvVec3(0, 0, 5)); // inside the blast, beyond the damage radius
  VantelBaseEntity* wall = boxAt(hkvVec3(-2, 0, 0), 5);
  VantelBaseEntity* far = boxAt(hkvVec3(20, 0, 0));
  DamageLog nearLog, edgeLog, beyondLog, wallLog, farLog;
  listen(near, nearLog);
  listen(edge, edgeLog);
  listen(beyond, beyondLog);
  listen(wall, wallLog);
  listen(far, farLog);

  // Distances from the centre are near 2, edge 4, beyond 5 and far 20. Going by the checks, 4 is
  // the inclusive damage radius and 6 the blast radius, so near and edge take 25 damage, beyond is
  // only pushed, and far is untouched.
  Vantel::spawnExplosion(hkvVec3(0, 0, 0), 6.0f, 10.0f, 4.0f, 25.0f, 0, false);
  for (DamageLog* log : {&nearLog, &edgeLog}) {
    ASSERT_EQ(log->hits.size(), 1u);
    EXPECT_EQ(log->hits[0].amount, 25.0f);
    EXPECT_EQ(log->hits[0].type, 5);
    EXPECT_EQ(log->hits[0].source, 2);
  }
  EXPECT_TRUE(beyondLog.hits.empty());
  EXPECT_TRUE(wallLog.hits.empty()); // fixed bodies are not in the blast
  EXPECT_TRUE(farLog.hits.empty());
  // Pushed away from the centre by the impulse (unit mass).
  EXPECT_TRUE(bodyOf(near)->GetLinearVelocity().isEqual(hkvVec3(10, 0, 0), 0.05f));
  EXPECT_TRUE(bodyOf(beyond)->GetLinearVelocity().isEqual(hkvVec3(0, 0, 10), 0.05f));
  EXPECT_TRUE(bodyOf(far)->GetLinearVelocity().isZero());
  EXPECT_TRUE(bodyOf(wall)->GetLinearVelocity().isZero());
  // No hits, nothing else happens.
  Vantel::spawnExplosion(hkvVec3(100, 100, 100), 1.0f, 10.0f, 1.0f, 5.0f, 0, true);
  EXPECT_TRUE(capture.warnings.empty());
}

TEST_F(ServicesTest, PauseAndUnpause) {
  // Records the names of the fired events in the order they fire.
  EventRecorder events({{&Vantel::VantelOnPause, "pause"}, {&Vantel::VantelOnUnPause, "unpause"}});
  IVTimer* timer = Vision::GetTimer();
  Vantel::pauseGame();
  EXPECT_TRUE(timer->IsFrozen());
  EXPECT_TRUE(timer->IsPaused());
  // Pausing stops time outright: scale 0 and no time difference. Unpausing restores scale 1.
  EXPECT_EQ(timer->GetTimeScale(), 0.0f);
  EXPECT_EQ(timer->GetTimeDifference(), 0.0f);
  EXPECT_TRUE(physics->IsPaused());
  Vantel::unpauseGame();
  EXPECT_FALSE(timer->IsFrozen());
  EXPECT_FALSE(timer->IsPaused());
  EXPECT_EQ(timer->GetTimeScale(), 1.0f);
  EXPECT_FALSE(physics->IsPaused());
  EXPECT_EQ(events.log, (std::vector<std::string>{"pause", "unpause"}));
}

TEST_F(ServicesTest, CutsceneAndIntroStates) {
  using S = VantelStates;
  // resetStates replaces the whole set. A cut-scene drops InGame, PressStart and Loading, keeps
  // Storymode, and adds Cutscene and DisableGUI.
  states.resetStates({S::InGame, S::PressStart, S::Loading, S::Storymode});
  Vantel::enableCutscene();
  EXPECT_EQ(states.getCurrentStates(), (VantelGlobalStates{S::Cutscene, S::DisableGUI, S::Storymode}));

  struct Case {
    VantelGlobalStates before, after;
    const char* warning;
  };
  // A cut-scene before a level returns to InGame and Loading, adding PressStart unless in network
  // multiplayer, and drops the other flags. The after-level and from-menu kinds keep their flag
  // and warn.
  const Case cases[] = {
      {{S::Cutscene, S::DisableGUI, S::CutsceneBeforeLevel, S::ShopKeeperLevel, S::WaitingForPlayer},
       {S::InGame, S::PressStart, S::Loading},
       nullptr},
      {{S::Cutscene, S::NetworkMultiplayer, S::CutsceneBeforeLevel},
       {S::InGame, S::Loading, S::NetworkMultiplayer},
       nullptr},
      {{S::Cutscene, S::CutsceneAfterLevel},
       {S::InGame, S::PressStart, S::Loading, S::CutsceneAfterLevel},
       "CutsceneAfterLevel noch nicht"},
      {{S::Cutscene, S::CutsceneFromMenu},
       {S::InGame, S::PressStart, S::Loading, S::CutsceneFromMenu},
       "CutsceneFromMenu noch nicht"},
  };
  for (const Case& c : cases) {
    capture.clear();
    states.resetStates(c.before);
    Vantel::endOfCutscene();
    // The first word of the before-set is printed to tell the failing case apart.
    EXPECT_EQ(states.getCurrentStates(), c.after) << c.before.getWord(0);
    if (c.warning)
      EXPECT_TRUE(capture.saw(c.warning));
    else
      EXPECT_TRUE(capture.warnings.empty());
  }

  // The intro ends only while it runs; its scene's cut-scene manager goes.
  VisBaseEntity_cl* manager = Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3());
  // The intro's end looks up this key and removes the entity with it.
  manager->SetEntityKey("cutsceneManager");
  states.resetStates({S::Loading, S::Storymode});
  // Without IntroCutscene, ending the intro changes no state and leaves the entity alone.
  Vantel::endOfIntro();
  EXPECT_EQ(states.getCurrentStates(), (VantelGlobalStates{S::Loading, S::Storymode}));
  EXPECT_FALSE(manager->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
  states.resetStates({S::IntroCutscene, S::DisableGUI, S::Loading, S::Storymode});
  // IntroCutscene and DisableGUI give way to InGame, and the entity is flagged for removal.
  Vantel::endOfIntro();
  EXPECT_EQ(states.getCurrentStates(), (VantelGlobalStates{S::InGame, S::Loading, S::Storymode}));
  EXPECT_TRUE(manager->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
}

TEST_F(ServicesTest, EnemiesAndSpawnPoints) {
  VantelBaseEntity* a = boxAt(hkvVec3());
  VantelBaseEntity* b = boxAt(hkvVec3(5, 0, 0));
  VantelBaseEntity* gone = boxAt(hkvVec3(9, 0, 0));
  DamageLog aLog, bLog, goneLog;
  listen(a, aLog);
  listen(b, bLog);
  listen(gone, goneLog);
  // The list takes a null entry and an entity removed afterwards. Damage must reach only the two
  // live enemies, each once.
  levels.addEnemy(a);
  levels.addEnemy(nullptr);
  levels.addEnemy(b);
  levels.addEnemy(gone);
  gone->Remove();
  Vantel::damageActiveEnemies(7.0f);
  ASSERT_EQ(aLog.hits.size(), 1u);
  EXPECT_EQ(aLog.hits[0].amount, 7.0f);
  EXPECT_EQ(bLog.hits.size(), 1u);
  EXPECT_TRUE(goneLog.hits.empty());

  // Network spawn points fill the first free slot.
  Vantel::gNetworkSpawnpoints.Reset();
  Vantel::addToNetworkSpawnpoints(a);
  Vantel::addToNetworkSpawnpoints(b);
  // Emptying slot 0 makes it the first free slot, so gone fills it instead of being appended after
  // b.
  Vantel::gNetworkSpawnpoints[0] = nullptr;
  Vantel::addToNetworkSpawnpoints(gone);
  EXPECT_EQ(Vantel::gNetworkSpawnpoints.Get(0), gone);
  EXPECT_EQ(Vantel::gNetworkSpawnpoints.Get(1), b);
  Vantel::gNetworkSpawnpoints.Reset();
}

TEST_F(ServicesTest, DepthOfField) {
  // Without a renderer node nothing happens.
  Vision::Renderer.SetRendererNode(0, nullptr);
  Vantel::setDOFEnabled(true);
  Vantel::setDOFFocusPoint(3.0f);

  VSmartPtr<VisRendererNode_cl> node = new VisRendererNode_cl;
  Vision::Renderer.SetRendererNode(0, node);
  auto effect = [&] {
    return static_cast<VPostProcessDepthOfField*>(
        node->Components().GetComponentOfType(VPostProcessDepthOfField::GetClassTypeId()));
  };
  // Setting focus depth does not create the effect; only enabling does.
  Vantel::setDOFFocusDepth(4.0f); // no effect yet: nothing to change
  EXPECT_EQ(effect(), nullptr);
  Vantel::setDOFEnabled(true);
  // Enabling twice still leaves a single depth-of-field component.
  Vantel::setDOFEnabled(true);
  ASSERT_NE(effect(), nullptr);
  EXPECT_EQ(node->Components().CountValid(), 1);
  Vantel::setDOFFocusPoint(25.0f);
  Vantel::setDOFFocusDepth(8.0f);
  Vantel::setDOFBlurRadius(2.5f);
  Vantel::setDOFUseQuarterSize(false);
  EXPECT_EQ(effect()->GetFocusPoint(), 25.0f);
  EXPECT_EQ(effect()->GetFocusDepth(), 8.0f);
  EXPECT_EQ(effect()->GetBlurRadius(), 2.5f);
  EXPECT_FALSE(effect()->GetUseQuarterSize());
  // Disabling removes the component from the node.
  Vantel::setDOFEnabled(false);
  EXPECT_EQ(effect(), nullptr);

  // The end of the intro takes the intro's depth of field away.
  Vantel::setDOFEnabled(true);
  states.resetStates({VantelStates::IntroCutscene});
  // Ending the intro removes the depth-of-field effect as well.
  Vantel::endOfIntro();
  EXPECT_EQ(effect(), nullptr);
  // The node is detached so the renderer keeps none of this test's nodes.
  Vision::Renderer.SetRendererNode(0, nullptr);
}
