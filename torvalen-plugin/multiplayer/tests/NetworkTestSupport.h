#pragma once
// What the network tests share: a small level chain, the managers a session
// works with, and a pair of connected loopback peers. The process plays
// both machines in turn: what one side sends travels over the transport to
// the other peer, and is handed from there to this process's listener of
// the other role.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "engine/time/VClock.h"
#include "framework/VantelStateMachine.h"
#include "multiplayer/VantelNetworkManager.h"
#include "net/BitStream.h"
#include "net/MessageIdentifiers.h"
#include "net/RakPeerInterface.h"
#include "net/RakSleep.h"
#include "net/SocketDescriptor.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "replication-plugin/VRakNetManager.h"

// A loopback peer on a free port.
struct LoopbackPeer {
  LoopbackPeer() : peer(RakNet::RakPeerInterface::GetInstance()) {
    peer->SetMaximumIncomingConnections(2);
    RakNet::SocketDescriptor socket(0, "127.0.0.1");
    started = peer->Startup(2, &socket, 1) == RakNet::RAKNET_STARTED;
  }
  ~LoopbackPeer() { RakNet::RakPeerInterface::DestroyInstance(peer); }
  std::uint64_t guid() const { return peer->GetMyGUID().g; }
  void pump() {
    while (RakNet::Packet* p = peer->Receive()) {
      log.emplace_back(p->data, p->data + p->length);
      peer->DeallocatePacket(p);
    }
  }
  bool has(unsigned char id) const {
    for (const auto& packet : log) {
      if (!packet.empty() && packet[0] == id)
        return true;
    }
    return false;
  }
  RakNet::RakPeerInterface* peer;
  bool started = false;
  std::vector<std::vector<unsigned char>> log;
};

// A peer that keeps what the game sends instead of sending it, and whose
// one connection shows a chosen ping and resend count.
struct RecordingPeer : RakNet::RakPeerInterface {
  struct Sent {
    std::vector<unsigned char> bytes;
    PacketPriority priority;
    PacketReliability reliability;
    char channel;
  };
  std::vector<Sent> sent;
  int ping = -1;
  unsigned resend = 0;
  bool statistics = true;
  RakNet::RakNetStatistics figures;

  RakNet::StartupResult Startup(unsigned, RakNet::SocketDescriptor*, unsigned, int) override {
    return RakNet::RAKNET_STARTED;
  }
  bool IsActive() const override { return true; }
  void Shutdown(unsigned, unsigned char, PacketPriority) override {}
  void SetMaximumIncomingConnections(unsigned short) override {}
  unsigned short GetMaximumIncomingConnections() const override { return 1; }
  void SetIncomingPassword(const char*, int) override {}
  RakNet::ConnectionAttemptResult Connect(const char*, unsigned short, const char*, int, RakNet::PublicKey*,
                                          unsigned, unsigned, unsigned, RakNet::TimeMS) override {
    return RakNet::INVALID_PARAMETER;
  }
  void CloseConnection(const RakNet::AddressOrGUID, bool, unsigned char, PacketPriority) override {}
  std::uint32_t Send(const RakNet::BitStream* s, PacketPriority priority, PacketReliability reliability,
                     char channel, const RakNet::AddressOrGUID, bool) override {
    sent.push_back({std::vector<unsigned char>(s->GetData(), s->GetData() + s->GetNumberOfBytesUsed()), priority,
                    reliability, channel});
    return static_cast<std::uint32_t>(sent.size());
  }
  std::uint32_t Send(const char* data, const int length, PacketPriority priority, PacketReliability reliability,
                     char channel, const RakNet::AddressOrGUID, bool) override {
    sent.push_back({std::vector<unsigned char>(data, data + length), priority, reliability, channel});
    return static_cast<std::uint32_t>(sent.size());
  }
  RakNet::Packet* Receive() override { return nullptr; }
  void DeallocatePacket(RakNet::Packet*) override {}
  void PushBackPacket(RakNet::Packet*, bool) override {}
  bool Ping(const char*, unsigned short, bool, unsigned) override { return false; }
  void SetOfflinePingResponse(const char*, const unsigned int) override {}
  void SetOccasionalPing(bool) override {}
  void SetUnreliableTimeout(RakNet::TimeMS) override {}
  RakNet::RakNetGUID GetMyGUID() const override { return RakNet::RakNetGUID(5); }
  RakNet::SystemAddress GetMyBoundAddress() const override { return RakNet::SystemAddress(); }
  int GetAveragePing(const RakNet::AddressOrGUID) override { return ping; }
  RakNet::RakNetStatistics* GetStatistics(const RakNet::SystemAddress, RakNet::RakNetStatistics* rns) override {
    if (!statistics)
      return nullptr;
    figures.messageInResendBuffer = resend;
    if (!rns)
      return &figures;
    *rns = figures;
    return rns;
  }
  RakNet::SystemAddress GetSystemAddressFromIndex(unsigned) override {
    return RakNet::SystemAddress("127.0.0.1", 9);
  }
  unsigned short NumberOfConnections() const override { return 1; }
  void GetSystemList(std::vector<RakNet::SystemAddress>&, std::vector<RakNet::RakNetGUID>&) const override {}
  void AttachPlugin(RakNet::PeerPlugin*) override {}
  void DetachPlugin(RakNet::PeerPlugin*) override {}
  void setClock(std::function<RakNet::Time()>) override {}
  RakNet::Time now() const override { return 0; }
  void setGuid(RakNet::RakNetGUID) override {}
  void setTimeoutTime(RakNet::TimeMS) override {}
  void setPingInterval(RakNet::TimeMS) override {}
  void setBroadcastAddress(const char*) override {}
  std::uint64_t markOutgoing() override { return 0; }
  bool waitOutgoing(std::uint64_t, unsigned) override { return true; }
  std::uint32_t sendPluginMessage(const RakNet::BitStream*, PacketPriority, PacketReliability, char,
                                  const RakNet::AddressOrGUID, bool) override {
    return 0;
  }

