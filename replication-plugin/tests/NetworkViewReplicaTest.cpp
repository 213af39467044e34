// The network view as a replica: the replication rules by session role, the
// scene archive form, the updates of the synchronisation groups, the
// construction data and the lookups by network id.

#include "ManagerFixture.h"

#include <functional>

#include "engine/core/VSmartPtr.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/net/tests/NetTestSupport.h"
#include "net/NetworkIDManager.h"
#include "replication-plugin/VRM3Connection.h"
#include "replication-plugin/VRM3ReplicaManager.h"

namespace {

using namespace repltest;
using namespace RakNet;

// A single view is taken through every net type against one connection that stands for the raw
// peer. The value 7 is not one of the named net types and is answered like VNT_None.
TEST_F(ManagerTest, ReplicationRulesFollowTheNetType) {
  VRM3Connection other(SystemAddress("127.0.0.1", raw.port()), RakNetGUID(raw.guid()));
  const struct {
    int netType;
    RM3ConstructionState construction;
    bool remoteConstruction;
    RM3QuerySerializationResult serialization;
    RM3ActionOnPopConnection pop;
  } cases[] = {
      {VNT_None, RM3CS_SEND_CONSTRUCTION, true, RM3QSR_CALL_SERIALIZE,
       RM3AOPC_DELETE_REPLICA_AND_BROADCAST_DESTRUCTION},
      {VNT_Server, RM3CS_SEND_CONSTRUCTION, false, RM3QSR_CALL_SERIALIZE, RM3AOPC_DO_NOTHING},
      {VNT_Client, RM3CS_NEVER_CONSTRUCT, true, RM3QSR_NEVER_CALL_SERIALIZE, RM3AOPC_DO_NOTHING},
      {VNT_Peer, RM3CS_SEND_CONSTRUCTION, true, RM3QSR_CALL_SERIALIZE, RM3AOPC_DO_NOTHING},
      {7, RM3CS_SEND_CONSTRUCTION, true, RM3QSR_CALL_SERIALIZE,
       RM3AOPC_DELETE_REPLICA_AND_BROADCAST_DESTRUCTION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.netType);
    // The cast from int lets the unnamed value 7 pass through SetNetType as well.
    manager.SetNetType(static_cast<VNetType_e>(c.netType));
    EXPECT_EQ(manager.GetNetType(), c.netType);
    // The previous iteration left the flag set, and it must be cleared or construction would be
    // reported as already existing remotely.
    view->RemoveNetworkFlag(IVNetworkViewComponent::FLAG_EXISTS_EVERYWHERE);
    EXPECT_EQ(view->QueryConstruction(&other, manager.m_pReplicaManager), c.construction);
    EXPECT_EQ(view->QueryRemoteConstruction(&other), c.remoteConstruction);
    EXPECT_EQ(view->QuerySerialization(&other), c.serialization);
    EXPECT_EQ(view->QueryActionOnPopConnection(&other), c.pop);
    // Objects that exist everywhere are matched, never constructed.
    view->SetNetworkFlag(IVNetworkViewComponent::FLAG_EXISTS_EVERYWHERE);
    EXPECT_EQ(view->QueryConstruction(&other, manager.m_pReplicaManager), RM3CS_ALREADY_EXISTS_REMOTELY);
  }
  // Checked once after the loop, with the last net type (7) still set and the flag raised.
  EXPECT_EQ(view->QueryDestruction(&other, manager.m_pReplicaManager), RM3DS_DO_NOT_QUERY_DESTRUCTION);
  EXPECT_TRUE(view->QueryRelayDestruction(&other));
}

// The scene archive bytes of a view with that network id.
std::vector<unsigned char> sceneBytes(NetworkID id) {
  // A bare view with only its id set, so the archive carries nothing but the component's base data
  // and the id.
  VSmartPtr<VRakNetNetworkViewComponent> saved = new VRakNetNetworkViewComponent();
  saved->SetNetworkID(id);
  VMemoryOutStream out;
  VArchive ar(&out);
  ar.WriteObject(saved);
  // The archive is closed before the stream's data is taken, so everything written is in the
  // returned bytes.
  ar.Close();
  return out.GetData();
}

VSmartPtr<VRakNetNetworkViewComponent> loadScene(const std::vector<unsigned char>& bytes) {
  VMemoryInStream in(bytes.data(), bytes.size());
  VArchive ar(&in);
  VSmartPtr<VRakNetNetworkViewComponent> loaded = ar.ReadObjectT<VRakNetNetworkViewComponent>();
  // Close must report success, which also means the read consumed the stream without error.
  EXPECT_TRUE(ar.Close());
  return loaded;
}

TEST_F(ManagerTest, SceneObjectsKeepTheirNetworkId) {
  // After the component's base data: version 0, then the id as a little-endian archive value.
  const std::vector<unsigned char> bytes = sceneBytes(0x0102030405060708);
  const std::vector<unsigned char> tail{0, 8, 7, 6, 5, 4, 3, 2, 1};
  // Only the last 9 bytes are compared: a version byte 0, then 0x0102030405060708 stored low byte
  // first as 08 07 … 01. The base data before them is not checked.
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - 9));

  const struct {
    VNetType_e netType;
    NetworkID id;
    unsigned flags;
  } cases[] = {
      {VNT_Client, 5,
       IVNetworkViewComponent::FLAG_EXISTS_EVERYWHERE | IVNetworkViewComponent::FLAG_NOT_AUTHORITATIVE},
      {VNT_Server, 5, IVNetworkViewComponent::FLAG_EXISTS_EVERYWHERE},
      {VNT_None, 5,
       IVNetworkViewComponent::FLAG_EXISTS_EVERYWHERE | IVNetworkViewComponent::FLAG_NOT_AUTHORITATIVE},
      {VNT_Client, 0, 0},
  };
  VRM3Connection other(SystemAddress("127.0.0.1", raw.port()), RakNetGUID(raw.guid()));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "net type " << c.netType << ", id " << c.id);
    // A fresh catcher for each case, so the emptiness check at the end covers that case alone.
    MessageCatcher messages;
    manager.SetNetType(c.netType);
    VSmartPtr<VRakNetNetworkViewComponent> loaded = loadScene(sceneBytes(c.id));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetNetworkFlags(), c.flags);
    if (c.id != 0) {
      EXPECT_EQ(loaded->GetNetworkID(), c.id);
      // The loaded view is registered under the id taken from the archive, not under a new one.
      EXPECT_EQ(manager.GetVRakNetViewComponentByNetworkID(c.id), loaded.GetPtr());
      EXPECT_EQ(loaded->QueryConstruction(&other, manager.m_pReplicaManager), RM3CS_ALREADY_EXISTS_REMOTELY);
    } else {
      // Id 0 is not taken: the view gets no flags and stays out of any replica manager.
      EXPECT_EQ(loaded->replicaManager(), nullptr);
    }
    EXPECT_TRUE(messages.messages.empty());
  }
}

