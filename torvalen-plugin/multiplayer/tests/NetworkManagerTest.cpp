// The network manager on its own machine: starting the peer in the LAN
// range, hosting with a password the transport checks, joining and its
// failures, the client's wait for the server's time and the watchdog.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "NetworkTestSupport.h"
#include "engine/time/VDefaultTimer.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "multiplayer/VantelDirectoryServerSession.h"
#include "multiplayer/VantelSessionInfoDataObject.h"
#include "net/BitStream.h"
#include "net/testing/LossyLink.h"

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
    realTime.installAsRealTime();
    frame(0.0f, 0.0f); // the manager's first frame starts its count of real time
  }
  void TearDown() override {
    VManualClock::uninstallRealTime();
    Vantel::MenuTimer = nullptr;
    SessionFixture::TearDown();
    RakNet::RakPeerInterface::DestroyInstance(peer);
  }
  // Main game ticks of the manager for `dt` seconds, of the menu clock and
  // of real time alike (as in a windowed game), in frames of at most a
  // quarter second.
  void tick(float dt) {
    do {
      const float step = std::min(dt, NetworkWaitStep::MAX_STEP_SECONDS);
      frame(step, step);
      dt -= step;
    } while (dt > 0.0f);
  }
  // One main game tick: `menuDt` seconds of the menu clock while `realDt`
  // seconds of real time pass.
  void frame(float menuDt, float realDt) {
    realTime.advance(realDt);
    Vantel::MenuTimer->SetTimeDifference(menuDt);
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
  VManualClock realTime;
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
  for (const Attempt& a :
       {Attempt{"WRONG", RakNet::ID_INVALID_PASSWORD}, Attempt{"", RakNet::ID_INVALID_PASSWORD},
        Attempt{"SECRET", RakNet::ID_CONNECTION_REQUEST_ACCEPTED}}) {
    SCOPED_TRACE(a.typed);
    remote.log.clear();
    ASSERT_EQ(remote.peer->Connect("127.0.0.1", network->getPort(), a.typed,
                                   static_cast<int>(std::strlen(a.typed))),
              RakNet::CONNECTION_ATTEMPT_STARTED);
    // The host's own packets go to its listener; here they just wait.
    ASSERT_TRUE(pumpUntil(remote, remote, [&] {
      return remote.has(RakNet::ID_INVALID_PASSWORD) || remote.has(RakNet::ID_CONNECTION_REQUEST_ACCEPTED);
    }));
    EXPECT_TRUE(remote.has(a.answer));
  }
}