  // The data blocks sent with this id: their payloads and how they went.
  std::vector<Sent> blocks(std::uint32_t id) const {
    std::vector<Sent> out;
    for (const Sent& s : sent) {
      if (s.bytes.size() < 17 || s.bytes[0] != 134)
        continue;
      const std::uint32_t block = (std::uint32_t(s.bytes[9]) << 24) | (std::uint32_t(s.bytes[10]) << 16) |
                                  (std::uint32_t(s.bytes[11]) << 8) | s.bytes[12];
      if (block == id)
        out.push_back({std::vector<unsigned char>(s.bytes.begin() + 17, s.bytes.end()), s.priority, s.reliability,
                       s.channel});
    }
    return out;
  }
};

// The frame clock that paces what the game's entities send, set in whole
// milliseconds while it lives.
struct SendClock {
  SendClock() { clock.install(); }
  ~SendClock() { VManualClock::uninstall(); }
  SendClock(const SendClock&) = delete;
  SendClock& operator=(const SendClock&) = delete;
  void at(std::int64_t ms) { clock.time = (static_cast<double>(ms) + 0.5) / 1000.0; }
  VManualClock clock;
};

template <class F> bool pumpUntil(LoopbackPeer& a, LoopbackPeer& b, F done) {
  for (int i = 0; i < 30000 && !done(); ++i) {
    a.pump();
    b.pump();
    RakSleep(1);
  }
  return done();
}

// Connects `there` to `here` and pumps both until each knows the
// connection.
inline void connectLoopback(LoopbackPeer& here, LoopbackPeer& there) {
  ASSERT_TRUE(here.started && there.started);
  ASSERT_EQ(there.peer->Connect("127.0.0.1", here.peer->GetMyBoundAddress().GetPort(), nullptr, 0),
            RakNet::CONNECTION_ATTEMPT_STARTED);
  ASSERT_TRUE(pumpUntil(here, there, [&] {
    return there.has(RakNet::ID_CONNECTION_REQUEST_ACCEPTED) && here.has(RakNet::ID_NEW_INCOMING_CONNECTION);
  }));
}

// Starts the replication manager on `peer` instead of its own peer, as a
// test's machine; the peer it had, for stopReplication.
inline RakNet::RakPeerInterface* startReplicationOn(RakNet::RakPeerInterface* peer) {
  VRakNetManager::GlobalManager().OneTimeInit();
  RakNet::RakPeerInterface* own = VRakNetManager::GlobalManager().m_pRakPeer;
  VRakNetManager::GlobalManager().m_pRakPeer = peer;
  return own;
}
// Gives the replication manager its own peer back and stops it.
inline void stopReplication(RakNet::RakPeerInterface* own) {
  VRakNetManager::GlobalManager().m_pRakPeer = own;
  VRakNetManager::GlobalManager().OneTimeDeInit();
  VRakNetManager::GlobalManager().m_iServerGUID = 0;
}

