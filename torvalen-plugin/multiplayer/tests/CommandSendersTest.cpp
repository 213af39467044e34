// The control-message senders: what reaches the other machine, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "TestSupport.h"
#include "multiplayer/ClientCommand.h"
#include "multiplayer/ServerCommand.h"
#include "multiplayer/VantelPacketListenerClient.h"
#include "multiplayer/VantelPacketListenerServer.h"
#include "net/MessageIdentifiers.h"
#include "net/RakPeerInterface.h"
#include "net/RakSleep.h"
#include "net/SocketDescriptor.h"
#include "replication-plugin/VRakNetManager.h"

namespace {
// A loopback peer on a free port.
struct Peer {
  Peer() : peer(RakNet::RakPeerInterface::GetInstance()) {
    peer->SetMaximumIncomingConnections(2);
    RakNet::SocketDescriptor socket(0, "127.0.0.1");
    started = peer->Startup(2, &socket, 1) == RakNet::RAKNET_STARTED;
  }
  ~Peer() { RakNet::RakPeerInterface::DestroyInstance(peer); }
  std::uint64_t guid() const { return peer->GetMyGUID().g; }
  // Moves waiting packets into the log.
  void pump() {
    while (RakNet::Packet* p = peer->Receive()) {
      log.emplace_back(p->data, p->data + p->length);
      peer->DeallocatePacket(p);
    }
  }
  std::size_t count(unsigned char id) const {
    std::size_t n = 0;
    for (const auto& packet : log)
      n += !packet.empty() && packet[0] == id;
    return n;
  }
  // The first packet with this id (empty when none came).
  std::vector<unsigned char> first(unsigned char id) const {
    for (const auto& packet : log) {
      if (!packet.empty() && packet[0] == id)
        return packet;
    }
    return {};
  }
  RakNet::RakPeerInterface* peer;
  bool started = false;
  std::vector<std::vector<unsigned char>> log;
};

// Pumps both peers until `done` or a generous number of rounds.
template <class F> bool pumpUntil(Peer& a, Peer& b, F done) {
  for (int i = 0; i < 30000 && !done(); ++i) {
    a.pump();
    b.pump();
    RakSleep(1);
  }
  return done();
}

class CommandSendersTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(here.started && there.started);
    ASSERT_EQ(there.peer->Connect("127.0.0.1", here.peer->GetMyBoundAddress().GetPort(), nullptr, 0),
              RakNet::CONNECTION_ATTEMPT_STARTED);
    // Both ends must know the connection: the accepting side learns of it a round trip after the
    // connecting one, and until then it has no peer to send to.
    ASSERT_TRUE(pumpUntil(here, there, [&] {
      return !there.first(RakNet::ID_CONNECTION_REQUEST_ACCEPTED).empty() &&
             !here.first(RakNet::ID_NEW_INCOMING_CONNECTION).empty();
    }));
    net.m_pRakPeer = here.peer;
  }
  void TearDown() override {
    net.m_pRakPeer = nullptr;
    net.m_iServerGUID = 0;
  }
  MessageCapture capture;
  Peer here, there;
  VRakNetManager& net = VRakNetManager::GlobalManager();
};
} // namespace

TEST_F(CommandSendersTest, ServerCommandsGoToTheJoinedClient) {
  VantelPacketListenerServer server;
  // Before a client joined nothing is sent.
  server.sendCommand(ServerCommand::SkipCutscene, HIGH_PRIORITY);
  server.clientGUID = there.guid();
  server.sendCommand(ServerCommand::SkipCutscene, HIGH_PRIORITY);
  server.sendPlayerDeInit(PlayerNumber::Player2);
  server.sendCommand(ServerCommand::QuitIntro, HIGH_PRIORITY);
  pumpUntil(here, there, [&] { return there.count(201) >= 3; });
  std::vector<std::vector<unsigned char>> commands;
  for (const auto& packet : there.log) {
    if (!packet.empty() && packet[0] == 201)
      commands.push_back(packet);
  }
  // Reliable ordered on one channel: in sending order, only the three sent
  // after the join.
  const std::vector<std::vector<unsigned char>> expected = {
      {201, 0, 0, 0, 16}, {201, 0, 0, 0, 24, 0, 0, 0, 1}, {201, 0, 0, 0, 19}};
  EXPECT_EQ(commands, expected);
}

TEST_F(CommandSendersTest, ClientCommandsGoToTheServer) {
  VantelPacketListenerClient client;
  client.sendCommand(ClientCommand::QuitIntro); // no server known yet
  net.m_iServerGUID = there.guid();
  client.sendCommand(ClientCommand::SkipCutscene);
  client.sendCommand(ClientCommand::QuitIntro);
  pumpUntil(here, there, [&] { return there.count(202) >= 2; });
  std::vector<std::vector<unsigned char>> commands;
  for (const auto& packet : there.log) {
    if (!packet.empty() && packet[0] == 202)
      commands.push_back(packet);
  }
  const std::vector<std::vector<unsigned char>> expected = {{202, 0, 0, 0, 10}, {202, 0, 0, 0, 11}};
  EXPECT_EQ(commands, expected);
}

TEST_F(CommandSendersTest, NothingWithoutAPeer) {
  net.m_pRakPeer = nullptr;
  VantelPacketListenerServer server;
  server.clientGUID = there.guid();
  server.sendPlayerDeInit(PlayerNumber::Player1);
  net.m_iServerGUID = there.guid();
  VantelPacketListenerClient client;
  client.sendCommand(ClientCommand::SkipCutscene);
  EXPECT_TRUE(capture.warnings.empty());
}