// The joiner of a session that ended never closed its connection (its
// goodbye was lost, or its machine went): the next session the host makes
// still lets a joiner in, instead of refusing every one as full until the
// old connection times out.
TEST_F(NetworkManagerTest, ANewSessionIsOpenToAJoinerWhileTheLastSessionsJoinerIsStillConnected) {
  ASSERT_TRUE(network->init());
  network->sessionName = "First";
  ASSERT_TRUE(network->createSession());
  ASSERT_EQ(remote.peer->Connect("127.0.0.1", network->getPort(), nullptr, 0), RakNet::CONNECTION_ATTEMPT_STARTED);
  // The host knows the joiner too (its acceptance reaches the joiner before
  // the joiner's answer completes the connection on the host).
  ASSERT_TRUE(pumpUntil(remote, remote, [&] {
    return remote.has(RakNet::ID_CONNECTION_REQUEST_ACCEPTED) && peer->NumberOfConnections() == 1;
  }));
  network->deInit(true, true);

  ASSERT_TRUE(network->init());
  network->sessionName = "Second";
  ASSERT_TRUE(network->createSession());
  LoopbackPeer next;
  ASSERT_TRUE(next.started);
  ASSERT_EQ(next.peer->Connect("127.0.0.1", network->getPort(), nullptr, 0), RakNet::CONNECTION_ATTEMPT_STARTED);
  ASSERT_TRUE(pumpUntil(next, next, [&] {
    return next.has(RakNet::ID_CONNECTION_REQUEST_ACCEPTED) || next.has(RakNet::ID_NO_FREE_INCOMING_CONNECTIONS);
  }));
  EXPECT_TRUE(next.has(RakNet::ID_CONNECTION_REQUEST_ACCEPTED));
  EXPECT_FALSE(next.has(RakNet::ID_NO_FREE_INCOMING_CONNECTIONS));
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


// The watchdog's limits: a ping of 500 ms and 20 messages waiting for their
// acknowledgement are still healthy, one more of either is not; an unknown
// ping is not either. A bad frame counts down, a healthy one starts over.
TEST_F(NetworkManagerTest, TheWatchdogsLimitsLieAt500MillisecondsAnd20Messages) {
  RecordingPeer measured;
  VRakNetManager::GlobalManager().m_pRakPeer = &measured;
  VRakNetManager::GlobalManager().SetNetType(VNT_Server);
  struct Case {
    const char* name;
    int ping;
    unsigned resend;
    bool statistics;
    bool healthy;
  };
  const Case cases[] = {
      {"500 ms, 20 messages", 500, 20, true, true},    {"501 ms", 501, 20, true, false},
      {"21 messages", 500, 21, true, false},           {"ping unknown", -1, 0, true, false},
      {"no statistics", 120, 0, false, true},          {"a fine connection", 30, 2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    states.resetStates({S::InGame});
    measured.ping = c.ping;
    measured.resend = c.resend;
    measured.statistics = c.statistics;
    network->checkConnection(1.0f);
    EXPECT_EQ(network->getWatchdogCountdown(),
              c.healthy ? VantelNetworkManager::WATCHDOG_SECONDS : VantelNetworkManager::WATCHDOG_SECONDS - 1.0f);
    // A healthy frame resets the countdown for the next case.
    measured.ping = 10;
    measured.resend = 0;
    measured.statistics = true;
    network->checkConnection(1.0f);
    EXPECT_EQ(network->getWatchdogCountdown(), VantelNetworkManager::WATCHDOG_SECONDS);
  }
  // Five seconds of bad frames end the session, as lost, with the reason.
  measured.ping = 501;
  for (int i = 0; i < 5; ++i)
    network->checkConnection(1.0f);
  EXPECT_EQ(VRakNetManager::GlobalManager().GetNetType(), VNT_None);
  EXPECT_TRUE(isSet(S::ConnectionLost));
  EXPECT_TRUE(capture.saw("The network session ends: the connection stayed too poor"));
  VRakNetManager::GlobalManager().m_pRakPeer = peer;
}

// The client's wait for the server's time counts every server time that
// arrives, also the ones the frame's packet pass takes before the wait's
// own look at the queue.
TEST_F(NetworkManagerTest, TheClientsWaitCountsServerTimesTheFrameTook) {
  connectPeers();
  VRakNetManager& manager = VRakNetManager::GlobalManager();
  manager.SetNetType(VNT_Client);
  players.setGameMode(GameMode::Storymode);
  players.setCurrentLevelID(2);
  states.resetStates({S::SessionRunningScreen});
  network->startGame();
  ASSERT_TRUE(network->isWaitingForServerTime());
  // Two server times, both handled by the frame's packet pass.
  for (std::int64_t t : {100000, 101000}) {
    RakNet::BitStream time;
    time.Write(static_cast<unsigned char>(RakNet::ID_TIMESTAMP));
    time.Write(static_cast<std::uint64_t>(here.peer->now()));
    time.Write(static_cast<unsigned char>(135));
    time.Write(t);
    manager.dispatchPacket(time.GetData(), time.GetNumberOfBytesUsed(), there.guid());
  }
  tick(0.1f);
  EXPECT_FALSE(network->isWaitingForServerTime());
  EXPECT_TRUE(isSet(S::InGame));
  EXPECT_FALSE(isSet(S::ConnectionLost));
}

// A joiner whose connection was accepted hears the host's answer to its
// join within a bounded time, or the session ends as lost with the reason.
TEST_F(NetworkManagerTest, AJoinWithoutTheHostsAnswerEndsAsLost) {
  connectPeers();
  for (bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "answered" : "no answer");
    states.resetStates({S::JoinGameScreen, S::Connecting});
    capture.warnings.clear();
    network->OnConnectionAccepted(there.guid());
    ASSERT_TRUE(network->isWaitingForJoinAnswer());
    for (int i = 0; i < 19; ++i)
      tick(1.0f);
    EXPECT_FALSE(isSet(S::ConnectionLost));
    if (answered)
      states.setState(S::NetworkSessionPlayerJoined);
    tick(1.0f);
    EXPECT_FALSE(network->isWaitingForJoinAnswer());
    EXPECT_EQ(isSet(S::ConnectionLost), !answered);
    EXPECT_EQ(capture.saw("the host did not answer the join"), !answered);
    EXPECT_EQ(VRakNetManager::GlobalManager().GetNetType(), answered ? VNT_Client : VNT_None);
    network->deInit(false);
  }
}

// The waits on the other machine count real time, not the frame clock: a
// headless game whose frames run far ahead of real time does not give up on
// a machine that is slow to answer (a loaded machine), and one long frame of
// its own (a stall) counts a quarter second at most. Real time alone ends
// each wait at its limit.
TEST_F(NetworkManagerTest, TheWaitsOnTheOtherMachineCountRealTimeNotFrameTime) {
  connectPeers();
  RecordingPeer measured;
  measured.ping = 501;
  struct Case {
    const char* name;
    float limit;
    std::function<void()> begin;
  };
  const Case cases[] = {
      {"the host's answer to the join", VantelNetworkManager::JOIN_WAIT_SECONDS,
       [&] {
         states.resetStates({S::JoinGameScreen, S::Connecting});
         network->OnConnectionAccepted(there.guid());
       }},
      {"the host's clock", VantelNetworkManager::SERVER_TIME_WAIT_SECONDS,
       [&] {
         VRakNetManager::GlobalManager().SetNetType(VNT_Client);
         players.setGameMode(GameMode::Storymode);
         players.setCurrentLevelID(2);
         states.resetStates({S::SessionRunningScreen});
         network->startGame();
         ASSERT_TRUE(network->isWaitingForServerTime());
       }},
      {"the watchdog", VantelNetworkManager::WATCHDOG_SECONDS,
       [&] {
         VRakNetManager::GlobalManager().m_pRakPeer = &measured;
         VRakNetManager::GlobalManager().SetNetType(VNT_Server);
         states.resetStates({S::InGame});
         tick(0.0f); // a poor frame: the countdown starts
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.begin();
    for (int i = 0; i < 600; ++i)
      frame(1.0f, 0.0f);
    EXPECT_FALSE(isSet(S::ConnectionLost)) << "ten minutes of frame time, no real time";
    frame(0.0f, 60.0f);
    tick(c.limit - 2 * NetworkWaitStep::MAX_STEP_SECONDS);
    EXPECT_FALSE(isSet(S::ConnectionLost)) << "a stalled frame counted a minute";
    tick(NetworkWaitStep::MAX_STEP_SECONDS);
    EXPECT_TRUE(isSet(S::ConnectionLost));
    EXPECT_EQ(VRakNetManager::GlobalManager().GetNetType(), VNT_None);
    VRakNetManager::GlobalManager().m_pRakPeer = here.peer;
    network->deInit(false);
  }
}

namespace {
// Records the sessions the manager reports.
struct SessionList : IVisCallbackHandler_cl {
  explicit SessionList(VisCallback_cl& event) : event(event) { event.RegisterCallback(this); }
  ~SessionList() override { event.DeregisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    auto* info = static_cast<VantelSessionInfoDataObject*>(data);
    names.push_back(info->sessionName);
    hosts.push_back(info->hostGUID.g);
    passwords.push_back(info->passwordSet);
    levels.push_back(info->levelId);
  }
  void clear() {
    names.clear();
    hosts.clear();
    passwords.clear();
    levels.clear();
  }
  VisCallback_cl& event;
  std::vector<std::string> names;
  std::vector<std::uint64_t> hosts;
  std::vector<bool> passwords;
  std::vector<int> levels;
};
} // namespace

TEST_F(NetworkManagerTest, LanDiscoveryListsOtherHostsOfTheSameGameMode) {
  ASSERT_TRUE(network->init());
  players.setGameMode(GameMode::Storymode);
  players.setCurrentLevelID(2);
  network->sessionName = "Bar|Room";
  network->sessionPassword = "pw";
  ASSERT_TRUE(network->createSession());

  // A second machine searches with its own peer; its answers reach this
  // manager's session list.
  remote.peer->setBroadcastAddress("127.0.0.1");
  VantelLANSession search;
  search.setup(network.get(), remote.peer, VantelNetworkManager::GAME_IDENTIFIER);
  search.basePort = processBasePort();
  SessionList list(network->sessionFound);
  auto searchOnce = [&] {
    remote.log.clear();
    search.searchSessions();
    pumpUntil(remote, remote, [&] { return remote.has(RakNet::ID_UNCONNECTED_PONG); });
    for (int i = 0; i < 50; ++i) {
      remote.pump();
      RakSleep(1);
    }
    RakNet::Packet packet;
    for (auto& bytes : remote.log) {
      packet.data = bytes.data();
      packet.length = static_cast<unsigned>(bytes.size());
      packet.guid = network->getLANSession().peer->GetMyGUID();
      packet.systemAddress = peer->GetMyBoundAddress();
      search.handlePong(&packet);
    }
  };
  searchOnce();
  ASSERT_EQ(list.names.size(), 1u);
  EXPECT_EQ(list.names[0], "BarIRoom");
  EXPECT_EQ(list.hosts[0], peer->GetMyGUID().g);
  EXPECT_TRUE(list.passwords[0]);
  EXPECT_EQ(list.levels[0], 2);

  // A machine never lists its own session.
  list.clear();
  VantelLANSession own;
  own.setup(network.get(), peer, VantelNetworkManager::GAME_IDENTIFIER);
  RakNet::Packet self;
  std::vector<unsigned char> pong = {RakNet::ID_UNCONNECTED_PONG, 0, 0, 0, 0};
  const std::string answer = "Torvalen_MultiplayerMine|110211|";
  pong.insert(pong.end(), answer.begin(), answer.end());
  self.data = pong.data();
  self.length = static_cast<unsigned>(pong.size());
  self.guid = peer->GetMyGUID();
  own.handlePong(&self);
  EXPECT_TRUE(list.names.empty());

  // Another game mode, a foreign game and a host that stopped advertising
  // are not listed.
  struct Case {
    const char* name;
    std::string answer;
  };
  for (const Case& c : {Case{"freeplay host", "Torvalen_MultiplayerFree|110202|"},
                        Case{"foreign game", "Other_Game_Multiplay|110211|"}, Case{"silent host", ""},
                        Case{"identifier only", "Torvalen_Multiplayer"}}) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes = {RakNet::ID_UNCONNECTED_PONG, 0, 0, 0, 0};
    bytes.insert(bytes.end(), c.answer.begin(), c.answer.end());
    RakNet::Packet packet;
    packet.data = bytes.data();
    packet.length = static_cast<unsigned>(bytes.size());
    packet.guid = RakNet::RakNetGUID(99);
    search.handlePong(&packet);
    EXPECT_TRUE(list.names.empty());
  }

  // Only 63 bytes of an answer count: a long name cuts the settings off.
  const std::string longName(60, 'n');
  std::vector<unsigned char> bytes = {RakNet::ID_UNCONNECTED_PONG, 0, 0, 0, 0};
  const std::string longAnswer = "Torvalen_Multiplayer" + longName + "|110211|";
  bytes.insert(bytes.end(), longAnswer.begin(), longAnswer.end());
  RakNet::Packet packet;
  packet.data = bytes.data();
  packet.length = static_cast<unsigned>(bytes.size());
  packet.guid = RakNet::RakNetGUID(98);
  players.setGameMode(static_cast<GameMode::Enum>(0));
  search.handlePong(&packet);
  ASSERT_EQ(list.names.size(), 1u);
  EXPECT_EQ(list.names[0], longName);
  EXPECT_FALSE(list.passwords[0]);

  // A host whose client joined answers with nothing.
  network->stopAdvertising();
  list.clear();
  players.setGameMode(GameMode::Storymode);
  searchOnce();
  EXPECT_TRUE(list.names.empty());
}

// The answers to a search and to a join reach the search also when the
// frame's packet pass (after the main game tick) is the first to take them
// from the queue, as happens whenever they arrive between the two: there
// they were dropped, and the joiner's list stayed empty or its refused join
// hung on "connecting" until the overlay gave up.
TEST_F(NetworkManagerTest, TheAnswersToASearchAndAJoinReachItThroughTheFramesPacketPass) {
  VRakNetManager& manager = VRakNetManager::GlobalManager();
  const auto packetPassUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 20000 && !done(); ++i) {
      manager.ProcessPackages();
      remote.pump();
      RakSleep(1);
    }
    return done();
  };
  players.setGameMode(GameMode::Storymode);

  // A host on the last port of the searched range answers the search.
  RakNet::RakPeerInterface* host = RakNet::RakPeerInterface::GetInstance();
  RakNet::SocketDescriptor socket(static_cast<unsigned short>(processBasePort() + VantelLANSession::PORT_COUNT - 1),
                                  "127.0.0.1");
  ASSERT_EQ(host->Startup(2, &socket, 1), RakNet::RAKNET_STARTED);
  const std::string answer = std::string(VantelNetworkManager::GAME_IDENTIFIER) +
                             formatSessionAdvertisement("Far", 1, 1, 2, false, GameMode::Storymode, "");
  host->SetOfflinePingResponse(answer.data(), static_cast<unsigned>(answer.size()));
  network->setLANLoopback(true);
  ASSERT_TRUE(network->init());
  SessionList list(network->sessionFound);
  network->refreshSessionList();
  EXPECT_TRUE(packetPassUntil([&] { return !list.names.empty(); })) << "the session's answer";
  EXPECT_EQ(list.names, std::vector<std::string>{"Far"});
  RakNet::RakPeerInterface::DestroyInstance(host);

  // The other machine refuses the join's password.
  remote.peer->SetIncomingPassword("SECRET", 6);
  states.resetStates({S::JoinGameScreen});
  network->enteredPassword = "secrex";
  network->connectToGameServer(remote.peer->GetMyBoundAddress(), remote.peer->GetMyGUID());
  ASSERT_EQ(network->getConnectPhase(), 2);
  EXPECT_TRUE(packetPassUntil([&] { return network->getConnectPhase() == 0; })) << "the refusal";
  EXPECT_TRUE(isSet(S::IncorrectPassword));
  EXPECT_FALSE(isSet(S::Connecting));
}

