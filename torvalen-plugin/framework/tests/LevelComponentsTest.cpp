// The small level components: auto-reset key nodes, client-only removal and
// the delayed despawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "combat/VantelBulletBehaviour.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/scene/VChunkFile.h"
#include "engine/scene/VCustomSceneChunkDataObject.h"
#include "engine/scene/VisSceneLoadedDataObject_cl.h"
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
  // Components reach the player manager and sector mapper through these globals, so they point at
  // the fixture's members for the test's lifetime.
  void SetUp() override {
    VantelPlayerManager::sGlobalManager = &players;
    VantelSectorMapper::sGlobalManager = &sectors;
  }
  void TearDown() override {
    Vision::DeInitWorld();
    // Tests change the network type; it is put back to none here, and the globals are nulled
    // before the members are destroyed.
    VRakNetManager::GlobalManager().SetNetType(VNT_None);
    VantelSectorMapper::sGlobalManager = nullptr;
    VantelPlayerManager::sGlobalManager = nullptr;
  }
  // A straight 1000 m track along +x.
  void readSectors() {
    // Ten sectors of 100 m each, from x = 0 to 1000, each 20 m wide (y from -10 to 10).
    for (int i = 0; i < 10; ++i)
      sectors.appendSector(hkvVec2(i * 100.0f, -10), hkvVec2(i * 100.0f + 100.0f, -10),
                           hkvVec2(i * 100.0f + 100.0f, 10), hkvVec2(i * 100.0f, 10));
    // Fired so that anything waiting for the sector map, such as auto-reset nodes, can place
    // itself now.
    Vantel::fireWithoutData(VantelSectorMapper::OnLoadingSectorDataFinished);
  }
  VantelBaseEntity* entity() {
    return static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
  }
  // Runs queued work such as deferred entity removal.
  static void settleWorld() { Vision::Game.ProcessMessageQueue(); }
  static bool removing(VisBaseEntity_cl* e) {
    return e->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED);
  }

  VantelPlayerManager players;
  VantelSectorMapper sectors;
  MessageCapture capture;
};

// Builds the expected layout: a base VisTypedEngineObject_cl archive followed by the given floats.
// The node's Serialize output is compared against this.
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
    // The unload event and ClearForReaload drop the previous iteration's keys and map, so each
    // pass starts empty.
    Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
    sectors.ClearForReaload();
    VantelAutoResetKeyNode node;
    // Worked: x = 300 on the 1000 m track gives key position 0.3. z = 20 is the death height, and
    // 20 + 8 = 28 is the respawn height.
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
    // The map event fires a second time; the assertion that follows shows the key is still added
    // only once.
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
  // y = 500 lies far outside the ±10 m corridor, so the map cannot place the node.
  node.position = hkvVec3(300.0f, 500.0f, 20.0f);
  EXPECT_FALSE(node.addKey());
  EXPECT_TRUE(players.getAutoResetKeys().empty());
}

