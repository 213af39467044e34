// The network manager on its own machine: starting the peer in the LAN
// range, hosting with a password the transport checks, joining and its
// failures, the client's wait for the server's time and the watchdog.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "NetworkTestSupport.h"
#include "engine/time/VDefaultTimer.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "multiplayer/VantelSessionInfoDataObject.h"

namespace {
using S = VantelStates;

// Holds a UDP port the way another program would.
struct PortHolder {
  explicit PortHolder(unsigned short port) {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    held = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~PortHolder() {
    if (fd >= 0)
      ::close(fd);
  }
  int fd = -1;
  bool held = false;
};

// A port range of this process, away from the game's own.
unsigned short processBasePort() {
  return static_cast<unsigned short>(20000 + (::getpid() % 900) * 40);
}

class NetworkManagerTest : public SessionFixture {
protected:
  void SetUp() override {
    SessionFixture::SetUp();
    peer = RakNet::RakPeerInterface::GetInstance();
    VRakNetManager::GlobalManager().m_pRakPeer = peer;
    network->setBasePort(processBasePort());
    Vantel::MenuTimer = new VDefaultTimer(true);
  }
  void TearDown() override {
    Vantel::MenuTimer = nullptr;
    SessionFixture::TearDown();
    RakNet::RakPeerInterface::DestroyInstance(peer);
  }
  // One main game tick of the manager with the given menu frame time.
  void tick(float dt) {
    Vantel::MenuTimer->SetTimeDifference(dt);
    IVisCallbackDataObject_cl data(&Vantel::VantelCallback3);
    network->OnHandleCallback(&data);
  }
  // Waits until the manager (searching) has taken a connection result.
  template <class F> bool tickUntil(F done) {
    for (int i = 0; i < 20000 && !done(); ++i) {
      tick(0.0f);
      remote.pump();
      RakSleep(1);
    }
    return done();
  }
  RakNet::RakPeerInterface* peer = nullptr;
  LoopbackPeer remote;
};

std::vector<unsigned char> bytes(const std::string& s) {
  return {s.begin(), s.end()};
}
} // namespace

TEST_F(NetworkManagerTest, ThePeerStartsOnTheFirstFreePortOfTheSearchedRange) {
  const unsigned short base = processBasePort();
  PortHolder busy(base);
  ASSERT_TRUE(busy.held);
  ASSERT_TRUE(network->init());
  EXPECT_TRUE(network->isSearching());
  EXPECT_GT(network->getPort(), base);
  EXPECT_LT(network->getPort(), base + VantelLANSession::PORT_COUNT);
  EXPECT_EQ(peer->GetMyBoundAddress().GetPort(), network->getPort());
}

TEST_F(NetworkManagerTest, AFullPortRangeIsReportedAndNothingStarts) {
  const unsigned short base = processBasePort();
  std::vector<std::unique_ptr<PortHolder>> holders;
  for (unsigned short i = 0; i < VantelLANSession::PORT_COUNT; ++i)
    holders.push_back(std::make_unique<PortHolder>(static_cast<unsigned short>(base + i)));
  EXPECT_FALSE(network->init());
  EXPECT_FALSE(network->isSearching());
  EXPECT_FALSE(peer->IsActive());
  EXPECT_TRUE(capture.saw("are all in use"));
}

TEST_F(NetworkManagerTest, TheHostChecksThePasswordAndAdvertisesOnlyThatOneIsNeeded) {
  ASSERT_TRUE(network->init());
  network->sessionName = "A|B";
  network->sessionPassword = "Secret";
  players.setGameMode(GameMode::Storymode);
  players.setCurrentLevelID(3);
  ASSERT_TRUE(network->createSession());
  EXPECT_EQ(VRakNetManager::GlobalManager().GetNetType(), VNT_Server);
  EXPECT_TRUE(isSet(S::NetworkLobbyRunningAsServer));

  // What a searching machine hears: the identifier, the name, the settings
  // and an empty password part.
  ASSERT_TRUE(remote.peer->Ping("127.0.0.1", network->getPort(), false));
  ASSERT_TRUE(pumpUntil(remote, remote, [&] { return remote.has(RakNet::ID_UNCONNECTED_PONG); }));
  std::vector<unsigned char> pong;
  for (const auto& p : remote.log)
    if (p[0] == RakNet::ID_UNCONNECTED_PONG)
      pong.assign(p.begin() + 5, p.end());
  EXPECT_EQ(pong, bytes("Torvalen_MultiplayerAIB|010311|"));

  struct Attempt {
    const char* typed;
    unsigned char answer;
  };
  for (const Attempt& a : {Attempt{"WRONG", RakNet::ID_INVALID_PASSWORD}, Attempt{"", RakNet::ID_INVALID_PASSWORD},
                           Attempt{"SECRET", RakNet::ID_CONNECTION_REQUEST_ACCEPTED}}) {
    SCOPED_TRACE(a.typed);
    remote.log.clear();
    ASSERT_EQ(remote.peer->Connect("127.0.0.1", network->getPort(), a.typed, static_cast<int>(std::strlen(a.typed))),
              RakNet::CONNECTION_ATTEMPT_STARTED);
    // The host's own packets go to its listener; here they just wait.
    ASSERT_TRUE(pumpUntil(remote, remote, [&] {
      return remote.has(RakNet::ID_INVALID_PASSWORD) || remote.has(RakNet::ID_CONNECTION_REQUEST_ACCEPTED);
    }));
    EXPECT_TRUE(remote.has(a.answer));
  }
}

TEST_F(NetworkManagerTest, AJoinerWithAWrongPasswordHearsWrongPasswordNotLostConnection) {
  // The other machine hosts with a password.
  remote.peer->SetIncomingPassword("SECRET", 6);
  ASSERT_TRUE(network->init());
  struct Case {
    const char* typed;
    S::Enum expected;
  };
  for (const Case& c : {Case{"secrex", S::IncorrectPassword}, Case{"secret", S::SessionRunningScreen}}) {
    SCOPED_TRACE(c.typed);
    states.resetStates({S::JoinGameScreen});
    network->enteredPassword = c.typed;
    network->connectToGameServer(remote.peer->GetMyBoundAddress(), remote.peer->GetMyGUID());
    EXPECT_TRUE(isSet(S::Connecting));
    EXPECT_EQ(network->getConnectPhase(), 2);
    ASSERT_TRUE(tickUntil([&] { return network->getConnectPhase() == 0; }));
    EXPECT_TRUE(isSet(c.expected));
    EXPECT_FALSE(isSet(S::Connecting));
    EXPECT_FALSE(isSet(S::ConnectionLost));
  }
  // The accepted join: client role, the host's GUID kept, Join sent.
  EXPECT_EQ(VRakNetManager::GlobalManager().GetNetType(), VNT_Client);
  EXPECT_EQ(VRakNetManager::GlobalManager().m_iServerGUID, remote.guid());
  EXPECT_TRUE(pumpUntil(remote, remote, [&] { return remote.has(202); }));
}

TEST_F(NetworkManagerTest, AnAttemptThatCannotStartClearsConnectingAndSaysWhy) {
  ASSERT_TRUE(network->init());
  network->enteredPassword = "";
  network->connectToGameServer(remote.peer->GetMyBoundAddress(), remote.peer->GetMyGUID());
  ASSERT_EQ(network->getConnectPhase(), 2);
  // A second attempt to the same machine while the first runs cannot start.
  network->connectToGameServer(remote.peer->GetMyBoundAddress(), remote.peer->GetMyGUID());
  EXPECT_FALSE(isSet(S::Connecting));
  EXPECT_TRUE(isSet(S::ConnectionLost));
  EXPECT_TRUE(capture.saw("Already trying to connect"));
}

TEST_F(NetworkManagerTest, TheClientWaitsForTheServerTimeAcrossFramesAndGivesUp) {
  connectPeers();
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  players.setGameMode(GameMode::Storymode);
  players.setCurrentLevelID(2);
  states.resetStates({S::SessionRunningScreen});
  network->startGame(); // returns at once
  EXPECT_TRUE(network->isWaitingForServerTime());
  for (int i = 0; i < 9; ++i)
    tick(1.0f);
  EXPECT_TRUE(network->isWaitingForServerTime());
  EXPECT_FALSE(isSet(S::ConnectionLost));
  tick(1.0f);
  EXPECT_FALSE(network->isWaitingForServerTime());
  EXPECT_TRUE(isSet(S::ConnectionLost));
  EXPECT_EQ(VRakNetManager::GlobalManager().GetNetType(), VNT_None);
  EXPECT_FALSE(isSet(S::InGame));
}

TEST_F(NetworkManagerTest, TheWatchdogEndsABadSessionAfterFiveSeconds) {
  ASSERT_TRUE(network->init());
  VRakNetManager::GlobalManager().SetNetType(VNT_Server);
  struct Case {
    VantelGlobalStates states;
    bool watched;
  };
  // No connection: no ping, a bad connection.
  for (const Case& c : {Case{{S::InGame, S::Loading}, false}, Case{{S::InGame, S::WaitingForPlayer}, false},
                        Case{{S::Map}, false}, Case{{S::InGame}, true}}) {
    states.resetStates(c.states);
    network->checkConnection(2.0f);
    EXPECT_EQ(network->getWatchdogCountdown() < VantelNetworkManager::WATCHDOG_SECONDS, c.watched);
  }
  network->checkConnection(2.0f);
  EXPECT_EQ(VRakNetManager::GlobalManager().GetNetType(), VNT_Server);
  network->checkConnection(1.0f);
  EXPECT_EQ(VRakNetManager::GlobalManager().GetNetType(), VNT_None);
  EXPECT_TRUE(isSet(S::ConnectionLost));
}