namespace {
// A session of this machine as host with a joiner that reaches it through a
// link, which then goes dead both ways (the joiner froze).
struct FrozenJoiner {
  explicit FrozenJoiner(unsigned short hostPort) : link(hostPort, {}, {}) {}
  void connect(RakNet::RakPeerInterface& host) {
    ASSERT_TRUE(link.ok());
    ASSERT_EQ(joiner.peer->Connect("127.0.0.1", link.port(), nullptr, 0), RakNet::CONNECTION_ATTEMPT_STARTED);
    ASSERT_TRUE(pumpUntil(joiner, joiner, [&] {
      return joiner.has(RakNet::ID_CONNECTION_REQUEST_ACCEPTED) && host.NumberOfConnections() == 1;
    }));
    const RakNet::testing::Impairment cut{.drop = 1.0};
    link.setImpairment(cut, cut);
  }
  // The joiner answers again, and closes its connection once it hears that
  // the host ended the session.
  void thaw() { link.setImpairment({}, {}); }
  void closeOnShutdown(std::uint64_t hostGuid) {
    joiner.pump();
    if (!closed && joiner.has(201)) {
      joiner.peer->CloseConnection(RakNet::AddressOrGUID(RakNet::RakNetGUID(hostGuid)), true);
      closed = true;
    }
  }
  RakNet::testing::LossyLink link;
  LoopbackPeer joiner;
  bool closed = false;
};
} // namespace