// The nodes of a scene come in its chunk 'ARKN'; each hands its key over
// once the sector map can place it. A damaged chunk brings none, and the
// next scene's load drops the old scene's nodes.
TEST_F(LevelComponentsTest, AutoResetNodesComeWithTheScenesChunk) {
  // Chunk payload: a version byte, a 32-bit node count, then the floats of all nodes.
  auto chunk = [](std::uint8_t version, std::int32_t count, const std::vector<float>& floats) {
    VMemoryOutStream out;
    {
      VArchive ar(&out, "chunk");
      ar << version << count;
      for (float f : floats)
        ar << f;
      ar.Close();
    }
    return out.TakeData();
  };
  // Reads the bytes as the scene loader hands a chunk to its handlers.
  auto load = [](const std::vector<unsigned char>& payload) {
    VChunkFile file;
    file.beginSaving(VChunkFile::MakeChunkID("SCNE"), "level.vscene");
    file.StartChunk(VantelAutoResetKeyNodes::CHUNK_ID);
    file.Write(payload.data(), payload.size());
    file.EndChunk();
    VChunkFile in;
    EXPECT_TRUE(in.openForReading(file.getBytes(), "level.vscene"));
    VChunkFile::ChunkId id = 0;
    EXPECT_TRUE(in.OpenNextChunk(id));
    // Wraps the chunk the way scene loading presents a custom chunk; m_bProcessed shows that a
    // handler took it.
    VCustomSceneChunkDataObject loading(&Vision::Callbacks.OnCustomChunkSerialization, in, id);
    Vision::Callbacks.OnCustomChunkSerialization.TriggerCallbacks(&loading);
    EXPECT_TRUE(loading.m_bProcessed);
  };
  // Two nodes: the second one from an older file without a fall penalty.
  const std::vector<float> two = {300, 0, 20, 10000, 8, 50, 600, 0, 10, -4};
  load(chunk(0, 2, two));
  ASSERT_EQ(players.getSceneKeyNodes().getNodes().size(), 2u);
  // The nodes are loaded before the map exists and hand over their keys only once it is read.
  readSectors();
  ASSERT_EQ(players.getAutoResetKeys().size(), 2u);
  const AutoResetKey& first = players.getAutoResetKeys()[0];
  EXPECT_NEAR(first.position, 0.3f, 1e-4f);
  EXPECT_FLOAT_EQ(first.deathHeight, 20.0f);
  EXPECT_FLOAT_EQ(first.respawnHeight, 28.0f);
  EXPECT_FLOAT_EQ(first.fallPenalty, 50.0f);
  const AutoResetKey& second = players.getAutoResetKeys()[1];
  EXPECT_FLOAT_EQ(second.respawnHeight, 6.0f);
  EXPECT_FLOAT_EQ(second.fallPenalty, 100.0f);
  // The end of level loading does not add them again.
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  EXPECT_EQ(players.getAutoResetKeys().size(), 2u);

  struct Damaged {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  std::vector<unsigned char> cut = chunk(0, 2, two);
  // Cutting 3 bytes ends the payload inside the last float.
  cut.resize(cut.size() - 3);
  // A count of 1 with two nodes' floats leaves unread data.
  std::vector<unsigned char> extra = chunk(0, 1, two);
  const Damaged damaged[] = {
      {"cut inside a node", cut},
      {"more than the count", extra},
      {"another version", chunk(1, 2, two)},
      {"a count beyond the data", chunk(0, 1000000, two)},
      {"a negative count", chunk(0, -1, two)},
  };
  // Each damaged chunk must leave no nodes behind and report a message naming chunk 'ARKN'.
  for (const Damaged& d : damaged) {
    SCOPED_TRACE(d.what);
    capture.clear();
    load(d.bytes);
    EXPECT_TRUE(players.getSceneKeyNodes().getNodes().empty());
    EXPECT_TRUE(capture.saw("chunk 'ARKN'"));
  }
  load(chunk(0, 2, two));
  VisSceneLoadedDataObject_cl next(&Vision::Callbacks.OnBeforeSceneLoaded, "next.vscene");
  // The start of the next scene's load must drop the nodes loaded just before.
  Vision::Callbacks.OnBeforeSceneLoaded.TriggerCallbacks(&next);
  EXPECT_TRUE(players.getSceneKeyNodes().getNodes().empty());
}

// Older files keep the respawn offset where newer ones keep the marker.
TEST_F(LevelComponentsTest, AutoResetNodeArchiveReadsOldAndNewFiles) {
  struct Case {
    std::vector<float> floats;
    float respawnOffset, fallPenalty;
  };
  // Old layout: x, y, z, then the respawn offset (-7), with the fall penalty defaulting to 100.
  // New layout: x, y, z, the marker 10000, the offset, then the penalty.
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
    // Whichever layout was read, the node writes the new one.
    EXPECT_EQ(out.TakeData(), bytesOf({1, 2, 3, 10000.0f, c.respawnOffset, c.fallPenalty}));
  }
}

