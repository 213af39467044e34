#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/Vision.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokWorldParams.h"
#include "vehicles/HavokManager.h"

TEST(HavokManager, ConstructionSetsTheWorldValuesAndAnEmptyImpactQueue) {
  HavokManager manager;
  EXPECT_EQ(vHavokPhysicsModuleDefaultSetupWorldParams.m_fHavokToVisionScale, 1.0f);
  EXPECT_FALSE(vHavokPhysicsModuleDefaultRuntimeWorldParams.m_bBroadphaseAutoCompute);
  EXPECT_EQ(vHavokPhysicsModuleDefaultRuntimeWorldParams.m_fBroadphaseManualSize, 11000.0f);
  EXPECT_EQ(vHavokPhysicsModuleDefaultRuntimeWorldParams.m_fGravityZ, -40.0f);
  EXPECT_EQ(manager.mLastStepDuration, 1.0f / 60.0f);
  EXPECT_EQ(manager.mLastWorldTime, -1.0f);
  std::lock_guard<std::recursive_mutex> lock(gImpactQueueLock);
  ASSERT_EQ(gImpactQueue.size(), 32u);
  for (const VantelImpactInfo& slot : gImpactQueue)
    EXPECT_TRUE(slot.isEmpty());
  EXPECT_TRUE(vHavokPhysicsModule::OnFetchPhysicsResults.IsRegistered(&manager));
}

TEST(HavokManager, CollisionMatrixOfTheGameLayers) {
  vHavokPhysicsModule module;
  HavokManager::setupCollisionGroups();
  const hkpGroupFilter& filter = module.GetGroupsCollision();
  const std::set<int> every = [] {
    std::set<int> s;
    for (int i = 1; i <= 31; ++i)
      s.insert(i);
    return s;
  }();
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
    EXPECT_EQ(off, r.noCollision) << r.layer;
  }
}