// The main menu ends the session and stops the peer (the title screen's
// endSessionAndPeer) without holding the game while the other machine does
// not answer: the frames go on, and the peer carries the goodbye until the
// other machine has closed its connection or the goodbye's wait ran out.
// Only the program's end spends the rest of the wait at once.
TEST_F(NetworkManagerTest, LeavingForTheMainMenuStopsThePeerOnceTheGoodbyeIsDoneWithoutHoldingTheGame) {
  enum class End { Answers, NeverAnswers, ProgramEnds };
  struct Case {
    const char* name;
    End end;
  };
  for (const Case& c :
       {Case{"the joiner answers again", End::Answers}, Case{"the joiner never answers", End::NeverAnswers},
        Case{"the program ends meanwhile", End::ProgramEnds}}) {
    SCOPED_TRACE(c.name);
    capture.warnings.clear();
    ASSERT_TRUE(network->init());
    ASSERT_TRUE(network->createSession());
    FrozenJoiner frozen(network->getPort());
    ASSERT_NO_FATAL_FAILURE(frozen.connect(*peer));

    network->deInit(true, true);
    network->shutdownRakPeer();
    EXPECT_TRUE(peer->IsActive()) << "the peer stopped before the other machine had the goodbye";
    ASSERT_TRUE(peer->waitOutgoing(peer->markOutgoing(), 60000)) << "the goodbye went out";
    EXPECT_TRUE(network->isSendingGoodbye());
    tick(VantelNetworkManager::GOODBYE_WAIT_SECONDS - 2 * NetworkWaitStep::MAX_STEP_SECONDS);
    EXPECT_TRUE(peer->IsActive());
    EXPECT_TRUE(network->isSendingGoodbye());

    switch (c.end) {
    case End::Answers:
      frozen.thaw();
      ASSERT_TRUE(tickUntil([&] {
        frozen.closeOnShutdown(peer->GetMyGUID().g);
        return !network->isSendingGoodbye();
      }));
      EXPECT_TRUE(frozen.closed);
      EXPECT_FALSE(capture.saw("did not close its connection"));
      break;
    case End::NeverAnswers:
      tick(2 * NetworkWaitStep::MAX_STEP_SECONDS);
      EXPECT_TRUE(capture.saw("did not close its connection"));
      break;
    case End::ProgramEnds:
      network->shutdownRakPeerForExit();
      break;
    }
    EXPECT_FALSE(network->isSendingGoodbye());
    EXPECT_FALSE(peer->IsActive());
  }
}

