/*
 * Tests replication between an in-process server and client, each built as a Side that owns a
 * Session, a TestPeer and a TestManager attached to that peer as a plugin. TestReplica picks its
 * construction, serialization and pop-connection answers from a Role it holds by reference.
 * TestConnection rebuilds incoming replicas through Session::make, using the kind string that
 * WriteAllocationID wrote. DeallocReplica records the kind in Session::deallocated and then
 * deletes the replica through the Session, which owns every replica in its live set. The fixture
 * connects the peers in SetUp, and the tests then pump both peers with settle or idle until a
 * condition holds.
 */
#include "TestPeer.h"

#include "net/NetLog.h"
#include "net/NetworkIDManager.h"
#include "net/RakString.h"
#include "net/ReplicaManager3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

namespace {

using namespace nettest;

// kNoSession makes a replica ignore the server/client helpers: it always sends construction,
// accepts any remote construction and deletes-and-broadcasts on pop.
enum Role { kNoSession = 0, kServer = 1, kClient = 2 };

struct Session;

// A networked object following the rules the game's view component uses.
class TestReplica : public Replica3 {
public:
  // The role is held by reference, so the Role object passed in must outlive the replica, and
  // later changes to it alter the replica's behaviour.
  TestReplica(Session& session, const Role& role, std::string kind)
      : kind(std::move(kind)), session_(session), role_(role) {}

  // AllocReplica on the receiving side reads this string back to choose the kind of replica to
  // create.
  void WriteAllocationID(Connection_RM3*, BitStream* allocationId) const override {
    allocationId->Write(RakString(kind.c_str()));
  }
  // existsEverywhere makes the replica link to a copy that already has the same NetworkID on the
  // other side, instead of being constructed there.
  RM3ConstructionState QueryConstruction(Connection_RM3* c, ReplicaManager3*) override {
    if (existsEverywhere) {
      return RM3CS_ALREADY_EXISTS_REMOTELY;
    }
    if (role_ == kServer || role_ == kClient) {
      return QueryConstruction_ServerConstruction(c, role_ == kServer);
    }
    return RM3CS_SEND_CONSTRUCTION;
  }
  bool QueryRemoteConstruction(Connection_RM3* c) override {
    return role_ == kNoSession || QueryRemoteConstruction_ServerConstruction(c, role_ == kServer);
  }
  void SerializeConstruction(BitStream* s, Connection_RM3*) override {
    s->Write(RakString(constructionData.c_str()));
  }
  bool DeserializeConstruction(BitStream* s, Connection_RM3*) override {
    RakString data;
    if (!s->Read(data)) {
      return false;
    }
    constructionData = data.C_String();
    return true;
  }
  // Counts links to a replica that already existed, so a test can check that exactly one link
  // happened and on which side.
  void DeserializeConstructionExisting(BitStream*, Connection_RM3*) override { ++links; }
  RM3ActionOnPopConnection QueryActionOnPopConnection(Connection_RM3* c) const override {
    if (role_ == kServer) {
      return QueryActionOnPopConnection_Server(c);
    }
    if (role_ == kClient) {
      return QueryActionOnPopConnection_Client(c);
    }
    return RM3AOPC_DELETE_REPLICA_AND_BROADCAST_DESTRUCTION;
  }
  void DeallocReplica(Connection_RM3*) override;
  // A kNoSession replica serializes to every connection, while the other roles defer to the helper
  // with the server flag.
  RM3QuerySerializationResult QuerySerialization(Connection_RM3* c) override {
    return role_ == kNoSession ? RM3QSR_CALL_SERIALIZE
                               : QuerySerialization_ServerSerializable(c, role_ == kServer);
  }
  // Only channel 0 is used. The idle check in the construct/update test relies on the manager not
  // resending when this output does not change.
  RM3SerializationResult Serialize(SerializeParameters* p) override {
    p->outputBitstream[0].Write(value);
    p->sendSettings[0].reliability = RELIABLE_ORDERED;
    return RM3SR_BROADCAST_IDENTICALLY;
  }
  void Deserialize(DeserializeParameters* p) override {
    // The value is read only when the sender wrote channel 0, and updates counts only successful
    // reads.
    if (p->bitstreamWrittenTo[0] && p->serializationBitstream[0].Read(value)) {
      ++updates;
    }
  }

