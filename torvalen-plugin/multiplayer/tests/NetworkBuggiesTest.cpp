// Networked buggies: the host spawns both players' buggies and announces
// them; the client spawns its copies with the host's network ids, and each
// machine drives its own player's buggy and follows the other one.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "NetworkTestSupport.h"
#include "PlayerWorld.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelServices.h"
#include "multiplayer/NetworkDataBlock.h"
#include "multiplayer/VantelNetworkInput.h"
#include "multiplayer/VantelNetworkPhysics.h"
#include "multiplayer/VantelNetworkView.h"
#include "net/BitStream.h"
#include "players/VantelInputProperty.h"

namespace {
constexpr auto P1 = PlayerNumber::Player1;
constexpr auto P2 = PlayerNumber::Player2;

class NetworkBuggiesTest : public PlayerWorld {
protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    network = std::make_unique<VantelNetworkManager>();
    VantelNetworkManager::sGlobalManager = network.get();
    ASSERT_TRUE(here.started && there.started);
    ASSERT_EQ(there.peer->Connect("127.0.0.1", here.peer->GetMyBoundAddress().GetPort(), nullptr, 0),
              RakNet::CONNECTION_ATTEMPT_STARTED);
    ASSERT_TRUE(pumpUntil(here, there, [&] {
      return there.has(RakNet::ID_CONNECTION_REQUEST_ACCEPTED) &&
             here.has(RakNet::ID_NEW_INCOMING_CONNECTION);
    }));
    // The replication manager's network ids, with this test's peer.
    VRakNetManager::GlobalManager().OneTimeInit();
    ownPeer = VRakNetManager::GlobalManager().m_pRakPeer;
    VRakNetManager::GlobalManager().m_pRakPeer = here.peer;
  }
  void TearDown() override {
    Vision::DeInitWorld();
    VRakNetManager::GlobalManager().m_pRakPeer = ownPeer;
    VRakNetManager::GlobalManager().OneTimeDeInit();
    VRakNetManager::GlobalManager().m_iServerGUID = 0;
    VantelNetworkManager::sGlobalManager = nullptr;
    network.reset();
    PlayerWorld::TearDown();
  }
  VisObject3D_cl* spawnPoint(const hkvVec3& at) { return Vision::Game.CreateEntity("VisBaseEntity_cl", at); }
  template <class T> static T* component(VisBaseEntity_cl* e) {
    return e->Components().GetComponentOfType<T>();
  }

  std::unique_ptr<VantelNetworkManager> network;
  LoopbackPeer here, there;
  RakNet::RakPeerInterface* ownPeer = nullptr;
};
} // namespace

