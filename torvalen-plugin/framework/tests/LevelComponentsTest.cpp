// The small level components: auto-reset key nodes, client-only removal and
// the delayed despawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/world/TriggerBoxEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelAddToObservedTriggerEntities.h"
#include "framework/VantelAutoResetKeyNode.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelClientDestroy.h"
#include "framework/VantelDespawnComponent.h"
#include "framework/VantelEvents.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"
#include "replication-plugin/VRakNetManager.h"

namespace {
class LevelComponentsTest : public ::testing::Test {
protected:
  void SetUp() override {
    VantelPlayerManager::sGlobalManager = &players;
    VantelSectorMapper::sGlobalManager = &sectors;
  }
  void TearDown() override {
    Vision::DeInitWorld();
    VRakNetManager::GlobalManager().SetNetType(VNT_None);
    VantelSectorMapper::sGlobalManager = nullptr;
    VantelPlayerManager::sGlobalManager = nullptr;
  }
  // A straight 1000 m track along +x.
  void readSectors() {
    for (int i = 0; i < 10; ++i)
      sectors.appendSector(hkvVec2(i * 100.0f, -10), hkvVec2(i * 100.0f + 100.0f, -10),
                           hkvVec2(i * 100.0f + 100.0f, 10), hkvVec2(i * 100.0f, 10));
    Vantel::fireWithoutData(VantelSectorMapper::OnLoadingSectorDataFinished);
  }
  VantelBaseEntity* entity() {
    return static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
  }
  static void settleWorld() { Vision::Game.ProcessMessageQueue(); }
  static bool removing(VisBaseEntity_cl* e) {
    return e->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED);
  }

  VantelPlayerManager players;
  VantelSectorMapper sectors;
  MessageCapture capture;
};

std::vector<unsigned char> bytesOf(const std::vector<float>& floats) {
  VMemoryOutStream out;
  {
    VArchive ar(&out, "test");
    VisTypedEngineObject_cl plain;
    plain.VisTypedEngineObject_cl::Serialize(ar);
    for (float f : floats)
      ar << f;
    ar.Close();
  }
  return out.TakeData();
}
} // namespace

// Whichever comes first of the sector map and the end of level loading, the
// node hands over its key once, as soon as the map can place it.
TEST_F(LevelComponentsTest, AutoResetNodeAddsItsKeyOnce) {
  for (bool sectorsFirst : {true, false}) {
    Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
    sectors.ClearForReaload();
    VantelAutoResetKeyNode node;
    node.position = hkvVec3(300.0f, 0.0f, 20.0f);
    node.respawnOffset = 8.0f;
    node.fallPenalty = 50.0f;
    if (sectorsFirst) {
      readSectors();
      Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
    } else {
      Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished); // not on the map yet
      EXPECT_FALSE(node.added);
      readSectors();
    }
    Vantel::fireWithoutData(VantelSectorMapper::OnLoadingSectorDataFinished);
    ASSERT_EQ(players.getAutoResetKeys().size(), 1u) << sectorsFirst;
    const AutoResetKey& key = players.getAutoResetKeys().front();
    EXPECT_NEAR(key.position, 0.3f, 1e-4f);
    EXPECT_FLOAT_EQ(key.deathHeight, 20.0f);
    EXPECT_FLOAT_EQ(key.respawnHeight, 28.0f);
    EXPECT_FLOAT_EQ(key.fallPenalty, 50.0f);
  }
}

TEST_F(LevelComponentsTest, AutoResetNodeOffTheMapAddsNothing) {
  readSectors();
  VantelAutoResetKeyNode node;
  node.position = hkvVec3(300.0f, 500.0f, 20.0f);
  EXPECT_FALSE(node.addKey());
  EXPECT_TRUE(players.getAutoResetKeys().empty());
}

// Older files keep the respawn offset where newer ones keep the marker.
TEST_F(LevelComponentsTest, AutoResetNodeArchiveReadsOldAndNewFiles) {
  struct Case {
    std::vector<float> floats;
    float respawnOffset, fallPenalty;
  };
  const Case cases[] = {{{1, 2, 3, -7.0f}, -7.0f, 100.0f}, {{1, 2, 3, 10000.0f, 4.0f, 60.0f}, 4.0f, 60.0f}};
  for (const Case& c : cases) {
    const std::vector<unsigned char> bytes = bytesOf(c.floats);
    VantelAutoResetKeyNode node;
    VMemoryInStream in(bytes.data(), bytes.size());
    VArchive ar(&in, "test");
    node.Serialize(ar);
    ASSERT_TRUE(ar.Close());
    EXPECT_FLOAT_EQ(node.position.z, 3.0f);
    EXPECT_FLOAT_EQ(node.respawnOffset, c.respawnOffset);
    EXPECT_FLOAT_EQ(node.fallPenalty, c.fallPenalty);
    // Saved again it writes the marker and both values.
    VMemoryOutStream out;
    VArchive save(&out, "test");
    node.Serialize(save);
    save.Close();
    EXPECT_EQ(out.TakeData(), bytesOf({1, 2, 3, 10000.0f, c.respawnOffset, c.fallPenalty}));
  }
}