  std::string kind;
  std::string constructionData;
  std::int32_t value = 0;
  bool existsEverywhere = false;
  int links = 0;
  int updates = 0;

private:
  Session& session_;
  // This may refer to Session::role or to a caller-supplied static Role, as the rogue replica
  // does.
  const Role& role_;
};

// Owns every replica made here until destroy. deallocated keeps, in order, the kinds of the
// replicas that the manager asked to free.
struct Session {
  Role role = kNoSession;
  NetworkIDManager ids;
  std::set<TestReplica*> live;
  std::vector<std::string> deallocated;

  // asRole is bound by reference into the replica, so a temporary must not be passed.
  TestReplica* make(const std::string& kind, const Role& asRole) {
    auto* r = new TestReplica(*this, asRole, kind);
    live.insert(r);
    return r;
  }
  // Binds the replica to this session's own role member.
  TestReplica* make(const std::string& kind) { return make(kind, role); }
  void destroy(TestReplica* r) {
    live.erase(r);
    delete r;
  }
  // Replicas that another system constructed here.
  std::vector<TestReplica*> remote(const std::string& kind) const {
    std::vector<TestReplica*> out;
    for (TestReplica* r : live) {
      // Locally made replicas have no source GUID until they are linked to a remote copy, so they
      // are skipped until then.
      if (r->kind == kind && r->sourceGuid() != UNASSIGNED_RAKNET_GUID) {
        out.push_back(r);
      }
    }
    return out;
  }
};

// The kind is recorded before destroy deletes this object; no member may be used after that call.
void TestReplica::DeallocReplica(Connection_RM3*) {
  session_.deallocated.push_back(kind);
  session_.destroy(this);
}

class TestConnection : public Connection_RM3 {
public:
  TestConnection(const SystemAddress& a, RakNetGUID g, Session& s) : Connection_RM3(a, g), session_(s) {}
  // A message whose allocation id cannot be read yields no replica. Otherwise the new replica
  // takes this session's role.
  Replica3* AllocReplica(BitStream* allocationId, ReplicaManager3*) override {
    RakString kind;
    if (!allocationId->Read(kind)) {
      return nullptr;
    }
    return session_.make(kind.C_String());
  }

private:
  Session& session_;
};

class TestManager : public ReplicaManager3 {
public:
  explicit TestManager(Session& s) : session_(s) {}
  Connection_RM3* AllocConnection(const SystemAddress& a, RakNetGUID g) const override {
    return new TestConnection(a, g, session_);
  }
  void DeallocConnection(Connection_RM3* c) const override { delete c; }

private:
  Session& session_;
};

// session is declared before manager because the manager's initializer binds to it. The destructor
// body detaches the plugin before any member is torn down.
struct Side {
  explicit Side(Role role) {
    session.role = role;
    manager.SetNetworkIDManager(&session.ids);
    manager.SetAutoManageConnections(true, false);
    // Automatic serialization runs every 10 ms, which is what lets settle see value changes
    // without explicit sends.
    manager.SetAutoSerializeInterval(10);
    peer->AttachPlugin(&manager);
  }
  ~Side() {
    peer->DetachPlugin(&manager);
    // The loop iterates over a copy because destroy erases from live while it runs.
    for (TestReplica* r : std::set<TestReplica*>(session.live)) {
      session.destroy(r);
    }
  }
  Session session;
  TestPeer peer;
  TestManager manager{session};
};

class Replication : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(connectPeers(client.peer, server.peer));
    ASSERT_TRUE(settle([&] {
      return server.manager.GetConnectionCount() == 1 && client.manager.GetConnectionCount() == 1;
    }));
  }
  // Pumps both peers until the condition holds or waitUntil gives up, and returns whether it held.
  bool settle(const std::function<bool()>& condition) {
    return waitUntil(condition, {&server.peer, &client.peer});
  }
  void idle(int ms) {
    // The condition never becomes true, so this just pumps both peers for the full ms.
    waitUntil([] { return false; }, {&server.peer, &client.peer}, std::chrono::milliseconds(ms));
  }

  Side server{kServer};
  Side client{kClient};
};

