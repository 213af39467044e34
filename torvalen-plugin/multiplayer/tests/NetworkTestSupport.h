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
#include "framework/VantelStateMachine.h"
#include "multiplayer/VantelNetworkManager.h"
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

template <class F> bool pumpUntil(LoopbackPeer& a, LoopbackPeer& b, F done) {
  for (int i = 0; i < 30000 && !done(); ++i) {
    a.pump();
    b.pump();
    RakSleep(1);
  }
  return done();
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
    ASSERT_TRUE(here.started && there.started);
    ASSERT_EQ(there.peer->Connect("127.0.0.1", here.peer->GetMyBoundAddress().GetPort(), nullptr, 0),
              RakNet::CONNECTION_ATTEMPT_STARTED);
    ASSERT_TRUE(pumpUntil(here, there, [&] {
      return there.has(RakNet::ID_CONNECTION_REQUEST_ACCEPTED) &&
             here.has(RakNet::ID_NEW_INCOMING_CONNECTION);
    }));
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
      return network->getClientListener().OnPacket(201, 0, data + 1, length, here.guid());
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