TEST_F(ManagerTest, SceneIdsWithoutARunningPeerAreReportedAndNotTaken) {
  // With the peer shut down, the id read from the scene cannot be taken.
  manager.m_pRakPeer->Shutdown(0);
  MessageCatcher messages;
  VSmartPtr<VRakNetNetworkViewComponent> loaded = loadScene(sceneBytes(5));
  ASSERT_TRUE(loaded);
  EXPECT_NE(loaded->GetNetworkID(), 5u);
  EXPECT_EQ(loaded->GetNetworkFlags(), 0u);
  EXPECT_EQ(loaded->replicaManager(), nullptr);
  // Exactly one message, compared word for word.
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0],
            "######### RAKNET Network ID nicht gesetzt! (sollte nur im Singleplayer auftreten!)");
}

std::vector<unsigned char> bytesOf(const BitStream& stream) {
  // GetNumberOfBytesUsed rounds up, so a partly filled last byte is included.
  return std::vector<unsigned char>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

TEST_F(ManagerTest, UpdatesCarryOnlyTheGroupsThatChanged) {
  GroupedObject sender(10);
  // A fresh view starts with a mask that selects all three groups.
  EXPECT_EQ(sender.view->GetUpdateMask(), 0b111u);
  // Mask 0b101 selects a (bit 0) and c (bit 2). Group a is asked but reports no change, so only c
  // is written.
  sender.view->SetUpdateMask(0b101);
  sender.b.changed = true; // not in the mask: never asked
  sender.c.changed = true;
  sender.c.priority = 1;
  sender.c.reliability = 1;
  sender.c.channel = 4;

  SerializeParameters update;
  ASSERT_EQ(sender.view->Serialize(&update), RM3SR_BROADCAST_IDENTICALLY);
  EXPECT_EQ(sender.a.queries, 1);
  EXPECT_EQ(sender.b.queries, 0);
  EXPECT_EQ(sender.a.writes + sender.b.writes, 0);
  EXPECT_EQ(sender.c.writes, 1);
  // The first byte 4 is 0b100, the mask of the groups actually written, and 12 is c's tag (10 +
  // 2).
  EXPECT_EQ(bytesOf(update.outputBitstream[0]), (std::vector<unsigned char>{4, 12}));
  // The test expects priority 1, reliability 1 and channel 4 to map to these transport settings.
  EXPECT_EQ(update.sendSettings[0].priority, HIGH_PRIORITY);
  EXPECT_EQ(update.sendSettings[0].reliability, UNRELIABLE_SEQUENCED);
  EXPECT_EQ(update.sendSettings[0].orderingChannel, 4);

  // Tags 20 to 22 differ from the sender's, so reading tag 12 shows that the data came from the
  // sender's group c.
  GroupedObject receiver(20);
  DeserializeParameters received;
  // The view reads channel 0 only when it is marked as written.
  received.bitstreamWrittenTo[0] = true;
  received.serializationBitstream[0].Write(reinterpret_cast<const char*>(update.outputBitstream[0].GetData()),
                                           update.outputBitstream[0].GetNumberOfBytesUsed());
  receiver.view->Deserialize(&received);
  EXPECT_EQ(receiver.a.reads + receiver.b.reads, 0);
  EXPECT_EQ(receiver.c.readTags, std::vector<std::uint8_t>{12});

  // A first channel that was not written changes nothing.
  DeserializeParameters unwritten;
  receiver.view->Deserialize(&unwritten);
  // The unwritten channel leaves c's read count at the one from the earlier update.
  EXPECT_EQ(receiver.c.reads, 1);
}

TEST_F(ManagerTest, NothingToSendMeansNoUpdate) {
  // Four ways to have nothing to send: no group has changed, the mask is zero, the mask's only bit
  // lies past the last group, or the view has only its value group and a zero mask.
  GroupedObject unchanged(1);
  GroupedObject masked(4);
  masked.a.changed = masked.b.changed = masked.c.changed = true;
  masked.view->SetUpdateMask(0);
  GroupedObject outOfRange(7);
  outOfRange.a.changed = true;
  outOfRange.view->SetUpdateMask(0b1000);                        // a bit without a group
  VRakNetNetworkViewComponent* none = attachView(spawnEntity()); // the value group only
  none->SetUpdateMask(0);
  for (VRakNetNetworkViewComponent* v : {unchanged.view, masked.view, outOfRange.view, none}) {
    SerializeParameters update;
    EXPECT_EQ(v->Serialize(&update), RM3SR_DO_NOT_SERIALIZE);
    EXPECT_EQ(update.outputBitstream[0].GetNumberOfBitsUsed(), 0u);
  }
  // Groups left out by the mask are never even asked whether they changed.
  EXPECT_EQ(masked.a.queries + outOfRange.a.queries, 0);
}

TEST_F(ManagerTest, BadUpdatesAreReportedAndReadNoFurther) {
  // One receiver is shared by all cases, so its read counters are reset before each.
  GroupedObject receiver(1);
  const struct {
    std::vector<unsigned char> bytes;
    const char* warning;
    int reads;
  } cases[] = {
      {{0x80}, "compressed integer runs past the end", 0},
      {{0x09, 1}, "names groups beyond its 3", 1}, // groups 0 and 3
      {{0x07, 1}, "past the end", 2},              // group 1's data missing: group 2 is not asked
  };
  for (const auto& c : cases) {
    MessageCatcher messages;
    receiver.a.reads = receiver.b.reads = receiver.c.reads = 0;
    DeserializeParameters update;
    update.bitstreamWrittenTo[0] = true;
    update.serializationBitstream[0].Write(reinterpret_cast<const char*>(c.bytes.data()),
                                           static_cast<unsigned>(c.bytes.size()));
    receiver.view->Deserialize(&update);
    EXPECT_EQ(receiver.a.reads + receiver.b.reads + receiver.c.reads, c.reads);
    // Each case must raise its own warning. Reads counts the groups whose read was started, so the
    // third case counts a and b but not c.
    EXPECT_TRUE(messages.saw(c.warning)) << c.warning;
  }
}

TEST_F(ManagerTest, ConstructionDataRebuildTheObjectOrAreRefused) {
  entity->SetEntityKey("original");
  view->SetConstructionValue(77);
  BitStream allocation;
  // Both streams are written with no connection given, as the sending side.
  view->WriteAllocationID(nullptr, &allocation);
  BitStream construction;
  view->SerializeConstruction(&construction, nullptr);

  VRM3Connection from(SystemAddress("127.0.0.1", raw.port()), RakNetGUID(raw.guid()));
  // The entity count before rebuilding, used to show that exactly one entity is added and then
  // removed.
  const int entities = Vision::Game.CountEntities();
  auto* rebuilt =
      dynamic_cast<VRakNetNetworkViewComponent*>(from.AllocReplica(&allocation, manager.m_pReplicaManager));
  ASSERT_NE(rebuilt, nullptr);
  // A rebuilt replica is not authoritative on the machine that receives it.
  EXPECT_EQ(rebuilt->GetNetworkFlags(),
            static_cast<unsigned>(IVNetworkViewComponent::FLAG_NOT_AUTHORITATIVE));
  EXPECT_TRUE(rebuilt->DeserializeConstruction(&construction, &from));
  EXPECT_EQ(rebuilt->GetConstructionValue(), 77u);
  auto* copy = dynamic_cast<ReplicaTestEntity*>(rebuilt->GetOwner());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, entity);
  EXPECT_STREQ(copy->GetEntityKey(), "original");
  // The position comes from spawnEntity, which puts the original at (1, 2, 3).
  EXPECT_TRUE(copy->GetPosition() == hkvVec3(1, 2, 3));
  EXPECT_EQ(Vision::Game.CountEntities(), entities + 1);

  // The machine that made it destroys it: the copy goes with the next message-queue step.
  rebuilt->DeallocReplica(&from);
  // The copy is only marked for removal here; the count falls after ProcessMessageQueue.
  EXPECT_TRUE(copy->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
  Vision::Game.ProcessMessageQueue();
  EXPECT_EQ(Vision::Game.CountEntities(), entities);

  // Data that make no object, and construction data without the value, are refused.
  MessageCatcher messages;
  // An empty stream and three stray bytes are both refused without creating an entity.
  for (const std::vector<unsigned char>& bytes :
       {std::vector<unsigned char>{}, std::vector<unsigned char>{7, 7, 7}}) {
    BitStream garbage;
    garbage.Write(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(from.AllocReplica(&garbage, manager.m_pReplicaManager), nullptr);
  }
  EXPECT_TRUE(messages.saw("the replicated object could not be created"));
  EXPECT_EQ(Vision::Game.CountEntities(), entities);
  BitStream empty;
  // The original view refuses construction data that lacks the value.
  EXPECT_FALSE(view->DeserializeConstruction(&empty, &from));
  EXPECT_TRUE(messages.saw("without the construction value"));
}

// A group whose update is `size` bytes of `fill` (or that fails half-way
// through writing them), and that reads as many back. Inside its read it can
// run something else (`duringRead`), after half of its bytes.
class SizedGroup : public IVNetworkSynchronizationGroup {
public:
  const char* GetName() const override { return "Sized"; }
  // Always asks to be synchronised, so every Serialize writes this group.
  bool QuerySynchronize(const VNetworkViewContext&, VNetworkSynchronizationGroupInstanceInfo_t&,
                        VMessageSettings&) override {
    return true;
  }
  void Synchronize(const VNetworkViewContext&, VNetworkSynchronizationGroupInstanceInfo_t&,
                   VArchive& ar) override {
    // Writing happens in two halves, for example 500 bytes as 250 and then 250. When made to fail,
    // the archive fails after the first half and nothing more is written.
    if (ar.IsSaving()) {
      const std::vector<unsigned char> bytes(size, fill);
      ar.Write(bytes.data(), size / 2);
      if (failHalfWay) {
        ar.fail("made to fail");
        return;
      }
      ar.Write(bytes.data() + size / 2, size - size / 2);
      return;
    }
    // The buffer is sized from this group's own size, so the receiver must be set to the sender's
    // size.
    read.assign(size, 0);
    ar.Read(read.data(), size / 2);
    // Anything run here happens while half of this group's bytes are still unread from the
    // archive.
    if (duringRead)
      duringRead();
    ar.Read(read.data() + size / 2, size - size / 2);
  }

  // The bytes written, or expected when reading.
  std::size_t size = 0;
  unsigned char fill = 0;
  bool failHalfWay = false;
  std::function<void()> duringRead;
  // What the last read produced.
  std::vector<unsigned char> read;
};

// A sized group on a fresh entity with a view; the group goes out of the
// entity before it goes out of existence.
struct SizedObject {
  SizedObject() {
    entity = static_cast<ReplicaTestEntity*>(Vision::Game.CreateEntity("ReplicaTestEntity", hkvVec3()));
    // The group is set on the entity before the view is added, as in GroupedObject.
    entity->groups = {&group};
    view = static_cast<VRakNetNetworkViewComponent*>(
        VRakNetManager::GlobalManager().CreateNetworkViewComponent());
    entity->AddComponent(view);
  }
  // Removes the view while the group member still exists, because the body runs before the members
  // are destroyed.
  ~SizedObject() { entity->RemoveAllComponents(); }
  SizedObject(const SizedObject&) = delete;
  SizedObject& operator=(const SizedObject&) = delete;

  SizedGroup group;
  ReplicaTestEntity* entity;
  VRakNetNetworkViewComponent* view;
};

// An update of one group: the mask 1, then the group's bytes.
std::vector<unsigned char> updateOf(std::size_t size, unsigned char fill) {
  // For size 3 and fill 0x11 this gives {1, 0x11, 0x11, 0x11}.
  std::vector<unsigned char> bytes(size + 1, fill);
  bytes[0] = 1;
  return bytes;
}

// Every message is built and read in one archive over one memory stream:
// each carries exactly its own bytes, whatever the message before it was.
TEST_F(ManagerTest, EachMessageCarriesOnlyItsOwnBytes) {
  SizedObject sender;
  SizedGroup& group = sender.group;
  MessageCatcher messages;
  const struct {
    const char* name;
    std::size_t size;
    unsigned char fill;
    bool fails;
  } cases[] = {
      {"small", 3, 0x11, false},
      {"larger than the one before", 6000, 0x22, false},
      {"small after a large one", 2, 0x33, false},
      {"failing half-way", 500, 0x44, true},
      {"after a failed one", 4, 0x55, false},
  };
  // The cases shrink after a 6000-byte message and follow a failed one, so leftover bytes from the
  // message before would show up as extra or wrong bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    group.size = c.size;
    group.fill = c.fill;
    group.failHalfWay = c.fails;
    SerializeParameters update;
    const RM3SerializationResult result = sender.view->Serialize(&update);
    if (c.fails) {
      // A failed group writes nothing: no update is sent and the output stays empty, even though
      // half its bytes went into the archive.
      EXPECT_EQ(result, RM3SR_DO_NOT_SERIALIZE);
      EXPECT_EQ(update.outputBitstream[0].GetNumberOfBitsUsed(), 0u);
      EXPECT_TRUE(messages.saw("made to fail"));
      continue;
    }
    ASSERT_EQ(result, RM3SR_BROADCAST_IDENTICALLY);
    // Compared byte for byte, so even one trailing byte left from the message before would fail.
    EXPECT_EQ(bytesOf(update.outputBitstream[0]), updateOf(c.size, c.fill));
    // The construction data of a whole object between two updates.
    BitStream allocation;
    // Writing another object's construction data between updates uses the archive between two
    // messages.
    view->WriteAllocationID(nullptr, &allocation);
    VRM3Connection from(SystemAddress("127.0.0.1", raw.port()), RakNetGUID(raw.guid()));
    auto* copy =
        dynamic_cast<VRakNetNetworkViewComponent*>(from.AllocReplica(&allocation, manager.m_pReplicaManager));
    ASSERT_NE(copy, nullptr);
    // The copy is released at once so that no extra replica outlives the iteration.
    copy->DeallocReplica(&from);
  }
}

// Something that builds a message while another one is being read (a
// group's read that makes an object send its own update) gets an archive of
// its own: neither message takes the other's bytes.
TEST_F(ManagerTest, AMessageBuiltWhileAnotherIsReadLeavesBothWhole) {
  SizedObject sender, receiver, other;
  SizedGroup& sent = sender.group;
  SizedGroup& received = receiver.group;
  SizedGroup& inner = other.group;
  // The receiver must expect the same 64 bytes the sender writes.
  sent.size = received.size = 64;
  sent.fill = 0x61;
  // The inner update is much larger than the outer one, so if it wrote into the archive being read
  // it would overwrite the 32 bytes still unread.
  inner.size = 3000;
  inner.fill = 0x62;

  SerializeParameters update;
  ASSERT_EQ(sender.view->Serialize(&update), RM3SR_BROADCAST_IDENTICALLY);
  SerializeParameters innerUpdate;
  // Runs halfway through reading the receiver's 64 bytes.
  received.duringRead = [&] { ASSERT_EQ(other.view->Serialize(&innerUpdate), RM3SR_BROADCAST_IDENTICALLY); };
  DeserializeParameters arrived;
  arrived.bitstreamWrittenTo[0] = true;
  arrived.serializationBitstream[0].Write(reinterpret_cast<const char*>(update.outputBitstream[0].GetData()),
                                          update.outputBitstream[0].GetNumberOfBytesUsed());
  MessageCatcher messages;
  receiver.view->Deserialize(&arrived);
  // Both halves arrive intact, so the nested serialization did not disturb the archive being read.
  EXPECT_EQ(received.read, std::vector<unsigned char>(64, 0x61));
  EXPECT_EQ(bytesOf(innerUpdate.outputBitstream[0]), updateOf(3000, 0x62));
  // The nested build raises no warning either.
  EXPECT_TRUE(messages.warnings.empty());
}

TEST_F(ManagerTest, ObjectsAreFoundByNetworkIdInTheReplicaManager) {
  EXPECT_EQ(manager.GetVRakNetViewComponentByNetworkID(view->GetNetworkID()), view);
  EXPECT_EQ(manager.GetObjectByNetworkID(view->GetNetworkID()), entity);
  EXPECT_EQ(manager.m_pReplicaManager->GetVRakNetViewComponentByNetworkID(view->GetNetworkID()), view);
  // An id 999 above the view's finds no object.
  EXPECT_EQ(manager.GetObjectByNetworkID(view->GetNetworkID() + 999), nullptr);
  // A view nobody referenced has an id, but the replica manager does not know it.
  VSmartPtr<VRakNetNetworkViewComponent> unreferenced = new VRakNetNetworkViewComponent();
  // The id manager hands out an id when the view is made. The replica manager learns of a view
  // only once it is attached to an owner.
  EXPECT_NE(manager.m_pNetworkIDManager->findObject(unreferenced->GetNetworkID()), nullptr);
  EXPECT_EQ(manager.GetVRakNetViewComponentByNetworkID(unreferenced->GetNetworkID()), nullptr);
  // A view without owner answers no object.
  VSmartPtr<IVNetworkViewComponent> ownerless = manager.CreateNetworkViewComponent();
  // A view that has an id but no owner gives a null object, not the view itself.
  EXPECT_EQ(manager.GetObjectByNetworkID(
                static_cast<VRakNetNetworkViewComponent*>(ownerless.GetPtr())->GetNetworkID()),
            nullptr);
}

} // namespace