TEST_F(Replication, ConnectionsAreCreatedForBothSides) {
  EXPECT_EQ(server.manager.GetConnectionAtIndex(0)->GetRakNetGUID(), client.peer->GetMyGUID());
  EXPECT_EQ(client.manager.GetConnectionAtIndex(0)->GetRakNetGUID(), server.peer->GetMyGUID());
}

TEST_F(Replication, ServerObjectIsConstructedUpdatedAndDestroyedOnTheClient) {
  // The replica takes the server role, so the helpers construct it only on the client.
  TestReplica* original = server.session.make("buggy");
  original->constructionData = "prefabs/buggy.vprefab";
  original->value = 1;
  server.manager.Reference(original);

  ASSERT_TRUE(settle([&] {
    return client.session.remote("buggy").size() == 1 && client.session.remote("buggy")[0]->value == 1;
  }));
  TestReplica* copy = client.session.remote("buggy")[0];
  EXPECT_EQ(copy->constructionData, "prefabs/buggy.vprefab");
  EXPECT_EQ(copy->GetNetworkID(), original->GetNetworkID());
  EXPECT_EQ(client.session.ids.findObject(original->GetNetworkID()), copy);
  EXPECT_EQ(copy->creatingSystemGuid(), server.peer->GetMyGUID());

  original->value = 2;
  ASSERT_TRUE(settle([&] { return copy->value == 2; }));
  const int updates = copy->updates;
  idle(200); // unchanged state is not sent again
  EXPECT_EQ(copy->updates, updates);

  // Destruction is broadcast while the replica still exists, because destroy deletes it right
  // after.
  original->BroadcastDestruction();
  server.session.destroy(original);
  ASSERT_TRUE(settle([&] { return client.session.remote("buggy").empty(); }));
  EXPECT_EQ(client.session.deallocated, std::vector<std::string>{"buggy"});
  EXPECT_EQ(server.manager.GetReplicaCount(), 0u);
  EXPECT_EQ(client.manager.GetReplicaCount(), 0u);
}

// Both sides give the replica NetworkID 5 and mark it existsEverywhere. Construction then only
// links the client's object to the server's and allocates nothing new.
TEST_F(Replication, ObjectsLoadedOnBothSidesAreLinkedByNetworkId) {
  TestReplica* onServer = server.session.make("scene");
  TestReplica* onClient = client.session.make("scene");
  for (TestReplica* r : {onServer, onClient}) {
    r->existsEverywhere = true;
  }
  onServer->SetNetworkIDManager(&server.session.ids);
  onClient->SetNetworkIDManager(&client.session.ids);
  onServer->SetNetworkID(5);
  onClient->SetNetworkID(5);
  onServer->value = 9;
  server.manager.Reference(onServer);
  client.manager.Reference(onClient);

  ASSERT_TRUE(settle([&] { return onClient->value == 9; }));
  EXPECT_EQ(onClient->links, 1);
  // Only the server's object is a source for the client, so the link runs one way.
  EXPECT_EQ(onServer->links, 0); // the server takes no link from a client
  EXPECT_TRUE(client.session.remote("scene").size() == 1 && client.session.remote("scene")[0] == onClient);
  EXPECT_EQ(client.session.live.size(), 1u); // nothing was allocated
  EXPECT_TRUE(server.session.deallocated.empty());
}

TEST_F(Replication, ClientObjectsAreNeverConstructedOnTheServer) {
  // With the client role, the helper never sends this replica's construction to the server.
  client.session.make("local");
  client.manager.Reference(*client.session.live.begin());
  // One that ignores the rules and constructs anyway is refused by the server.
  static const Role rogue = kNoSession;
  TestReplica* forced = client.session.make("forced", rogue);
  client.manager.Reference(forced);
  // The server allocates the forced replica on arrival and deallocates it at once, so one entry
  // appears.
  ASSERT_TRUE(settle([&] { return server.session.deallocated.size() == 1; }));
  EXPECT_EQ(server.session.deallocated[0], "forced");
  idle(100);
  EXPECT_TRUE(server.session.live.empty());
  EXPECT_EQ(server.manager.GetReplicaCount(), 0u);
}