// The player hosts or joins again at once after leaving for the main menu,
// while the last session's goodbye is still on its way (its joiner silent):
// the new session keeps the peer and its port, and the peer does not stop
// under it when the goodbye ends.
TEST_F(NetworkManagerTest, ANewSessionWhileTheLastGoodbyeIsOnItsWayKeepsThePeer) {
  for (const bool host : {true, false}) {
    SCOPED_TRACE(host ? "hosting again" : "joining again");
    ASSERT_TRUE(network->init());
    ASSERT_TRUE(network->createSession());
    FrozenJoiner frozen(network->getPort());
    ASSERT_NO_FATAL_FAILURE(frozen.connect(*peer));
    network->deInit(true, true);
    network->shutdownRakPeer();
    ASSERT_TRUE(network->isSendingGoodbye());
    ASSERT_TRUE(peer->waitOutgoing(peer->markOutgoing(), 60000)) << "the goodbye went out";

    const unsigned short port = network->getPort();
    states.resetStates({S::JoinGameScreen});
    ASSERT_TRUE(network->init());
    EXPECT_EQ(network->getPort(), port);
    if (host) {
      ASSERT_TRUE(network->createSession());
    } else {
      network->enteredPassword = "";
      network->connectToGameServer(remote.peer->GetMyBoundAddress(), remote.peer->GetMyGUID());
      ASSERT_TRUE(tickUntil([&] { return network->getConnectPhase() == 0; }));
      ASSERT_EQ(VRakNetManager::GlobalManager().GetNetType(), VNT_Client);
    }
    // The goodbye ends (its wait runs out, or the old joiner's place was
    // taken back by the new session): the peer stays.
    tick(VantelNetworkManager::GOODBYE_WAIT_SECONDS);
    EXPECT_FALSE(network->isSendingGoodbye());
    ASSERT_TRUE(peer->IsActive());
    if (host) {
      LoopbackPeer next;
      ASSERT_TRUE(next.started);
      ASSERT_EQ(next.peer->Connect("127.0.0.1", port, nullptr, 0), RakNet::CONNECTION_ATTEMPT_STARTED);
      EXPECT_TRUE(pumpUntil(next, next, [&] { return next.has(RakNet::ID_CONNECTION_REQUEST_ACCEPTED); }));
    } else {
      remote.log.clear();
      network->setReadyToStartGame(true);
      EXPECT_TRUE(pumpUntil(remote, remote, [&] { return remote.has(202); }))
          << "the joined host hears nothing";
    }
    network->deInit(true, true);
    network->shutdownRakPeer();
    tick(VantelNetworkManager::GOODBYE_WAIT_SECONDS);
    EXPECT_FALSE(peer->IsActive());
  }
}