TEST_F(NetworkBuggiesTest, TheHostAnnouncesBothBuggiesAndTheClientDrivesItsOwn) {
  // The host: both machines have loaded, the buggies come.
  VRakNetManager::GlobalManager().SetNetType(VNT_Server);
  manager.setNetworkSpawnPoint(P1, spawnPoint(hkvVec3(0, 0, 1)));
  manager.setNetworkSpawnPoint(P2, spawnPoint(hkvVec3(4, 0, 1)));
  states.setState(VantelStates::WaitingForPlayer);
  manager.spawnNetworkBuggies();
  VantelBaseEntity* hostOwn = manager.getPlayerEntity(P1);
  VantelBaseEntity* hostGuest = manager.getPlayerEntity(P2);
  ASSERT_NE(hostOwn, nullptr);
  ASSERT_NE(hostGuest, nullptr);
  struct Expect {
    VantelBaseEntity* buggy;
    int mode;
  };
  for (const Expect& e :
       {Expect{hostOwn, VantelNetworkInput::Sending}, Expect{hostGuest, VantelNetworkInput::Receiving}}) {
    ASSERT_NE(component<VantelNetworkView>(e.buggy), nullptr);
    ASSERT_NE(component<VantelNetworkInput>(e.buggy), nullptr);
    ASSERT_NE(component<VantelNetworkPhysics>(e.buggy), nullptr);
    EXPECT_EQ(component<VantelNetworkInput>(e.buggy)->mode, e.mode);
    EXPECT_EQ(component<VantelNetworkPhysics>(e.buggy)->mode, e.mode);
    EXPECT_TRUE(component<VantelNetworkInput>(e.buggy)->active);
  }
  const std::uint64_t ownId = component<VantelNetworkView>(hostOwn)->getNetworkId();
  const std::uint64_t guestId = component<VantelNetworkView>(hostGuest)->getNetworkId();
  EXPECT_NE(ownId, guestId);

  // Both announcements reach the client: player 1's as the host's own
  // buggy, player 2's as the client's.
  auto spawns = [&] {
    std::vector<std::vector<unsigned char>> out;
    for (const auto& p : there.log)
      if (p.size() > 5 && p[0] == 201 && p[4] <= 1)
        out.push_back(p);
    return out;
  };
  ASSERT_TRUE(pumpUntil(here, there, [&] { return spawns().size() >= 2; }));
  const auto announced = spawns();
  EXPECT_EQ(announced[0][4], 1); // SpawnPlayer1Buggy
  EXPECT_EQ(announced[1][4], 0); // SpawnPlayer2Buggy

  // The client: a fresh world receives the announcements.
  Vision::DeInitWorld();
  Vision::Game.ProcessMessageQueue();
  manager.deInitPlayer(P1, nullptr);
  manager.deInitPlayer(P2, nullptr);
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  VRakNetManager::GlobalManager().m_iServerGUID = there.guid();
  states.setState(VantelStates::WaitingForPlayer);
  for (const auto& m : announced) {
    std::vector<unsigned char> payload(m.begin() + 1, m.end());
    EXPECT_TRUE(network->getClientListener().OnPacket(
        201, 0, payload.data(), static_cast<std::uint32_t>(payload.size()), there.guid()));
  }
  EXPECT_FALSE(states.isStateSet(VantelStates::WaitingForPlayer));
  VantelBaseEntity* clientHost = manager.getPlayerEntity(P1);
  VantelBaseEntity* clientOwn = manager.getPlayerEntity(P2);
  ASSERT_NE(clientHost, nullptr);
  ASSERT_NE(clientOwn, nullptr);
  EXPECT_EQ(component<VantelNetworkView>(clientHost)->getNetworkId(), ownId);
  EXPECT_EQ(component<VantelNetworkView>(clientOwn)->getNetworkId(), guestId);
  EXPECT_EQ(component<VantelNetworkInput>(clientOwn)->mode, VantelNetworkInput::Sending);
  EXPECT_EQ(component<VantelNetworkInput>(clientHost)->mode, VantelNetworkInput::Receiving);
  EXPECT_TRUE(clientOwn->GetPosition().isEqual(hkvVec3(4, 0, 1), 0.001f));
  // A data block the host sends for its copy reaches the client's copy.
  VantelNetworkInput::Record steer;
  steer.steering = -0.75f;
  RakNet::BitStream record;
  VantelNetworkInput::writeRecord(record, steer);
  std::vector<unsigned char> block = {134};
  for (int shift = 56; shift >= 0; shift -= 8)
    block.push_back(static_cast<unsigned char>(ownId >> shift));
  for (std::uint32_t v :
       {static_cast<std::uint32_t>(NetworkDataBlock::InputState), record.GetNumberOfBytesUsed()})
    for (int shift = 24; shift >= 0; shift -= 8)
      block.push_back(static_cast<unsigned char>(v >> shift));
  block.insert(block.end(), record.GetData(), record.GetData() + record.GetNumberOfBytesUsed());
  VRakNetManager::GlobalManager().dispatchPacket(block.data(), static_cast<unsigned>(block.size()),
                                                 there.guid());
  VantelInputProperty* steering =
      VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(clientHost->getCompoundInterface());
  EXPECT_EQ(steering->steering, -0.75f);
}

TEST_F(NetworkBuggiesTest, APrefabTheHostSpawnsAppearsOnTheClientFollowingTheHost) {
  const char* prefab = "prefabs/buggy/primary/spittingeve_1.vprefab";
  VRakNetManager::GlobalManager().SetNetType(VNT_Server);
  VisTypedEngineObject_cl* spawned =
      Vantel::SpawnPrefab(hkvVec3(1, 2, 3), hkvVec3(90, 0, 0), prefab, 0.0f, hkvVec3(), true, false);
  ASSERT_NE(spawned, nullptr);
  auto* hostCopy = static_cast<VantelBaseEntity*>(spawned);
  ASSERT_NE(component<VantelNetworkView>(hostCopy), nullptr);
  EXPECT_EQ(component<VantelNetworkInput>(hostCopy)->mode, VantelNetworkInput::Sending);
  EXPECT_EQ(component<VantelNetworkPhysics>(hostCopy)->mode, VantelNetworkPhysics::Sending);
  const std::uint64_t id = component<VantelNetworkView>(hostCopy)->getNetworkId();

  std::vector<unsigned char> announcement;
  ASSERT_TRUE(pumpUntil(here, there, [&] {
    for (const auto& p : there.log)
      if (p.size() > 5 && p[0] == 201 && p[4] == 2)
        announcement = p;
    return !announcement.empty();
  }));

  // The client spawns the same prefab under the same id, driven from the
  // host.
  Vision::DeInitWorld();
  Vision::Game.ProcessMessageQueue();
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  VRakNetManager::GlobalManager().m_iServerGUID = there.guid();
  std::vector<unsigned char> payload(announcement.begin() + 1, announcement.end());
  EXPECT_TRUE(network->getClientListener().OnPacket(
      201, 0, payload.data(), static_cast<std::uint32_t>(payload.size()), there.guid()));
  auto* clientCopy = static_cast<VantelBaseEntity*>(Vision::Game.SearchEntity(prefab));
  ASSERT_NE(clientCopy, nullptr);
  EXPECT_TRUE(clientCopy->GetPosition().isEqual(hkvVec3(1, 2, 3), 0.001f));
  EXPECT_EQ(component<VantelNetworkView>(clientCopy)->getNetworkId(), id);
  EXPECT_EQ(component<VantelNetworkInput>(clientCopy)->mode, VantelNetworkInput::Receiving);
  EXPECT_EQ(component<VantelNetworkPhysics>(clientCopy)->mode, VantelNetworkPhysics::Receiving);
}
