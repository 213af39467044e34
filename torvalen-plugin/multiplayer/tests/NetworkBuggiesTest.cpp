// Networked buggies: the host spawns both players' buggies and announces
// them; the client spawns its copies with the host's network ids, and each
// machine drives its own player's buggy and follows the other one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
#include "combat/DamageType.h"
#include "combat/VantelDamageable.h"
#include "multiplayer/ServerCommand.h"
#include "multiplayer/VantelMessageIds.h"
#include "net/testing/LossyLink.h"
#include "players/VantelInputProperty.h"
#include "players/VantelPlayer.h"
#include "players/VantelTorvalenProperty.h"
#include "replication-plugin/VRakNetMessageIds.h"

namespace {
constexpr auto P1 = PlayerNumber::Player1;
constexpr auto P2 = PlayerNumber::Player2;

class NetworkBuggiesTest : public PlayerWorld {
protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    network = std::make_unique<VantelNetworkManager>();
    VantelNetworkManager::sGlobalManager = network.get();
    ASSERT_NO_FATAL_FAILURE(connectLoopback(here, there));
    // The replication manager's network ids, with this test's peer.
    ownPeer = startReplicationOn(here.peer);
  }
  void TearDown() override {
    Vision::DeInitWorld();
    stopReplication(ownPeer);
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
  // The host drives it alone: it goes at the reduced rate.
  EXPECT_EQ(component<VantelNetworkInput>(clientCopy)->rate, VantelNetworkInput::Reduced);
  EXPECT_EQ(component<VantelNetworkPhysics>(clientCopy)->rate, VantelNetworkPhysics::Reduced);
}

namespace {
// A data block as it comes over the wire: id, network id, block id, size,
// bytes.
std::vector<unsigned char> dataBlockPacket(std::uint64_t networkId, std::uint32_t blockId,
                                           const std::vector<unsigned char>& bytes) {
  std::vector<unsigned char> packet = {DataBlockMessage};
  for (int shift = 56; shift >= 0; shift -= 8)
    packet.push_back(static_cast<unsigned char>(networkId >> shift));
  for (std::uint32_t v : {blockId, static_cast<std::uint32_t>(bytes.size())})
    for (int shift = 24; shift >= 0; shift -= 8)
      packet.push_back(static_cast<unsigned char>(v >> shift));
  packet.insert(packet.end(), bytes.begin(), bytes.end());
  return packet;
}
} // namespace

// A joiner is not trusted: its data blocks reach only the buggy it drives,
// and only as its controls and its body's state. A removal, damage or the
// host's own buggy are the host's to decide.
TEST_F(NetworkBuggiesTest, TheHostTakesFromTheJoinerOnlyWhatTheJoinerDrives) {
  VRakNetManager& net = VRakNetManager::GlobalManager();
  net.SetNetType(VNT_Server);
  manager.setNetworkSpawnPoint(P1, spawnPoint(hkvVec3(0, 0, 1)));
  manager.setNetworkSpawnPoint(P2, spawnPoint(hkvVec3(4, 0, 1)));
  manager.spawnNetworkBuggies();
  VantelBaseEntity* hostOwn = manager.getPlayerEntity(P1);
  VantelBaseEntity* guest = manager.getPlayerEntity(P2);
  ASSERT_NE(hostOwn, nullptr);
  ASSERT_NE(guest, nullptr);
  auto* guestHealth = new VantelDamageable();
  guestHealth->mMaxDamage = 100.0f;
  guest->AddComponent(guestHealth);
  net.m_pPacketListener = &network->getServerListener();
  network->getServerListener().clientGUID = there.guid();
  auto controlsOf = [](VantelBaseEntity* e) {
    return VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(e->getCompoundInterface());
  };
  VantelNetworkInput::Record steer;
  steer.steering = 0.5f;
  RakNet::BitStream record;
  VantelNetworkInput::writeRecord(record, steer);
  const std::vector<unsigned char> steering(record.GetData(), record.GetData() + record.GetNumberOfBytesUsed());
  const std::vector<unsigned char> fifty = {0, 0, 0, 5, 0, 0, 0, 0, 0x42, 0x48, 0, 0}; // Any, player 0, 50.0
  struct Case {
    const char* name;
    VantelBaseEntity* target;
    std::uint32_t block;
    std::vector<unsigned char> bytes;
    std::uint64_t sender;
    bool refused;
  };
  const std::uint64_t stranger = there.guid() ^ 0x99;
  const std::vector<Case> cases = {
      {"remove the host's buggy", hostOwn, NetworkDataBlock::RemoveEntity, {}, there.guid(), true},
      {"steer the host's buggy", hostOwn, NetworkDataBlock::InputState, steering, there.guid(), true},
      {"damage its own buggy", guest, NetworkDataBlock::DamageState, fifty, there.guid(), true},
      {"remove its own buggy", guest, NetworkDataBlock::RemoveEntity, {}, there.guid(), true},
      {"a stranger steers the joiner's buggy", guest, NetworkDataBlock::InputState, steering, stranger, true},
      {"steer its own buggy", guest, NetworkDataBlock::InputState, steering, there.guid(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controlsOf(c.target)->steering = 0.0f;
    capture.warnings.clear();
    auto packet = dataBlockPacket(component<VantelNetworkView>(c.target)->getNetworkId(), c.block, c.bytes);
    net.dispatchPacket(packet.data(), static_cast<unsigned>(packet.size()), c.sender);
    EXPECT_EQ(capture.saw("refused"), c.refused);
    EXPECT_FALSE(c.target->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED) && c.refused);
    EXPECT_EQ(controlsOf(c.target)->steering, c.block == NetworkDataBlock::InputState && !c.refused ? 0.5f : 0.0f);
    EXPECT_EQ(guestHealth->getDamage(), 0.0f);
  }
  net.m_pPacketListener = nullptr;
}

// A unit made of parts: the host's prefab with a damageable of its own and a
// part (a child) with another. Over a link that loses a third of its
// datagrams, every hit, heal and kill of either reaches the client's copy,
// which takes damage from the host's word only: both machines agree on
// every health and on who is dead.
TEST_F(NetworkBuggiesTest, APrefabsPartsTakeTheHostsDamageOverALossyLink) {
  exportPrefab("prefabs/test/turret.vprefab", R"(<prefab>
  <object class="VantelBaseEntity" key="prefabs/test/turret.vprefab" mesh="#box 2 2 1">
    <component class="VantelDamageable">
      <variable name="mMaxDamage" value="100"/>
      <variable name="mApplyMultiplayerDamageFactor" value="FALSE"/>
    </component>
    <object class="VisObject3D_cl" key="plate" position="0 0 0.5"/>
    <object class="VantelBaseEntity" key="gun" mesh="#box 1 1 1" position="0 0 1">
      <variable name="mVantelConnectToParent" value="FALSE"/>
      <component class="VantelDamageable">
        <variable name="mMaxDamage" value="40"/>
        <variable name="mApplyMultiplayerDamageFactor" value="FALSE"/>
      </component>
    </object>
  </object>
</prefab>)");
  // The client's end of the data blocks lies behind the lossy link.
  RakNet::testing::Impairment lossy;
  lossy.drop = 1.0 / 3.0;
  RakNet::testing::LossyLink link(here.peer->GetMyBoundAddress().GetPort(), lossy, lossy, 11);
  ASSERT_TRUE(link.ok());
  LoopbackPeer far;
  ASSERT_EQ(far.peer->Connect("127.0.0.1", link.port(), nullptr, 0, nullptr, 0, 40, 500),
            RakNet::CONNECTION_ATTEMPT_STARTED);
  ASSERT_TRUE(pumpUntil(here, far, [&] { return far.has(RakNet::ID_CONNECTION_REQUEST_ACCEPTED); }));

  // The host: the prefab comes with its parts tied to it.
  VRakNetManager& net = VRakNetManager::GlobalManager();
  net.SetNetType(VNT_Server);
  auto* hostTurret = static_cast<VantelBaseEntity*>(Vantel::SpawnPrefab(
      hkvVec3(1, 2, 3), hkvVec3(), "prefabs/test/turret.vprefab", 0.0f, hkvVec3(), true, false));
  ASSERT_NE(hostTurret, nullptr);
  auto damageableOf = [](VisObject3D_cl* o) { return o->Components().GetComponentOfType<VantelDamageable>(); };
  auto gunOf = [&](VantelBaseEntity* turret) -> VantelDamageable* {
    for (int i = 0; i < turret->GetNumChildren(); ++i)
      if (VisObject3D_cl* child = turret->GetChild(i); child && damageableOf(child))
        return damageableOf(child);
    return nullptr;
  };
  VantelDamageable* hostBody = damageableOf(hostTurret);
  VantelDamageable* hostGun = gunOf(hostTurret);
  ASSERT_NE(hostBody, nullptr);
  ASSERT_NE(hostGun, nullptr);
  EXPECT_EQ(hostGun->getNetworkEntity(), hostTurret);
  EXPECT_EQ(hostGun->getNetworkSlot(), 1);
  EXPECT_EQ(hostBody->getNetworkSlot(), 0);

  // One event after the other, each in datagrams of its own (the transport
  // sends every few milliseconds), as hits come in play.
  constexpr int Any = DamageType::Any;
  std::vector<std::function<void()>> events = {
      [&] { hostGun->takeDamage(10.0f, Any, 0); }, [&] { hostGun->takeDamage(5.0f, Any, 0); },
      [&] { hostGun->heal(8.0f); },                [&] { hostBody->takeDamage(25.0f, Any, 1); },
      [&] { hostGun->takeDamage(12.0f, Any, 0); }, [&] { hostBody->heal(10.0f); },
      [&] { hostGun->takeDamage(30.0f, Any, 1); }, // the killing hit
      [&] { hostBody->takeDamage(45.0f, Any, 0); },
  };
  // The body mends bit by bit: each heal counts.
  for (float amount : {2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f})
    events.push_back([&, amount] { hostBody->heal(amount); });
  for (const auto& event : events) {
    event();
    RakSleep(20);
    far.pump();
  }
  ASSERT_TRUE(hostGun->isDead());
  ASSERT_FALSE(hostBody->isDead());
  // Everything sent so far, then a last block on the same channel.
  net.SendDataBlockMessage(hostTurret, 999, nullptr, 0, 0, false, nullptr);
  std::vector<unsigned char> spawn;
  ASSERT_TRUE(pumpUntil(here, there, [&] {
    for (const auto& p : there.log)
      if (p.size() > 5 && p[0] == ServerCommandMessage && p[4] == ServerCommand::SpawnNetworkPrefab)
        spawn = p;
    return !spawn.empty();
  }));
  auto blockOf = [](const std::vector<unsigned char>& p) {
    return p.size() >= 13 && p[0] == DataBlockMessage
               ? (std::uint32_t(p[9]) << 24) | (std::uint32_t(p[10]) << 16) | (std::uint32_t(p[11]) << 8) | p[12]
               : 0u;
  };
  ASSERT_TRUE(pumpUntil(here, far, [&] {
    for (const auto& p : far.log)
      if (blockOf(p) == 999)
        return true;
    return false;
  }));
  EXPECT_GT(link.countsFromTarget().dropped + link.countsToTarget().dropped, 0u);
  std::vector<std::vector<unsigned char>> blocks;
  for (const auto& p : far.log)
    if (blockOf(p) >= NetworkDataBlock::DamageState && blockOf(p) <= NetworkDataBlock::Heal)
      blocks.push_back(p);
  const float hostGunDamage = hostGun->getDamage(), hostBodyDamage = hostBody->getDamage();

  // The client: the same prefab under the host's id, its parts tied to it
  // and deaf to damage of their own.
  Vision::DeInitWorld();
  Vision::Game.ProcessMessageQueue();
  net.SetNetType(VNT_Client);
  net.m_iServerGUID = there.guid();
  std::vector<unsigned char> payload(spawn.begin() + 1, spawn.end());
  ASSERT_TRUE(network->getClientListener().OnPacket(ServerCommandMessage, 0, payload.data(),
                                                    static_cast<std::uint32_t>(payload.size()), there.guid()));
  auto* clientTurret = static_cast<VantelBaseEntity*>(Vision::Game.SearchEntity("prefabs/test/turret.vprefab"));
  ASSERT_NE(clientTurret, nullptr);
  VantelDamageable* clientBody = damageableOf(clientTurret);
  VantelDamageable* clientGun = gunOf(clientTurret);
  ASSERT_NE(clientGun, nullptr);
  EXPECT_EQ(clientGun->getNetworkEntity(), clientTurret);
  EXPECT_FALSE(clientGun->canTakeDamage());
  EXPECT_FALSE(clientBody->canTakeDamage());
  clientGun->takeDamage(15.0f, Any, 1);
  clientBody->takeDamage(15.0f, Any, 1);
  EXPECT_EQ(clientGun->getDamage(), 0.0f);
  EXPECT_EQ(clientBody->getDamage(), 0.0f);

  for (auto& b : blocks)
    net.dispatchPacket(b.data(), static_cast<unsigned>(b.size()), there.guid());
  EXPECT_EQ(clientGun->getDamage(), hostGunDamage);
  EXPECT_TRUE(clientGun->isDead());
  EXPECT_EQ(clientBody->getDamage(), hostBodyDamage);
  EXPECT_FALSE(clientBody->isDead());
}

// The host tells the client of each player's values: torvalen after a
// change, at most once per update interval, and the falls with their
// respawn points. The blocks go out for the buggy, as the client reads them.
TEST_F(NetworkBuggiesTest, TheHostSendsThePlayersValuesAndThrottlesTorvalen) {
  VRakNetManager& net = VRakNetManager::GlobalManager();
  net.SetNetType(VNT_Server);
  manager.setNetworkSpawnPoint(P1, spawnPoint(hkvVec3(0, 0, 1)));
  manager.spawnNetworkBuggies();
  VantelBaseEntity* buggy = manager.getPlayerEntity(P1);
  ASSERT_NE(buggy, nullptr);
  auto* player = static_cast<VantelPlayer*>(buggy->Components().GetComponentOfType(VantelPlayer::GetClassTypeId()));
  ASSERT_NE(player, nullptr);
  RecordingPeer recorder;
  net.m_pRakPeer = &recorder;
  const std::int64_t interval = net.m_Context.m_iUpdateIntervalMS;
  const std::int64_t start = 1000000;
  SendClock clock;
  // A change at each of these frame times; a send only after more than
  // one interval since the last.
  struct Step {
    std::int64_t at;
    bool sends;
  };
  for (const Step& step : {Step{start, true}, Step{start + 1, false}, Step{start + interval, false},
                           Step{start + interval + 1, true}, Step{start + 2 * interval + 1, false},
                           Step{start + 2 * interval + 2, true}}) {
    SCOPED_TRACE(step.at - start);
    clock.at(step.at);
    const std::size_t before = recorder.blocks(NetworkDataBlock::TorvalenValue).size();
    player->changeTorvalen(-1.0f);
    const auto values = recorder.blocks(NetworkDataBlock::TorvalenValue);
    ASSERT_EQ(values.size(), before + (step.sends ? 1 : 0));
    if (step.sends) {
      RakNet::BitStream in(const_cast<unsigned char*>(values.back().bytes.data()),
                           static_cast<unsigned>(values.back().bytes.size()), false);
      float value = 0.0f;
      ASSERT_TRUE(in.Read(value));
      EXPECT_EQ(value, player->getTorvalenProperty()->current);
      EXPECT_EQ(values.back().reliability, UNRELIABLE_SEQUENCED);
    }
  }

  // A fall with a respawn point, and one on the track: each block once,
  // with what the client needs to repeat it.
  player->dieTemporarilyAndReset(20.0f, hkvVec3(1, 2, 3));
  player->fallBelowDeathHeight(30.0f, 0.25f, 4.0f);
  const auto fell = recorder.blocks(NetworkDataBlock::FellBelowWorld);
  ASSERT_EQ(fell.size(), 1u);
  ASSERT_EQ(fell[0].bytes.size(), 16u);
  RakNet::BitStream fellIn(const_cast<unsigned char*>(fell[0].bytes.data()), 16, false);
  float penalty = 0.0f;
  hkvVec3 where;
  ASSERT_TRUE(fellIn.Read(penalty) && fellIn.Read(where));
  EXPECT_EQ(penalty, 20.0f);
  EXPECT_TRUE(where.isEqual(hkvVec3(1, 2, 3), 0.0f));
  const auto onTrack = recorder.blocks(NetworkDataBlock::FellBelowWorldOnSector);
  ASSERT_EQ(onTrack.size(), 1u);
  ASSERT_EQ(onTrack[0].bytes.size(), 12u);
  RakNet::BitStream trackIn(const_cast<unsigned char*>(onTrack[0].bytes.data()), 12, false);
  float progress = 0.0f, height = 0.0f;
  ASSERT_TRUE(trackIn.Read(penalty) && trackIn.Read(progress) && trackIn.Read(height));
  EXPECT_EQ(penalty, 30.0f);
  EXPECT_EQ(progress, 0.25f);
  EXPECT_EQ(height, 4.0f);
  net.m_pRakPeer = here.peer;
}

// Both players fall into the ravine 0.1 s apart in a network game; the host
// puts both back. The joiner hears of it over two channels: the de-inits and
// the new buggies on channel 3, the falls and the removals of the old
// buggies on channel 2. In the order they were sent, and with channel 2 held
// back behind channel 3 (a lost datagram on it), the joiner ends with the
// host's two new buggies, registered as its players' and driving on the
// road, and nothing of the old ones.
TEST_F(NetworkBuggiesTest, AfterBothFallTheJoinerHasTheHostsNewBuggiesWhicheverChannelArrivesFirst) {
  VRakNetManager& net = VRakNetManager::GlobalManager();
  net.SetNetType(VNT_Server);
  states.setState(VantelStates::Multiplayer);
  for (int i = 0; i < 10; ++i) {
    const float x0 = i * 100.0f, x1 = x0 + 100.0f;
    sectors.appendSector(hkvVec2(x0, 0), hkvVec2(x1, 0), hkvVec2(x1, 10), hkvVec2(x0, 10));
  }
  manager.addAutoResetKey(0.0f, -25.0f, 3.0f, 30.0f);
  RecordingPeer recorder;
  net.m_pRakPeer = &recorder;
  network->getServerListener().clientGUID = there.guid();
  manager.setNetworkSpawnPoint(P1, spawnPoint(hkvVec3(20, 3, 0.5f)));
  manager.setNetworkSpawnPoint(P2, spawnPoint(hkvVec3(20, 7, 0.5f)));
  manager.spawnNetworkBuggies();
  VantelBaseEntity* first[2] = {manager.getPlayerEntity(P1), manager.getPlayerEntity(P2)};
  ASSERT_NE(first[0], nullptr);
  ASSERT_NE(first[1], nullptr);
  // The falls: over the ravine beside the road and down, player 2 six frames
  // after player 1; the host's frames until both are back.
  for (int frame = 0; frame < 240; ++frame) {
    for (int p = 0; p < 2; ++p) {
      VantelBaseEntity* buggy = manager.getPlayerEntity(static_cast<PlayerNumber::Enum>(p));
      if (buggy == first[p] && frame >= 6 * p)
        buggy->SetPosition(hkvVec3(20, -15, -30.0f - frame));
    }
    Vantel::fireWithoutData(Vantel::VantelAfterHavokUpdateCallback);
    manager.setProgress(0.02f, 0.02f);
    manager.tick(1.0f / 60.0f);
    Vision::Game.ProcessMessageQueue();
  }
  std::uint64_t hostIds[2] = {};
  for (int p = 0; p < 2; ++p) {
    VantelBaseEntity* buggy = manager.getPlayerEntity(static_cast<PlayerNumber::Enum>(p));
    ASSERT_NE(buggy, nullptr);
    ASSERT_NE(buggy, first[p]);
    hostIds[p] = component<VantelNetworkView>(buggy)->getNetworkId();
  }
  net.m_pRakPeer = here.peer;
  std::vector<RecordingPeer::Sent> sent;
  for (const RecordingPeer::Sent& s : recorder.sent)
    if (!s.bytes.empty() && (s.bytes[0] == ServerCommandMessage || s.bytes[0] == DataBlockMessage))
      sent.push_back(s);
  std::vector<RecordingPeer::Sent> heldBack = sent;
  std::stable_partition(heldBack.begin(), heldBack.end(),
                        [](const RecordingPeer::Sent& s) { return s.channel != 2; });
  // Some removal does come after a new buggy that way.
  bool reordered = false;
  for (std::size_t i = 0; i < sent.size(); ++i)
    reordered = reordered || sent[i].bytes != heldBack[i].bytes;
  ASSERT_TRUE(reordered);

  for (const auto* order : {&sent, &heldBack}) {
    SCOPED_TRACE(order == &sent ? "in the order sent" : "channel 2 held back");
    // The joiner: a fresh world hears everything the host sent.
    net.SetNetType(VNT_None);
    Vision::DeInitWorld();
    Vision::Game.ProcessMessageQueue();
    net.SetNetType(VNT_Client);
    manager.deInitPlayer(P1, nullptr);
    manager.deInitPlayer(P2, nullptr);
    net.m_iServerGUID = there.guid();
    for (const RecordingPeer::Sent& s : *order) {
      std::vector<unsigned char> bytes = s.bytes;
      if (bytes[0] == ServerCommandMessage)
        network->getClientListener().OnPacket(bytes[0], 0, bytes.data() + 1,
                                              static_cast<std::uint32_t>(bytes.size() - 1), there.guid());
      else
        net.dispatchPacket(bytes.data(), static_cast<unsigned>(bytes.size()), there.guid());
      Vision::Game.ProcessMessageQueue();
    }
    int buggies = 0;
    for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i)
      if (VisBaseEntity_cl* e = Vision::Game.GetEntity(i); e && component<VantelNetworkView>(e))
        ++buggies;
    EXPECT_EQ(buggies, 2);
    for (int p = 0; p < 2; ++p) {
      SCOPED_TRACE(testing::Message() << "player " << p + 1);
      VantelBaseEntity* buggy = manager.getPlayerEntity(static_cast<PlayerNumber::Enum>(p));
      ASSERT_NE(buggy, nullptr);
      EXPECT_EQ(component<VantelNetworkView>(buggy)->getNetworkId(), hostIds[p]);
      auto* player = component<VantelPlayer>(buggy);
      ASSERT_NE(player, nullptr);
      EXPECT_FALSE(player->isTemporarilyDead());
      const hkvVec3 at = buggy->GetPosition();
      EXPECT_TRUE(at.y >= 0.0f && at.y <= 10.0f && at.z > 0.0f) << at.y << " " << at.z;
    }
  }
}
