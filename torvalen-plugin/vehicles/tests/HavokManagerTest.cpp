/*
 * Tests of HavokManager, which sets the global Havok world defaults, builds the collision filter
 * for the game's layers, and collects impacts in a global queue guarded by gImpactQueueLock.
 * Impacts go in through addImpact; each sensor entity keeps one slot, holding its strongest
 * impact. The slots are handed to the sensor's impact listeners and its script on VantelCallback3.
 * Level events clear the queue or unhook the manager from that callback. The manager also watches
 * the physics module's fetch results to time steps and fire the after-physics events.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/script/VScriptComponent.h"
#include "engine/script/VScriptManager.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelImpactInterfaceCaller.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokWorldParams.h"
#include "physics/kit/hkpWorld.h"
#include "players/VantelLevelInfoManager.h"
#include "vehicles/HavokManager.h"

TEST(HavokManager, ConstructionSetsTheWorldValuesAndAnEmptyImpactQueue) {
  HavokManager manager;
  EXPECT_EQ(vHavokPhysicsModuleDefaultSetupWorldParams.m_fHavokToVisionScale, 1.0f);
  EXPECT_FALSE(vHavokPhysicsModuleDefaultRuntimeWorldParams.m_bBroadphaseAutoCompute);
  EXPECT_EQ(vHavokPhysicsModuleDefaultRuntimeWorldParams.m_fBroadphaseManualSize, 11000.0f);
  EXPECT_EQ(vHavokPhysicsModuleDefaultRuntimeWorldParams.m_fGravityZ, -40.0f);
  EXPECT_EQ(manager.mLastStepDuration, 1.0f / 60.0f);
  EXPECT_EQ(manager.mLastWorldTime, -1.0f);
  // The queue is global, so the lock is taken before reading its size and slots; 32 empty slots
  // exist straight after construction.
  std::lock_guard<std::recursive_mutex> lock(gImpactQueueLock);
  ASSERT_EQ(gImpactQueue.size(), 32u);
  for (const VantelImpactInfo& slot : gImpactQueue)
    EXPECT_TRUE(slot.isEmpty());
  // Construction alone hooks the manager to the module's fetch event; no Init call is needed for
  // this.
  EXPECT_TRUE(vHavokPhysicsModule::OnFetchPhysicsResults.IsRegistered(&manager));
}

TEST(HavokManager, CollisionMatrixOfTheGameLayers) {
  // A module instance has to exist so that GetGroupsCollision has a filter to read back.
  vHavokPhysicsModule module;
  HavokManager::setupCollisionGroups();
  const hkpGroupFilter& filter = module.GetGroupsCollision();
  // Layers 1 to 31 are checked; layer 0 is left out of every row.
  const std::set<int> every = [] {
    std::set<int> s;
    for (int i = 1; i <= 31; ++i)
      s.insert(i);
    return s;
  }();
  // keep is taken by value, so each row starts again from the full set; this suits layers that
  // collide with only a few others.
  auto allBut = [&](std::set<int> keep) {
    std::set<int> s = every;
    for (int k : keep)
      s.erase(k);
    return s;
  };
  struct Row {
    int group;
    const char* layer;
    std::set<int> noCollision;
  };
  // Each row lists every layer its group does not collide with; for example, PlayerOnly (20) keeps
  // only PlayerVehicle (12) and drops the other 30 layers.
  const Row rows[] = {
      {11, "All", {20, 21, 22, 24, 25}},
      {12, "PlayerVehicle", {12, 14, 18, 21, 24, 25}},
      {13, "EnemyVehicle", {15, 18, 20, 23}},
      {14, "PlayerShot", {12, 14, 15, 18, 19, 20, 21, 22, 24, 25}},
      {15, "EnemyShot", {13, 14, 15, 16, 18, 19, 20, 21, 22, 23, 25}},
      {16, "StaticDestructable", {15, 16, 18, 19, 20, 21, 22, 23, 24, 25}},
      {17, "DynamicDestructable", {18, 20, 21, 22, 24, 25}},
      {18, "Debris", {12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25}},
      {19, "TriggerBox", {2, 14, 15, 16, 18, 19, 20, 21, 22, 24, 25}},
      {20, "PlayerOnly", allBut({12})},
      {21, "EnemyOnly", allBut({13, 23})},
      {22, "PlayerAndEnemy", allBut({12, 13, 23})},
      {23, "EnemyParts", {13, 15, 16, 18, 20, 23, 24}},
      {24, "PlayerShield", allBut({13, 15})},
      {25, "PlayerRam", allBut({13, 23})},
      {26, "Custom", {20, 21, 22, 24, 25}},
  };
  for (const Row& r : rows) {
    std::set<int> off;
    for (int other = 1; other <= 31; ++other) {
      if (!filter.isLayerCollisionEnabled(r.group, other))
        off.insert(other);
    }
    // The whole set is compared, so a missing layer or an extra one both fail the row.
    EXPECT_EQ(off, r.noCollision) << r.layer;
  }
}

namespace {

// Records the impacts a unit's listeners hear.
struct ImpactLog : VantelImpactInterface {
  std::vector<VantelImpactInfo> heard;
  // Keeps a copy of each impact so the tests can inspect it after dispatch.
  void onImpact(const VantelImpactInfo* impact) override { heard.push_back(*impact); }
};

class ImpactQueue : public ::testing::Test {
protected:
  void SetUp() override {
    // The global level info manager is set before any entity exists; TearDown clears it and
    // DeInitWorld removes these entities and any a test makes.
    VantelLevelInfoManager::sGlobalManager = &levelInfo;
    for (VantelBaseEntity*& e : entities)
      e = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
  }
  void TearDown() override {
    VantelLevelInfoManager::sGlobalManager = nullptr;
    Vision::DeInitWorld();
  }
  void listen(VantelBaseEntity* e, ImpactLog& log) {
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelImpactInterfaceCaller>(
        e->getCompoundInterface())
        ->listeners.AppendOnce(&log);
  }
  static VantelImpactInfo impact(VantelBaseEntity* sensor, VisBaseEntity_cl* other, float strength,
                                 float x = 0) {
    VantelImpactInfo i;
    i.sensorEntity = sensor;
    i.otherEntity = other;
    i.strength = strength;
    // x sets the contact position so the tests can tell which of several queued impacts survived.
    i.contactPosition = hkvVec3(x, 0, 0);
    return i;
  }
  // Counts the occupied slots, not the vector size, because the queue keeps empty slots around.
  static int queued() {
    std::lock_guard<std::recursive_mutex> lock(gImpactQueueLock);
    int n = 0;
    for (const VantelImpactInfo& slot : gImpactQueue)
      n += !slot.isEmpty();
    return n;
  }

  VMessageCapture capture;
  // The fixture owns a manager so it is hooked to VantelCallback3 for dispatch.
  HavokManager manager;
  VantelLevelInfoManager levelInfo;
  VantelBaseEntity* entities[3] = {};
};

} // namespace

TEST_F(ImpactQueue, KeepsTheStrongestImpactPerSensorAndDispatchesOnTheMainTick) {
  VantelBaseEntity* sensor = entities[0];
  VantelBaseEntity* other = entities[1];
  ImpactLog log;
  listen(sensor, log);

  // Trace: 3 is replaced by 5 (x 2); the later 5 ties and does not replace it; 4 is weaker even
  // though its other entity differs. One slot remains for the sensor.
  HavokManager::addImpact(impact(sensor, other, 3.0f, 1.0f));
  HavokManager::addImpact(impact(sensor, other, 5.0f, 2.0f)); // stronger: replaces
  HavokManager::addImpact(impact(sensor, other, 5.0f, 3.0f)); // equal: the first stays
  HavokManager::addImpact(impact(sensor, nullptr, 4.0f, 4.0f));
  EXPECT_EQ(queued(), 1);
  Vantel::fireWithoutData(Vantel::VantelCallback3);
  ASSERT_EQ(log.heard.size(), 1u);
  EXPECT_EQ(log.heard[0].strength, 5.0f);
  EXPECT_EQ(log.heard[0].contactPosition.x, 2.0f);
  EXPECT_EQ(log.heard[0].otherEntity, other);
  EXPECT_EQ(queued(), 0);

  // A static mesh impact reaches the listener with the mesh set.
  VantelImpactInfo mesh = impact(sensor, nullptr, 2.0f);
  // The test only compares this address.
  mesh.staticMesh = reinterpret_cast<VisStaticMeshInstance_cl*>(0x10);
  HavokManager::addImpact(mesh);
  Vantel::fireWithoutData(Vantel::VantelCallback3);
  ASSERT_EQ(log.heard.size(), 2u);
  EXPECT_EQ(log.heard[1].staticMesh, mesh.staticMesh);
  EXPECT_EQ(log.heard[1].otherEntity, nullptr);

  // Impacts of stopped entities are dropped silently, either side.
  levelInfo.addStoppedEntity(other);
  HavokManager::addImpact(impact(sensor, other, 9.0f));
  HavokManager::addImpact(impact(entities[2], sensor, 9.0f));
  levelInfo.addStoppedEntity(entities[2]);
  Vantel::fireWithoutData(Vantel::VantelCallback3);
  EXPECT_EQ(log.heard.size(), 2u);
  EXPECT_EQ(queued(), 0);
}

// The sensor entity's script hears "OnImpact" with itself, the other entity
// (nil for level geometry) and the contact point.
TEST_F(ImpactQueue, TheSensorsScriptHearsOnImpact) {
  // The process id keeps concurrent runs from sharing a directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("impact_script_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scripts");
  std::ofstream(dir / "scripts" / "impact.lua")
      << "heard = ''\n"
         "function OnImpact(self, other, x, y, z)\n"
         "  local who = 'nil' if other then who = other:GetKey() end\n"
         "  heard = heard .. self:GetKey() .. ' ' .. who .. string.format(' %g %g %g;', x, y, z)\n"
         "end\n"
         "function Heard() return heard end\n";
  // Adding the data directory lets the relative ScriptFile path below resolve.
  Vision::File.AddDataDirectory(dir.c_str());
  VScriptManager scripts;
  ASSERT_TRUE(scripts.init());
  {
    VantelBaseEntity* sensor = entities[0];
    sensor->SetEntityKey("sensor");
    entities[1]->SetEntityKey("crate");
    auto* script = new VScriptComponent();
    script->ScriptFile = "scripts/impact.lua";
    ASSERT_EQ(sensor->AddComponent(script), 1);

    VantelImpactInfo withCrate = impact(sensor, entities[1], 4.0f, 1.5f);
    withCrate.contactPosition = hkvVec3(1.5f, -2.0f, 0.25f);
    HavokManager::addImpact(withCrate);
    Vantel::fireWithoutData(Vantel::VantelCallback3);
    VantelImpactInfo withGround = impact(sensor, nullptr, 3.0f, 7.0f);
    withGround.staticMesh = reinterpret_cast<VisStaticMeshInstance_cl*>(0x10);
    HavokManager::addImpact(withGround);
    Vantel::fireWithoutData(Vantel::VantelCallback3);

    VString heard;
    ASSERT_TRUE(scripts.GetScriptInstance(sensor)->CallFunction("Heard", ">s", &heard));
    // %g prints 1.5 -2 0.25 for the crate impact; the ground impact has no other entity, so the
    // script writes nil and the contact point 7 0 0.
    EXPECT_STREQ(heard.AsChar(), "sensor crate 1.5 -2 0.25;sensor nil 7 0 0;");
    // The world is torn down inside the block, while the script manager still exists, before
    // scripts.deInit runs.
    Vision::DeInitWorld();
  }
  scripts.deInit();
  Vision::File.RemoveDataDirectory(dir.c_str());
  std::filesystem::remove_all(dir);
}

TEST_F(ImpactQueue, GrowsBeyondItsSlotsAndIsReleasedAtLevelBoundaries) {
  // There are 40 distinct sensors, so no two impacts share a slot and the queue has to grow past
  // its 32 slots.
  std::vector<VantelBaseEntity*> sensors;
  for (int i = 0; i < 40; ++i)
    sensors.push_back(
        static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3())));
  for (VantelBaseEntity* s : sensors)
    HavokManager::addImpact(impact(s, nullptr, 3.0f));
  EXPECT_EQ(queued(), 40);
  {
    std::lock_guard<std::recursive_mutex> lock(gImpactQueueLock);
    EXPECT_GE(gImpactQueue.size(), 40u);
  }
  // Impacts queued before a level finished loading are dropped; the manager
  // keeps dispatching on the main tick.
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  EXPECT_EQ(queued(), 0);
  EXPECT_TRUE(Vantel::VantelCallback3.IsRegistered(&manager));
  Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
  EXPECT_FALSE(Vantel::VantelCallback3.IsRegistered(&manager));
  HavokManager::addImpact(impact(sensors[0], nullptr, 3.0f));
  EXPECT_EQ(queued(), 1);
}

TEST(HavokManager, LayerNamesGiveTheirGroups) {
  struct Case {
    const char* name;
    int group;
  };
  // The lookup is case-sensitive. Custom, a wrong case, unknown names, an empty string and null
  // all give 11, the All group.
  const Case cases[] = {{"All", 11},    {"PlayerVehicle", 12}, {"EnemyParts", 23}, {"PlayerRam", 25},
                        {"Custom", 11}, {"playervehicle", 11}, {"Nonsense", 11},   {"", 11},
                        {nullptr, 11}};
  for (const Case& c : cases)
    EXPECT_EQ(HavokManager::getCollisionGroupFromName(c.name), c.group) << (c.name ? c.name : "null");
}

namespace {
struct AfterPhysics : IVisCallbackHandler_cl {
  // first counts events from the first callback. second counts events from the second callback,
  // but only while it lags behind first.
  int first = 0, second = 0;
  AfterPhysics() {
    Vantel::VantelAfterHavokUpdateCallback.RegisterCallback(this);
    Vantel::VantelAfterHavokUpdateCallback2.RegisterCallback(this);
  }
  ~AfterPhysics() override {
    Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
    Vantel::VantelAfterHavokUpdateCallback2.DeregisterCallback(this);
  }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    // The sender tells which of the two callbacks fired, since one handler is registered for both.
    if (data->m_pSender == &Vantel::VantelAfterHavokUpdateCallback)
      ++first;
    else if (second < first)
      ++second;
  }
};
} // namespace

// The after-physics events come once per step that advanced the world, the
// world is created with the game's values, and the manager follows the
// physics module's life.
TEST(HavokManager, FollowsThePhysicsModule) {
  // The application is set before the plugin is loaded and Vision::Init runs, which is what sets
  // mInitialized.
  VSmartPtr<VisionApp_cl> app = new VisionApp_cl("havok manager test");
  Vision::SetApplication(app);
  HavokManager manager;
  ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("vHavok"));
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  ASSERT_TRUE(Vision::Init(VisAppConfig_cl()));
  EXPECT_TRUE(manager.mInitialized);
  hkpWorld* world = module->GetPhysicsWorld();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->getGravity().z, -40.0f);
  EXPECT_TRUE(world->getCinfo().m_fireCollisionCallbacks);
  // The broadphase maximum is half the manual size of 11000 checked in the first test: 5500.
  EXPECT_FLOAT_EQ(world->getCinfo().m_broadPhaseWorldMax.x, 5500.0f);
  EXPECT_FLOAT_EQ(world->getCinfo().m_toiCollisionResponseRotateNormal, 0.08f);

  AfterPhysics events;
  // The first fetch meets a world time for the first time: the events fire,
  // the step length keeps its start value.
  module->FetchPhysicsResults();
  EXPECT_EQ(events.first, 1);
  EXPECT_EQ(events.second, 1);
  EXPECT_FLOAT_EQ(manager.mLastStepDuration, 1.0f / 60.0f);
  module->FetchPhysicsResults(); // no step in between: nothing
  EXPECT_EQ(events.first, 1);
  // A step of 2/60 s advances the world time, so the next fetch fires again and records about
  // 0.0333 s.
  module->RunPhysics(2.0f / 60.0f);
  module->FetchPhysicsResults();
  EXPECT_EQ(events.first, 2);
  EXPECT_EQ(events.second, 2);
  EXPECT_NEAR(manager.mLastStepDuration, 2.0f / 60.0f, 1e-4f);

  // DeInit clears mInitialized; the plugins are unloaded and the application pointer cleared only
  // after that.
  Vision::DeInit();
  EXPECT_FALSE(manager.mInitialized);
  VisPluginManager_cl::UnloadAllEnginePlugins();
  Vision::SetApplication(nullptr);
}