TEST_F(Replication, ClosingAConnectionRunsThePopActions) {
  TestReplica* original = server.session.make("enemy");
  server.manager.Reference(original);
  ASSERT_TRUE(settle([&] { return client.session.remote("enemy").size() == 1; }));

  // These expectations run without pumping, so they depend on the client popping the connection
  // inside CloseConnection.
  client.peer->CloseConnection(server.peer->GetMyGUID(), true);
  // The client drops what the server sent it; the server keeps its own object.
  EXPECT_EQ(client.session.deallocated, std::vector<std::string>{"enemy"});
  EXPECT_EQ(client.manager.GetConnectionCount(), 0u);
  ASSERT_TRUE(settle([&] { return server.manager.GetConnectionCount() == 0; }));
  EXPECT_EQ(server.session.live.count(original), 1u);
  EXPECT_EQ(server.manager.GetReplicaCount(), 1u);
}

// Messages a client forges for the server's object.
std::vector<unsigned char> forged(unsigned char kind, NetworkID id, bool update) {
  BitStream s;
  s.Write(std::uint8_t{0x52});
  s.Write(kind);
  s.Write(id);
  if (update) {
    s.Write(std::uint8_t{0});
  }
  s.Write(std::uint32_t{32});
  s.Write(std::int32_t{666});
  return std::vector<unsigned char>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}

// The messages go straight to the server's manager as if they came from the client's GUID, so no
// network delivery is involved. The server made the replica, so both must be refused, each with
// one log line in order.
TEST_F(Replication, OnlyTheSourceMayUpdateOrDestroyAReplica) {
  std::vector<std::string> lines;
  std::mutex linesMutex;
  setNetLogSink([&](const std::string& l) {
    std::lock_guard<std::mutex> lock(linesMutex);
    lines.push_back(l);
  });
  TestReplica* original = server.session.make("turret");
  original->value = 3;
  server.manager.Reference(original);
  const RakNetGUID clientGuid = client.peer->GetMyGUID();
  const auto update = forged(4, original->GetNetworkID(), true);
  server.manager.handleMessage(update.data(), static_cast<unsigned>(update.size()), clientGuid);
  const auto destruction = forged(3, original->GetNetworkID(), false);
  server.manager.handleMessage(destruction.data(), static_cast<unsigned>(destruction.size()), clientGuid);
  setNetLogSink({});
  EXPECT_EQ(original->value, 3);
  EXPECT_EQ(server.session.live.count(original), 1u);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("may not update"), std::string::npos);
  EXPECT_NE(lines[1].find("may not destroy"), std::string::npos);
}

// Each malformed message must produce exactly one log line and allocate nothing.
TEST_F(Replication, MalformedMessagesAreDroppedWithAMessage) {
  std::vector<std::string> lines;
  setNetLogSink([&](const std::string& l) { lines.push_back(l); });
  const RakNetGUID clientGuid = client.peer->GetMyGUID();
  BitStream bigBlock;
  bigBlock.Write(std::uint8_t{0x52});
  bigBlock.Write(std::uint8_t{1});
  bigBlock.Write(NetworkID{77});
  bigBlock.Write(std::uint64_t{1});
  bigBlock.Write(std::uint32_t{0xFFFFFFFFu}); // an allocation block far larger than the message
  const std::vector<std::vector<unsigned char>> messages = {
      {0x52},
      {0x52, 9, 0, 0},
      {0x52, 1, 0, 0, 0},
      std::vector<unsigned char>(bigBlock.GetData(), bigBlock.GetData() + bigBlock.GetNumberOfBytesUsed()),
      {0x52, 4, 0, 0, 0, 0, 0, 0, 0, 1, 7 /* channel 7 does not exist */, 0, 0, 0, 0},
  };
  for (const auto& m : messages) {
    server.manager.handleMessage(m.data(), static_cast<unsigned>(m.size()), clientGuid);
  }
  // A well-formed-looking message from GUID 3, which has no connection, adds the sixth expected
  // log line.
  server.manager.handleMessage(messages[2].data(), static_cast<unsigned>(messages[2].size()), RakNetGUID(3));
  setNetLogSink({});
  EXPECT_EQ(lines.size(), messages.size() + 1);
  EXPECT_TRUE(server.session.live.empty());
}

} // namespace
