/*
 * Starts the global replication manager's peer on a loopback port and connects a raw peer to it
 * that plays the other machine, then gives each test a fresh entity carrying a network view from
 * the manager. SetUp steps both sides frame by frame until the manager's listener has seen the
 * incoming connection and the raw peer has seen its acceptance, so every test begins connected.
 * Tests build messages with the helpers here and send them through the raw peer. An empty sentinel
 * block marks the point by which everything sent earlier on its channel has been handled. TearDown
 * resets the manager's listener, server guid and net type before the world and the manager are
 * shut down.
 */
#pragma once
// The replication manager of this process with a started peer, a bare peer
// connected to it as the other machine, and an entity with a network view.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "ReplicationTestSupport.h"
#include "engine/Vision.h"
#include "engine/world/VisGame_cl.h"
#include "net/MessageIdentifiers.h"
#include "replication-plugin/IVRakNetPacketListener.h"
#include "replication-plugin/VRakNetManager.h"
#include "replication-plugin/VRakNetMessageIds.h"
#include "replication-plugin/VRakNetNetworkViewComponent.h"

namespace repltest {

// Message builders (the bytes after the transport, big-endian values).
inline std::vector<unsigned char> dataBlock(std::uint64_t networkID, std::uint32_t blockID,
                                            const std::vector<unsigned char>& data,
                                            std::uint32_t declaredSize) {
  // The declared size travels separately from the payload, so a test can build a header that
  // claims more bytes than follow. With three data bytes the message is 1 + 8 + 4 + 4 + 3 = 20
  // bytes.
  std::vector<unsigned char> bytes{DataBlockMessage};
  appendBE(bytes, networkID, 8);
  appendBE(bytes, blockID, 4);
  appendBE(bytes, declaredSize, 4);
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}
inline std::vector<unsigned char> dataBlock(std::uint64_t networkID, std::uint32_t blockID,
                                            const std::vector<unsigned char>& data) {
  // The usual case, where the header declares exactly the bytes carried.
  return dataBlock(networkID, blockID, data, static_cast<std::uint32_t>(data.size()));
}
inline std::vector<unsigned char> objectMessage(std::int32_t message, std::uint64_t networkID,
                                                std::int64_t paramA, std::int64_t paramB) {
  std::vector<unsigned char> bytes{ObjectMessage};
  // Laid out as 1 + 4 + 8 + 8 + 8 = 29 bytes; the signed parameters are cast to unsigned first, so
  // -1 goes out as eight 0xFF bytes.
  appendBE(bytes, static_cast<std::uint32_t>(message), 4);
  appendBE(bytes, networkID, 8);
  appendBE(bytes, static_cast<std::uint64_t>(paramA), 8);
  appendBE(bytes, static_cast<std::uint64_t>(paramB), 8);
  return bytes;
}
inline std::vector<unsigned char> serverTime(std::int64_t serverMS, std::uint64_t stamp) {
  // The time stamp prefix and its 8-byte stamp come before the server time message's own id, as a
  // time-stamped packet is framed.
  std::vector<unsigned char> bytes{RakNet::ID_TIMESTAMP};
  appendBE(bytes, stamp, 8);
  bytes.push_back(ServerTimeMessage);
  appendBE(bytes, static_cast<std::uint64_t>(serverMS), 8);
  return bytes;
}

// Three scripted groups on a fresh entity with a view. The groups go first
// out of the entity, then out of existence.
struct GroupedObject {
  // Tags follow on from firstTag, so 10 gives groups tagged 10, 11 and 12, which lets a test tell
  // which object's group produced the bytes it reads.
  explicit GroupedObject(std::uint8_t firstTag) : a(firstTag), b(firstTag + 1), c(firstTag + 2) {
    entity = static_cast<ReplicaTestEntity*>(Vision::Game.CreateEntity("ReplicaTestEntity", hkvVec3()));
    // The groups are set on the entity before the view is added.
    entity->groups = {&a, &b, &c};
    view = static_cast<VRakNetNetworkViewComponent*>(
        VRakNetManager::GlobalManager().CreateNetworkViewComponent());
    entity->AddComponent(view);
  }
  // The destructor body runs before the members a, b and c are destroyed, so the view is detached
  // while the groups still exist.
  ~GroupedObject() { entity->RemoveAllComponents(); }
  // Copies would share the entity and the view, and each copy would strip the components again in
  // its destructor.
  GroupedObject(const GroupedObject&) = delete;
  GroupedObject& operator=(const GroupedObject&) = delete;