// Levels 1 -> 2 -> 3 -> 4 (4 is a boss level, 3 lies in act 2); level 5
// exists but is on no chain. Cut-scene 1 plays before level 2.
inline void fillLevelChain(VantelLevelInfoManager& levels) {
  VantelLevelInfoManager::NUMBER_OF_LEVELS = 6;
  VantelLevelInfoManager::NUMBER_OF_CUTSCENES = 2;
  levels.levels.assign(6, VantelLevelDescription());
  for (int id = 1; id <= 5; ++id) {
    VantelLevelDescription& d = levels.levels[static_cast<std::size_t>(id)];
    d.id = id;
    d.relativeFilename.Format("levels/test_%02d.vscene", id);
    d.followingLevelId = id < 4 ? id + 1 : 0;
    d.actId = id == 3 ? 2 : 1;
  }
  levels.levels[4].isLevelType2 = true;
  levels.levels[2].cutsceneBeforeId = 1;
  levels.cutscenes.assign(2, VantelCutsceneDescription());
  levels.cutscenes[1].relativeFilename = "levels/cutscene_test.vscene";
  levels.startingLevelId = 1;
  levels.lastLevelId = 4;
}

class SessionFixture : public ::testing::Test {
protected:
  void SetUp() override {
    VantelStateMachine::sGlobalManager = &states;
    VantelLevelInfoManager::sGlobalManager = &levels;
    VantelPlayerManager::sGlobalManager = &players;
    fillLevelChain(levels);
    network = std::make_unique<VantelNetworkManager>();
    VantelNetworkManager::sGlobalManager = network.get();
    network->playerName = "Host";
  }
  void TearDown() override {
    VRakNetManager& manager = VRakNetManager::GlobalManager();
    manager.SetNetType(VNT_None);
    manager.m_pRakPeer = nullptr;
    manager.m_iServerGUID = 0;
    manager.m_pPacketListener = nullptr;
    VantelNetworkManager::sGlobalManager = nullptr;
    network.reset();
    VantelPlayerManager::sGlobalManager = nullptr;
    VantelLevelInfoManager::sGlobalManager = nullptr;
    VantelStateMachine::sGlobalManager = nullptr;
  }

  // Connects the two loopback peers and installs `here` as this process's
  // peer; the listeners send to `there`.
  void connectPeers() {
    ASSERT_NO_FATAL_FAILURE(connectLoopback(here, there));
    VRakNetManager::GlobalManager().m_pRakPeer = here.peer;
    network->getServerListener().clientGUID = there.guid();
    VRakNetManager::GlobalManager().m_iServerGUID = there.guid();
  }

  // Runs `send` as the given role and returns the control messages that
  // reached the other peer (waits for `count` of them).
  std::vector<std::vector<unsigned char>> sent(VNetType_e role, const std::function<void()>& send,
                                               std::size_t count) {
    VRakNetManager::GlobalManager().SetNetType(role);
    there.log.clear();
    send();
    auto messages = [&] {
      std::vector<std::vector<unsigned char>> out;
      for (const auto& p : there.log) {
        if (!p.empty() && (p[0] == 201 || p[0] == 202))
          out.push_back(p);
      }
      return out;
    };
    pumpUntil(here, there, [&] { return messages().size() >= count; });
    return messages();
  }

  // Hands a received control message to this process's listener of the
  // receiving role (201 to the client's, 202 to the server's).
  bool deliver(const std::vector<unsigned char>& packet) {
    if (packet.empty())
      return false;
    auto* data = const_cast<unsigned char*>(packet.data());
    const auto length = static_cast<std::uint32_t>(packet.size() - 1);
    if (packet[0] == 201) {
      VRakNetManager::GlobalManager().SetNetType(VNT_Client);
      // From the server this client knows (set by connectPeers).
      return network->getClientListener().OnPacket(201, 0, data + 1, length,
                                                   VRakNetManager::GlobalManager().m_iServerGUID);
    }
    VRakNetManager::GlobalManager().SetNetType(VNT_Server);
    return network->getServerListener().OnPacket(packet[0], 0, data + 1, length, there.guid());
  }

  // Sets states so that they count as told (no holder reacts to them).
  void setStates(const VantelGlobalStates& set) { states.resetStates(set); }
  bool isSet(VantelStates::Enum s) const { return states.isStateSet(s); }

  MessageCapture capture;
  VantelStateMachine states;
  VantelLevelInfoManager levels;
  VantelPlayerManager players;
  std::unique_ptr<VantelNetworkManager> network;
  LoopbackPeer here, there;
};