TEST_F(LevelComponentsTest, ClientDestroyRemovesOnlyOnAClient) {
  const VNetType_e types[] = {VNT_None, VNT_Server, VNT_Client};
  for (VNetType_e type : types) {
    // Each pass runs with one network type; TearDown restores VNT_None.
    VRakNetManager::GlobalManager().SetNetType(type);
    VantelBaseEntity* e = entity();
    ASSERT_EQ(e->AddComponent(new VantelClientDestroy()), 1);
    // Only the VNT_Client pass may find the entity flagged for removal after this event.
    Vantel::fireWithoutData(Vantel::VantelCallback3);
    EXPECT_EQ(removing(e), type == VNT_Client) << type;
    // Tears the world down between network types, so each pass starts with a fresh entity.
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
  // Worked for delay 1: after 0.5 and 0.5 the remaining time is exactly 0, which is not yet over;
  // the next 0.25 takes it to -0.25 and removes the entity.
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

TEST_F(LevelComponentsTest, APooledBulletIsDespawnedOncePerUseAndStays) {
  VantelBaseEntity* e = entity();
  auto* bullet = new VantelBulletBehaviour();
  auto* despawn = new VantelDespawnComponent();
  despawn->mDespawnDelay = 0.5f;
  ASSERT_EQ(e->AddComponent(bullet), 1);
  ASSERT_EQ(e->AddComponent(despawn), 1);
  // initRecycling links the despawn component to the bullet, so expiry parks the bullet instead of
  // removing the entity.
  bullet->initRecycling();
  EXPECT_EQ(despawn->getBulletLink(), bullet);
  for (int use = 1; use <= 2; ++use) {
    if (use == 2)
      bullet->respawn(hkvVec3(1, 2, 3), hkvVec3()); // the pool's reuse re-arms the timer
    EXPECT_FALSE(bullet->isParked());
    // Four ticks of 0.25 total 1.0, past the 0.5 delay.
    for (int i = 0; i < 4; ++i)
      despawn->tick(0.25f);
    EXPECT_TRUE(bullet->isParked()) << use;
    EXPECT_TRUE(despawn->isExpired());
    // Expiry also clears the link; each use of the bullet is despawned once.
    EXPECT_EQ(despawn->getBulletLink(), nullptr);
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
  // The size of the base component's archive alone is the offset of this class's version byte,
  // which is then overwritten with 2.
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
  // Close reports failure, and exactly the class's fatal text is expected.
  EXPECT_FALSE(ar.Close());
  EXPECT_TRUE(capture.sawFatal("Fehler beim laden einer VantelDespawnComponent Komponente!"));
}

// An entity with the component is watched by the engine's trigger boxes while
// it runs: entering and leaving a box by its position, forgotten when it stops.
TEST_F(LevelComponentsTest, ObservedEntitiesAreSeenByTriggerBoxes) {
  auto* box =
      static_cast<TriggerBoxEntity_cl*>(Vision::Game.CreateEntity("TriggerBoxEntity_cl", hkvVec3(10, 0, 0)));
  // The box is centred at x = 10 with half extent 2, so it spans x from 8 to 12.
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
  // Worked: 0 is outside; 9 enters; 11.5 is still inside, so no event; 13 leaves; 10 enters again.
  // The unwatched entity moves through the same positions and never causes an event.
  const Step steps[] = {{0.0f, {}}, {9.0f, {"enter"}}, {11.5f, {}}, {13.0f, {"leave"}}, {10.0f, {"enter"}}};
  for (const Step& s : steps) {
    watched->SetPosition(hkvVec3(s.x, 0, 0));
    unwatched->SetPosition(hkvVec3(s.x, 0, 0));
    box->ThinkFunction();
    EXPECT_EQ(recorder.log, s.events) << s.x;
    recorder.log.clear();
  }
  EXPECT_EQ(box->GetEntitiesInside().size(), 1u);
  // Removal runs through the message queue, after which the entity is no longer observed and no
  // longer inside the box.
  watched->Remove();
  settleWorld();
  EXPECT_FALSE(TriggerBoxEntity_cl::IsObservedEntity(watched));
  EXPECT_TRUE(box->GetEntitiesInside().empty());
  box->ThinkFunction();
  // The next think must not report a leave for the removed entity.
  EXPECT_TRUE(recorder.log.empty());
}