// A joiner that left its host's lobby before the game started (Back) finds
// the host again without a Refresh: the host advertises its session again
// only once the leave has reached it, which may be after the search that
// the join list starts on returning has had its answers. That search looks
// again until the host shows, or gives up after a while; other searches
// look once.
TEST_F(NetworkManagerTest, TheLanListShowsTheHostOfALeftLobbyWhenItAdvertisesAgain) {
  enum class Before { LobbyLeft, GameLeft, Nothing };
  struct Case {
    const char* name;
    Before before;
    bool hostReturns;
  };
  const std::uint64_t hostGuid = 4242;
  players.setGameMode(GameMode::Storymode);
  network->setLANLoopback(true);
  for (const Case& c : {Case{"the lobby's host advertises again", Before::LobbyLeft, true},
                        Case{"the lobby's host does not come back", Before::LobbyLeft, false},
                        Case{"the game had started", Before::GameLeft, true},
                        Case{"no session was left", Before::Nothing, true}}) {
    SCOPED_TRACE(c.name);
    if (c.before != Before::Nothing) {
      // Joined the host's session, then left it.
      states.resetStates(c.before == Before::GameLeft ? VantelGlobalStates{S::NetworkMultiplayer}
                                                      : VantelGlobalStates{S::SessionRunningScreen});
      VRakNetManager::GlobalManager().SetNetType(VNT_Client);
      VRakNetManager::GlobalManager().m_iServerGUID = hostGuid;
      network->deInit(true, true);
      states.resetStates({S::JoinGameScreen});
    }
    ASSERT_TRUE(network->init());
    SessionList list(network->sessionFound);
    network->refreshSessionList();
    const bool waitsForTheHost = c.before == Before::LobbyLeft;
    EXPECT_EQ(network->getLANSession().isLookingAgain(), waitsForTheHost);
    // The host is back only after the search's pings went out.
    ASSERT_TRUE(peer->waitOutgoing(peer->markOutgoing(), 60000)) << "the search's pings";
    RakNet::RakPeerInterface* left = RakNet::RakPeerInterface::GetInstance();
    left->setGuid(RakNet::RakNetGUID(hostGuid));
    if (c.hostReturns) {
      RakNet::SocketDescriptor socket(
          static_cast<unsigned short>(processBasePort() + VantelLANSession::PORT_COUNT - 1), "127.0.0.1");
      ASSERT_EQ(left->Startup(2, &socket, 1), RakNet::RAKNET_STARTED);
      const std::string answer = std::string(VantelNetworkManager::GAME_IDENTIFIER) +
                                 formatSessionAdvertisement("Back", 1, 1, 2, false, GameMode::Storymode, "");
      left->SetOfflinePingResponse(answer.data(), static_cast<unsigned>(answer.size()));
    }
    if (waitsForTheHost && c.hostReturns) {
      tick(VantelDirectoryServerSession::SEARCH_LOOK_AGAIN_SECONDS);
      EXPECT_TRUE(tickUntil([&] { return !list.names.empty(); })) << "the search did not look again";
      EXPECT_EQ(list.names, std::vector<std::string>{"Back"});
    } else {
      tick(VantelDirectoryServerSession::SEARCH_FOLLOW_UP_SECONDS);
      EXPECT_TRUE(list.names.empty());
    }
    EXPECT_FALSE(network->getLANSession().isLookingAgain());
    RakNet::RakPeerInterface::DestroyInstance(left);
    network->deInit(false);
  }
}

// A search reports each host once, however often it answers (a search that
// looks again hears every host again); a new search reports it anew.
TEST_F(NetworkManagerTest, ASearchReportsEachHostOnce) {
  players.setGameMode(GameMode::Storymode);
  ASSERT_TRUE(network->init());
  SessionList list(network->sessionFound);
  std::vector<unsigned char> pong = {RakNet::ID_UNCONNECTED_PONG, 0, 0, 0, 0};
  const std::string answer = std::string(VantelNetworkManager::GAME_IDENTIFIER) +
                             formatSessionAdvertisement("Twice", 1, 1, 2, false, GameMode::Storymode, "");
  pong.insert(pong.end(), answer.begin(), answer.end());
  RakNet::Packet packet;
  packet.data = pong.data();
  packet.length = static_cast<unsigned>(pong.size());
  packet.guid = RakNet::RakNetGUID(77);
  for (int search = 1; search <= 2; ++search) {
    network->refreshSessionList();
    network->getLANSession().handlePong(&packet);
    network->getLANSession().handlePong(&packet);
    EXPECT_EQ(list.names.size(), static_cast<std::size_t>(search));
  }
}