  ScriptedGroup a, b, c;
  ReplicaTestEntity* entity;
  VRakNetNetworkViewComponent* view;
};

class ManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    manager.OneTimeInit();
    RakNet::RakPeerInterface* peer = manager.m_pRakPeer;
    peer->setTimeoutTime(5000);
    peer->setPingInterval(20);
    peer->SetMaximumIncomingConnections(4);
    // Port 0 leaves the port choice to the system, which is why the raw peer asks for the bound
    // port before it connects.
    RakNet::SocketDescriptor socket(0, "127.0.0.1");
    ASSERT_EQ(peer->Startup(4, &socket, 1), RakNet::RAKNET_STARTED);
    // The listener is installed before the connection is made, so it records the new incoming
    // connection.
    manager.m_pPacketListener = &listener;
    ASSERT_EQ(raw->Connect("127.0.0.1", peer->GetMyBoundAddress().GetPort(), nullptr, 0, nullptr, 0, 20, 100),
              RakNet::CONNECTION_ATTEMPT_STARTED);
    ASSERT_TRUE(frameUntil([&] {
      return listener.first(RakNet::ID_NEW_INCOMING_CONNECTION) &&
             raw.count(RakNet::ID_CONNECTION_REQUEST_ACCEPTED);
    }));
    entity = spawnEntity();
    view = attachView(entity);
  }

  void TearDown() override {
    // The manager is a process-wide singleton, so every piece of state a test may set is reset
    // here before the next test starts.
    manager.m_pPacketListener = nullptr;
    manager.m_iServerGUID = 0;
    manager.SetNetType(VNT_None);
    Vision::DeInitWorld();
    manager.OneTimeDeInit();
  }

  // Frames of this machine and the other until condition holds.
  bool frameUntil(const std::function<bool()>& condition) {
    // Each step advances this machine by one frame and then lets the raw peer handle its traffic.
    return waitUntil(condition, [&] {
      runFrame();
      raw.pump();
    });
  }

  ReplicaTestEntity* spawnEntity() {
    return static_cast<ReplicaTestEntity*>(Vision::Game.CreateEntity("ReplicaTestEntity", hkvVec3(1, 2, 3)));
  }
  VRakNetNetworkViewComponent* attachView(VisTypedEngineObject_cl* owner) {
    auto* v = static_cast<VRakNetNetworkViewComponent*>(manager.CreateNetworkViewComponent());
    EXPECT_EQ(owner->AddComponent(v), 1);
    return v;
  }
  // Sends a block that the entity receives after everything sent before it on that channel.
  void sendSentinel(char channel = 0) {
    raw.send(dataBlock(view->GetNetworkID(), kSentinelBlock, {}), channel);
  }
  bool gotSentinel() const {
    // Tests that send several sentinels clear entity->received between cases, so a sentinel from
    // an earlier case is not mistaken for the current one.
    for (const Received& r : entity->received) {
      if (r.blockID == kSentinelBlock)
        return true;
    }
    return false;
  }

  // This value differs from every block id the tests send (1, 5, 42 and 401).
  static constexpr std::uint32_t kSentinelBlock = 999;

  // A reference to the singleton rather than a copy, so the state set in SetUp and cleared in
  // TearDown is the manager's own.
  VRakNetManager& manager = VRakNetManager::GlobalManager();
  RawPeer raw;
  RecordingListener listener;
  ReplicaTestEntity* entity = nullptr;
  VRakNetNetworkViewComponent* view = nullptr;
};

} // namespace repltest