TEST_F(LevelComponentsTest, ClientDestroyRemovesOnlyOnAClient) {
  const VNetType_e types[] = {VNT_None, VNT_Server, VNT_Client};
  for (VNetType_e type : types) {
    VRakNetManager::GlobalManager().SetNetType(type);
    VantelBaseEntity* e = entity();
    ASSERT_EQ(e->AddComponent(new VantelClientDestroy()), 1);
    Vantel::fireWithoutData(Vantel::VantelCallback3);
    EXPECT_EQ(removing(e), type == VNT_Client) << type;
    Vision::DeInitWorld();
  }
}

// Remaining time after each tick against the delay: expiry comes with the
// first tick that takes it below 0.
TEST_F(LevelComponentsTest, DespawnAfterTheDelay) {
  struct Case {
    float delay;
    std::vector<float> ticks;
    std::vector<bool> removed;
  };
  const Case cases[] = {
      {0.0f, {0.0f, 0.25f}, {false, true}}, // exactly 0 is not yet over
      {1.0f, {0.5f, 0.5f, 0.25f}, {false, false, true}},
  };
  for (const Case& c : cases) {
    VantelBaseEntity* e = entity();
    auto* despawn = new VantelDespawnComponent();
    despawn->mDespawnDelay = c.delay;
    ASSERT_EQ(e->AddComponent(despawn), 1);
    for (std::size_t i = 0; i < c.ticks.size(); ++i) {
      despawn->tick(c.ticks[i]);
      EXPECT_EQ(removing(e), c.removed[i]) << c.delay << " tick " << i;
    }
    Vision::DeInitWorld();
  }
}

TEST_F(LevelComponentsTest, APooledObjectHandsItsEndToThePoolOncePerUse) {
  VantelBaseEntity* e = entity();
  auto* despawn = new VantelDespawnComponent();
  despawn->mDespawnDelay = 0.5f;
  ASSERT_EQ(e->AddComponent(despawn), 1);
  int despawned = 0;
  auto handler = [](void* count) { ++*static_cast<int*>(count); };
  for (int use = 1; use <= 2; ++use) {
    despawn->linkDespawnHandler(handler, &despawned);
    despawn->rearm();
    for (int i = 0; i < 4; ++i)
      despawn->tick(0.25f);
    EXPECT_EQ(despawned, use);
    EXPECT_TRUE(despawn->isExpired());
    EXPECT_FALSE(removing(e));
  }
}

TEST_F(LevelComponentsTest, WrongArchiveVersionsAreFatal) {
  VantelDespawnComponent despawn;
  VMemoryOutStream out;
  {
    VArchive ar(&out, "test");
    despawn.Serialize(ar);
    ar.Close();
  }
  std::vector<unsigned char> bytes = out.TakeData();
  VMemoryOutStream baseOut;
  {
    VArchive ar(&baseOut, "test");
    despawn.IVObjectComponent::Serialize(ar);
    ar.Close();
  }
  bytes[baseOut.TakeData().size()] = 2;
  VMemoryInStream in(bytes.data(), bytes.size());
  VArchive ar(&in, "test");
  VantelDespawnComponent loaded;
  loaded.Serialize(ar);
  EXPECT_FALSE(ar.Close());
  EXPECT_TRUE(capture.sawFatal("Fehler beim laden einer VantelDespawnComponent Komponente!"));
}

// An entity with the component is watched by the engine's trigger boxes while
// it runs: entering and leaving a box by its position, forgotten when it stops.
TEST_F(LevelComponentsTest, ObservedEntitiesAreSeenByTriggerBoxes) {
  auto* box =
      static_cast<TriggerBoxEntity_cl*>(Vision::Game.CreateEntity("TriggerBoxEntity_cl", hkvVec3(10, 0, 0)));
  box->m_vHalfExtents = hkvVec3(2, 2, 2);
  EventRecorder recorder({{&box->OnObjectEnter, "enter"}, {&box->OnObjectLeave, "leave"}});
  VantelBaseEntity* watched = entity();
  VantelBaseEntity* unwatched = entity();
  ASSERT_EQ(watched->AddComponent(new VantelAddToObservedTriggerEntities()), 1);
  EXPECT_TRUE(TriggerBoxEntity_cl::IsObservedEntity(watched));
  struct Step {
    float x;
    std::vector<std::string> events;
  };
  const Step steps[] = {{0.0f, {}}, {9.0f, {"enter"}}, {11.5f, {}}, {13.0f, {"leave"}}, {10.0f, {"enter"}}};
  for (const Step& s : steps) {
    watched->SetPosition(hkvVec3(s.x, 0, 0));
    unwatched->SetPosition(hkvVec3(s.x, 0, 0));
    box->ThinkFunction();
    EXPECT_EQ(recorder.log, s.events) << s.x;
    recorder.log.clear();
  }
  EXPECT_EQ(box->GetEntitiesInside().size(), 1u);
  watched->Remove();
  settleWorld();
  EXPECT_FALSE(TriggerBoxEntity_cl::IsObservedEntity(watched));
  EXPECT_TRUE(box->GetEntitiesInside().empty());
  box->ThinkFunction();
  EXPECT_TRUE(recorder.log.empty());
}
