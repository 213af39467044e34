// The network manager's online sessions on one machine, with the online
// services on a hub of the test's own: the lobby list as session rows, the
// join of the chosen lobby, invitations, and what ending a session clears.
// The tests of a session in play have a second machine: this test program
// started again as the joining player (OnlineSession.Joiner, which skips
// unless it is started so).
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "NetworkTestSupport.h"
#include "SecondMachine.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/time/VDefaultTimer.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "multiplayer/P2PHandshake.h"
#include "multiplayer/VantelDirectoryServerSession.h"
#include "multiplayer/VantelSessionInfoDataObject.h"
#include "net/SocketLayer.h"
#include "online/SteamApi.h"
#include "online/internal/HubDatabase.h"
#include "online/internal/OnlineService.h"
#include "online/internal/P2PAddress.h"
#include "online/internal/P2PDatagram.h"
#include "online/internal/P2PTransport.h"
#include "os/LogThrottle.h"
#include "testing/SystemNamedSockets.h"

namespace {
using S = VantelStates;

// "<account>:<hub folder>" of the joining player, in the environment of the
// test program started again as that player.
constexpr const char* kJoinerVariable = "TORVALEN_ONLINE_SESSION_JOINER";
constexpr std::uint64_t kJoinerAccount = 2;

// Starts this test program as the joining player, online on `hub`; its pid.
pid_t startJoiningPlayer(const std::string& hub) {
  return startSecondMachine("OnlineSession.Joiner",
                            std::string(kJoinerVariable) + "=" + std::to_string(kJoinerAccount) + ":" + hub);
}

// The joining player's process, ended with the test that started it.
struct Reaper {
  pid_t pid;
  ~Reaper() {
    if (pid > 0)
      ::kill(pid, SIGKILL), exitStatusOf(pid);
  }
};

// Every found session, as the session list sees it.
struct Rows : IVisCallbackHandler_cl {
  struct Row {
    std::string name;
    CSteamID lobby;
    int levelId;
    bool passwordSet;
  };
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    auto* info = static_cast<VantelSessionInfoDataObject*>(data);
    rows.push_back({info->sessionName, info->lobby, info->levelId, info->passwordSet});
  }
  std::vector<Row> rows;
};

class OnlineSession : public SessionFixture {
protected:
  void SetUp() override {
    SessionFixture::SetUp();
    OnlineSettings::reset();
    OnlineSettings::setEnabled(true);
    if (const char* joiner = std::getenv(kJoinerVariable)) {
      // The joining player of a test's session, on that test's hub.
      const std::string text = joiner;
      OnlineSettings::setHubFolder(text.substr(text.find(':') + 1));
      OnlineSettings::setUser(std::stoull(text.substr(0, text.find(':'))), "Guest");
      network->playerName = "Guest";
    } else {
      OnlineSettings::setHubFolder(hub.str());
      OnlineSettings::setUser(1, "Tester");
    }
    ASSERT_TRUE(SteamAPI_Init());
    peer = RakNet::RakPeerInterface::GetInstance();
    VRakNetManager::GlobalManager().m_pRakPeer = peer;
    network->setBasePort(static_cast<unsigned short>(21000 + (::getpid() % 800) * 40));
    network->networkMode = NetworkMode::Internet;
    players.setGameMode(GameMode::Storymode);
    Vantel::MenuTimer = new VDefaultTimer(true);
    network->sessionFound.RegisterCallback(&rows);
  }
  void TearDown() override {
    network->sessionFound.DeregisterCallback(&rows);
    network->deInit(false);
    Vantel::MenuTimer = nullptr;
    SessionFixture::TearDown();
    RakNet::RakPeerInterface::DestroyInstance(peer);
    SteamAPI_Shutdown();
    OnlineSettings::reset();
  }

  // A lobby of this process carrying the data of another user's session;
  // only its first `keys` keys when given, as while its host writes them.
  CSteamID lobby(std::uint64_t hostAccount, const char* name, int level, bool passwordSet, int gameMode = 1,
                 std::size_t keys = SIZE_MAX) {
    created = CSteamID();
    SteamCallResult<OnlineSession, LobbyCreated_t> answer;
    answer.set(SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 2), this, &OnlineSession::onCreated);
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(created.IsValid());
    LobbySettings s;
    s.host = CSteamID::Individual(hostAccount);
    s.sessionName = name;
    s.serverName = "Host" + std::to_string(hostAccount);
    s.difficulty = 2;
    s.levelId = level;
    s.passwordSet = passwordSet;
    s.gameMode = gameMode;
    for (const auto& [key, value] : lobbyDataOf(s)) {
      if (keys-- == 0)
        break;
      SteamMatchmaking()->SetLobbyData(created, key.c_str(), value.c_str());
    }
    return created;
  }
  void onCreated(LobbyCreated_t* event, bool) { created = event->lobby; }

  // A statement on the hub's file, as another process of the hub runs one.
  void onHub(const std::string& sql) {
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open((hub.str() + "/hub.sqlite").c_str(), &file), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(file, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(file);
  }
  // The user takes (or gives up) a place in the own session's lobby, as the
  // online services keep it.
  void place(std::uint64_t account, bool taken) {
    const std::string lobby = std::to_string(network->currentLobby.GetAccountNumber()),
                      user = std::to_string(account);
    onHub(taken ? "INSERT INTO lobby_members(lobby, account, pid) VALUES(" + lobby + ", " + user + ", " +
                      std::to_string(::getpid()) + ")"
                : "DELETE FROM lobby_members WHERE lobby = " + lobby + " AND account = " + user);
  }
  // The user becomes a friend of this player's.
  void befriend(std::uint64_t account) {
    std::string error;
    const auto file = online::HubDatabase::open(hub.str() + "/hub.sqlite", error);
    ASSERT_TRUE(file) << error;
    EXPECT_TRUE(file->addFriendship(1, account));
  }
  // Hosts a session and lets its lobby come; the lobby.
  CSteamID host() {
    EXPECT_TRUE(network->init());
    network->sessionName = "Mine";
    EXPECT_TRUE(network->createSession());
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(network->currentLobby.IsValid());
    return network->currentLobby;
  }
  int memberLimit() { return SteamMatchmaking()->GetLobbyMemberLimit(network->currentLobby); }
  // The address of a peer-to-peer socket of the hub, as another process
  // sends to it or binds it.
  static socklen_t address(const std::string& name, sockaddr_un& sa) {
    std::memset(&sa, 0, sizeof sa);
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  }
  // A join request of the user reaches the host, which looks at it in its
  // next frame.
  void ask(CSteamID user) {
    network->getOnlineSession().onJoinRequest(user);
    network->getOnlineSession().runWaits(0.0f);
  }

  // Asks for the list and lets its answer come.
  void list() {
    rows.rows.clear();
    network->refreshSessionList();
    SteamAPI_RunCallbacks();
  }

  // Stops the fixture's two loopback peers: an installed override carries
  // the datagrams of every running peer of the process, and their network
  // threads would take the session's packets from it.
  void stopLoopbackPeers() {
    here.peer->Shutdown(0, 0, LOW_PRIORITY);
    there.peer->Shutdown(0, 0, LOW_PRIORITY);
  }
  // One frame of this machine as the game runs it: the main tick (states,
  // the network manager, the online session), the transport's packets and
  // the online services' callbacks.
  void frame() {
    const auto now = std::chrono::steady_clock::now();
    Vantel::MenuTimer->SetTimeDifference(std::chrono::duration<float>(now - m_lastFrame).count());
    m_lastFrame = now;
    Vantel::fireWithoutData(Vantel::VantelCallback3);
    VRakNetManager::GlobalManager().ProcessPackages();
    SteamAPI_RunCallbacks();
    RakSleep(1);
  }
  // Frames until `done`, at most `frames` of them (frames, not the clock:
  // the other machine's process runs fewer of its own on a loaded machine).
  template <class F> bool runUntil(F done, int frames = 60000) {
    for (int i = 0; i < frames && !done(); ++i)
      frame();
    return done();
  }
  // A socket of the hub as `user`, as another process of the hub sends
  // from (without waiting when the receiver's queue is full).
  int socketOf(CSteamID user) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    EXPECT_GE(fd, 0);
    sockaddr_un name;
    const socklen_t length = address(
        online::P2PAddress::name(online::OnlineService::current()->p2p().hubKey(), user.ConvertToUint64()),
        name);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&name), length), 0);
    return fd;
  }
  // One datagram from `fd` to this player; false when its queue is full.
  bool sendToSelf(int fd, const std::vector<unsigned char>& datagram) {
    sockaddr_un to;
    const socklen_t length =
        address(online::P2PAddress::name(online::OnlineService::current()->p2p().hubKey(),
                                         SteamUser()->GetSteamID().ConvertToUint64()),
                to);
    return ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), length) >= 0;
  }

  // A user's packet on channel 1, and the looks of the host until its
  // session is accepted (the packet is readable then, and read here).
  void acceptedSessionOf(int fd) {
    const std::vector<unsigned char> junk(96, 0x55);
    ASSERT_TRUE(sendToSelf(fd, online::P2PDatagram::encode(1, junk.data(), junk.size())));
    std::uint32_t size = 0;
    ASSERT_TRUE(runUntil([&] { return SteamNetworking()->IsP2PPacketAvailable(&size, 1); }));
    std::vector<unsigned char> packet(P2PHandshake::MaxPacketSize);
    CSteamID sender;
    ASSERT_TRUE(
        SteamNetworking()->ReadP2PPacket(packet.data(), P2PHandshake::MaxPacketSize, &size, &sender, 1));
  }
  // The joining player (started with startJoiningPlayer) gets in, the game
  // starts and both machines play: a pause and a resume go both ways.
  void playWithTheJoiner() {
    // The joiner may need a few attempts on a loaded machine (see Joiner).
    ASSERT_TRUE(runUntil([&] { return isSet(S::NetworkSessionClientReadyToStartGame); }, 300000));
    ASSERT_NO_FATAL_FAILURE(startAndPlay());
  }
  void startAndPlay() {
    network->getServerListener().sendLevelNumber();
    network->startGame();
    states.unSetState(S::Loading);
    Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
    ASSERT_TRUE(isSet(S::WaitingForPlayer));
    ASSERT_TRUE(runUntil([&] { return !isSet(S::WaitingForPlayer); }));
    ASSERT_NO_FATAL_FAILURE(pauseAndResume());
  }
  void pauseAndResume() {
    for (const bool pause : {true, false}) {
      network->sendPauseMessage(pause);
      ASSERT_TRUE(
          runUntil([&] { return isSet(S::NetworkSessionOtherPaused) == pause || isSet(S::ConnectionLost); }));
      ASSERT_FALSE(isSet(S::ConnectionLost));
    }
  }
  // Ends the session and waits for the joining player's process, which
  // ends as the session does: its exit code.
  int endSessionWith(pid_t joiner) {
    network->deInit(true, true);
    runUntil([&] { return !network->isSendingGoodbye(); });
    return exitStatusOf(joiner);
  }

  TempFolder hub;
  RakNet::RakPeerInterface* peer = nullptr;
  Rows rows;
  CSteamID created;
  std::chrono::steady_clock::time_point m_lastFrame = std::chrono::steady_clock::now();
};

TEST_F(OnlineSession, LobbiesOfTheLocalGameModeBecomeSessionRowsAndBadOnesAreSkipped) {
  const CSteamID open = lobby(2, "Open road", 2, false);
  const CSteamID locked = lobby(3, "Locked|gate", 3, true);
  lobby(4, "Free ride", 2, false, 2);
  const CSteamID offChain = lobby(5, "Nowhere", 5, false);
  SteamMatchmaking()->SetLobbyData(offChain, "levelID", "5");
  const CSteamID noHost = lobby(6, "Ghost", 2, false);
  SteamMatchmaking()->SetLobbyData(noHost, "serverID", "banana");
  ASSERT_TRUE(network->init());

  list();
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0].name, "Open road");
  EXPECT_EQ(rows.rows[0].lobby, open);
  EXPECT_FALSE(rows.rows[0].passwordSet);
  EXPECT_EQ(rows.rows[1].name, "LockedIgate");
  EXPECT_EQ(rows.rows[1].lobby, locked);
  EXPECT_EQ(rows.rows[1].levelId, 3);
  EXPECT_TRUE(rows.rows[1].passwordSet);
}

TEST_F(OnlineSession, AJoinerAsksTheHostOfTheLobbyItChoseNotOfTheLastListed) {
  const CSteamID first = lobby(2, "First", 2, false);
  lobby(3, "Last", 3, false);
  ASSERT_TRUE(network->init());
  list();
  ASSERT_EQ(rows.rows.size(), 2u);

  network->enteredPassword = "";
  network->connectToGameServer(RakNet::SystemAddress(), RakNet::RakNetGUID(), first);
  VantelDirectoryServerSession& online = network->getOnlineSession();
  EXPECT_TRUE(isSet(S::Connecting));
  EXPECT_TRUE(online.isJoining());
  EXPECT_TRUE(online.isPolling());
  EXPECT_EQ(online.getHostId(), CSteamID::Individual(2));
  EXPECT_EQ(network->currentLobby, first);
  // The chosen lobby's settings are the ones the joiner takes.
  ASSERT_TRUE(online.readLobbyGameSettings());
  EXPECT_EQ(players.getCurrentLevelID(), 2);
  EXPECT_EQ(int(players.getDifficulty()), 2);
  // Kept for the lobby view: the host leaves its lobby once the join is done.
  ASSERT_TRUE(online.getJoinedSession());
  EXPECT_EQ(online.getJoinedSession()->sessionName, "First");
  EXPECT_EQ(online.getJoinedSession()->serverName, "Host2");
}

TEST_F(OnlineSession, ALobbyThatNamesNoHostCannotBeJoined) {
  const CSteamID ghost = lobby(2, "Ghost", 2, false);
  ASSERT_TRUE(network->init());
  list();
  SteamMatchmaking()->SetLobbyData(ghost, "serverID", "0");
  network->enteredPassword = "";
  network->connectToGameServer(RakNet::SystemAddress(), RakNet::RakNetGUID(), ghost);
  EXPECT_TRUE(isSet(S::ConnectionLost));
  EXPECT_FALSE(isSet(S::Connecting));
  EXPECT_FALSE(network->getOnlineSession().isJoining());
}

TEST_F(OnlineSession, AnInvitationOnTheCommandLineIsFollowedAloneOrRefused) {
  const CSteamID invited = CSteamID::Lobby(77);
  setStates({S::Intro});
  network->networkMode = NetworkMode::LAN;
  EXPECT_FALSE(network->connectToInvitedLobby("+connect_lobby 77"));
  EXPECT_TRUE(isSet(S::Intro));
  EXPECT_FALSE(network->getOnlineSession().isInvited());

  EXPECT_TRUE(network->connectToInvitedLobby(
      VString(("+connect_lobby " + std::to_string(invited.ConvertToUint64()) + " -dev").c_str())));
  EXPECT_TRUE(states.getCurrentStates() == VantelGlobalStates{S::InvitationAccepted});
  EXPECT_TRUE(network->getOnlineSession().isInvited());
  EXPECT_EQ(network->currentLobby, invited);
  EXPECT_EQ(network->getCurrentNetworkMode(), NetworkMode::Internet);
}

TEST_F(OnlineSession, EndingTheSessionRemovesTheOverrideThePeersAndTheLobby) {
  const CSteamID self = SteamUser()->GetSteamID();
  const CSteamID other = CSteamID::Individual(2);
  ASSERT_TRUE(network->init());
  network->sessionName = "Mine";
  ASSERT_TRUE(network->createSession());
  SteamAPI_RunCallbacks();
  ASSERT_TRUE(network->currentLobby.IsValid());
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(network->currentLobby, "sessionName"), "Mine");
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(network->currentLobby, "serverName"), "Host");
  const CSteamID own = network->currentLobby;

  network->setP2PPeers(self, other);
  EXPECT_TRUE(network->isSocketLayerOverrideInstalled());
  RakNet::SystemAddress address;
  ASSERT_TRUE(network->getPeerAddress(other, address));
  EXPECT_EQ(address, RakNet::SystemAddress("2.0.0.0", 256));
  CSteamID user;
  ASSERT_TRUE(network->getPeerUser(RakNet::SystemAddress("1.0.0.0", 256), user));
  EXPECT_EQ(user, self);

  network->deInit(true);
  // The override and the peers stay until the goodbye has gone (a step or
  // two of the network thread here), which the frames look after.
  EXPECT_TRUE(network->isSocketLayerOverrideInstalled());
  for (int frame = 0; frame < 10000 && network->isSendingGoodbye(); ++frame) {
    Vantel::fireWithoutData(Vantel::VantelCallback3);
    RakSleep(1);
  }
  EXPECT_FALSE(network->isSendingGoodbye());
  EXPECT_FALSE(network->isSocketLayerOverrideInstalled());
  EXPECT_EQ(RakNet::SocketLayer::GetSocketLayerOverride(), nullptr);
  EXPECT_FALSE(network->getPeerAddress(other, address));
  EXPECT_FALSE(network->currentLobby.IsValid());
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(own, "serverID"), "");
  EXPECT_FALSE(network->getOnlineSession().isPolling());
}

// The host answers only a member of its lobby (the joiner that chose it),
// never a second user while a join is under way, and a later request never
// re-points the join under way: the answered joiner asking again is answered
// again with its peers as they are.
TEST_F(OnlineSession, TheHostAnswersOnlyTheMemberOfItsLobbyAndKeepsAJoinUnderWay) {
  ASSERT_TRUE(network->init());
  network->sessionName = "Mine";
  ASSERT_TRUE(network->createSession());
  SteamAPI_RunCallbacks();
  const CSteamID own = network->currentLobby;
  ASSERT_TRUE(own.IsValid());
  VantelDirectoryServerSession& online = network->getOnlineSession();
  const CSteamID member = CSteamID::Individual(2), stranger = CSteamID::Individual(3),
                 next = CSteamID::Individual(4);
  RakNet::SystemAddress address;
  ask(stranger);
  EXPECT_FALSE(online.getAnsweredJoiner().IsValid());
  EXPECT_FALSE(network->isSocketLayerOverrideInstalled());

  place(2, true);
  ask(member);
  EXPECT_EQ(online.getAnsweredJoiner(), member);
  ASSERT_TRUE(network->getPeerAddress(member, address));
  EXPECT_FALSE(online.isPolling());
  for (const CSteamID later : {stranger, member, next}) {
    ask(later);
    EXPECT_EQ(online.getAnsweredJoiner(), member);
    EXPECT_TRUE(network->getPeerAddress(member, address));
    EXPECT_FALSE(network->getPeerAddress(stranger, address));
  }

  // It left the lobby before its game tried to connect: turned away for the
  // session, and the lobby takes one more, so the next member gets the place.
  EXPECT_EQ(SteamMatchmaking()->GetLobbyMemberLimit(own), 2);
  place(2, false);
  online.runWaits(0.1f);
  EXPECT_TRUE(online.isTurnedAway(member));
  EXPECT_FALSE(online.getAnsweredJoiner().IsValid());
  EXPECT_EQ(SteamMatchmaking()->GetLobbyMemberLimit(own), 3);
  place(2, true);
  ask(member);
  EXPECT_FALSE(online.getAnsweredJoiner().IsValid());
  place(4, true);
  ask(next);
  EXPECT_EQ(online.getAnsweredJoiner(), next);
  EXPECT_TRUE(network->getPeerAddress(next, address));
  EXPECT_FALSE(network->getPeerAddress(member, address));

  // Asking again does not lengthen its wait: its game never tries to
  // connect, and within seconds of its answer it loses the place too.
  online.runWaits(VantelDirectoryServerSession::MEMBER_WAIT_SECONDS / 2);
  ask(next);
  online.runWaits(VantelDirectoryServerSession::MEMBER_WAIT_SECONDS / 2);
  EXPECT_TRUE(online.isTurnedAway(next));
  EXPECT_EQ(SteamMatchmaking()->GetLobbyMemberLimit(own), 4);
  // So does a member that never asks.
  place(5, true);
  online.runWaits(VantelDirectoryServerSession::MEMBER_WAIT_SECONDS);
  EXPECT_TRUE(online.isTurnedAway(CSteamID::Individual(5)));
  EXPECT_FALSE(online.isTurnedAway(stranger));

  // For the rest of the session only: a new one answers anyone again.
  network->deInit(true);
  EXPECT_FALSE(online.isTurnedAway(member));
}

// Nobody keeps the lobby's free place by what it asks or by coming back: a
// member that has not joined within its seconds loses the place, and a
// stranger's seconds add up over the session. A user turned away counts once
// in the lobby's places, however often it leaves and comes back.
TEST_F(OnlineSession, AMemberLosesItsPlaceWithinItsSecondsWhateverItAskedAndHoweverOftenItCameBack) {
  constexpr float wait = VantelDirectoryServerSession::MEMBER_WAIT_SECONDS;
  VantelDirectoryServerSession& online = network->getOnlineSession();
  const CSteamID a = CSteamID::Individual(2), b = CSteamID::Individual(3);
  {
    SCOPED_TRACE("asks while another's join is under way, then sits");
    host();
    place(2, true);
    ask(a);
    ASSERT_EQ(online.getAnsweredJoiner(), a);
    place(3, true);
    online.runWaits(0.1f);
    ask(b);
    EXPECT_EQ(online.getAnsweredJoiner(), a);
    online.runWaits(wait);
    EXPECT_TRUE(online.isTurnedAway(a));
    EXPECT_TRUE(online.isTurnedAway(b));
    EXPECT_EQ(memberLimit(), 4);
    network->deInit(true);
  }
  {
    SCOPED_TRACE("leaves and comes back before its seconds run out");
    host();
    place(3, true);
    for (int visit = 0; visit < 3; ++visit) {
      EXPECT_FALSE(online.isTurnedAway(b)) << "visit " << visit;
      online.runWaits(wait * 0.4f);
      place(3, false);
      online.runWaits(wait);
      place(3, true);
    }
    online.runWaits(0.1f);
    EXPECT_TRUE(online.isTurnedAway(b));
    network->deInit(true);
  }
  {
    SCOPED_TRACE("a turned-away user comes back");
    host();
    place(2, true);
    ask(a);
    place(2, false);
    online.runWaits(0.1f);
    ASSERT_TRUE(online.isTurnedAway(a));
    EXPECT_EQ(memberLimit(), 3);
    for (int visit = 0; visit < 3; ++visit) {
      place(2, true);
      ask(a);
      online.runWaits(wait);
      place(2, false);
      online.runWaits(0.1f);
    }
    EXPECT_FALSE(online.getAnsweredJoiner().IsValid());
    EXPECT_EQ(memberLimit(), 3);
    // The next member gets the place and the answer.
    place(3, true);
    ask(b);
    EXPECT_EQ(online.getAnsweredJoiner(), b);
    network->deInit(true);
  }
}

// A friend of the host is answered whether or not it holds a place in the
// lobby, and even while a stranger's join is under way: the stranger's join
// gives way (its peers and connections go). A second friend waits for the
// first one's join to end; strangers wait for both. A friend may ask again
// after its wait ran out, and gets its seconds whole again.
TEST_F(OnlineSession, AFriendOfTheHostIsAnsweredAheadOfAStrangerWhoseJoinGivesWay) {
  constexpr float wait = VantelDirectoryServerSession::MEMBER_WAIT_SECONDS;
  befriend(5);
  befriend(6);
  host();
  VMessageCapture log;
  VantelDirectoryServerSession& online = network->getOnlineSession();
  const CSteamID stranger = CSteamID::Individual(2), friendOfHost = CSteamID::Individual(5),
                 otherFriend = CSteamID::Individual(6);
  RakNet::SystemAddress address;
  place(2, true);
  ask(stranger);
  ASSERT_EQ(online.getAnsweredJoiner(), stranger);

  ask(friendOfHost);
  EXPECT_EQ(online.getAnsweredJoiner(), friendOfHost);
  EXPECT_TRUE(network->getPeerAddress(friendOfHost, address));
  EXPECT_FALSE(network->getPeerAddress(stranger, address));
  EXPECT_TRUE(log.sawMessage("gives way to user " + std::to_string(friendOfHost.ConvertToUint64())));
  EXPECT_FALSE(online.isTurnedAway(stranger));
  for (const CSteamID later : {stranger, otherFriend}) {
    ask(later);
    EXPECT_EQ(online.getAnsweredJoiner(), friendOfHost);
  }
  EXPECT_TRUE(log.saw("refused: another player's join is under way"));

  // Neither connects in time: both lose what they held, but the friend may
  // ask again, with all its seconds again.
  online.runWaits(wait);
  EXPECT_TRUE(online.isTurnedAway(friendOfHost));
  EXPECT_TRUE(online.isTurnedAway(stranger));
  EXPECT_TRUE(log.saw("a friend of the host, it may ask again"));
  ask(stranger);
  EXPECT_FALSE(online.getAnsweredJoiner().IsValid());
  ask(friendOfHost);
  EXPECT_EQ(online.getAnsweredJoiner(), friendOfHost);
  online.runWaits(wait / 2);
  EXPECT_EQ(online.getAnsweredJoiner(), friendOfHost);
  online.runWaits(wait / 2);
  EXPECT_FALSE(online.getAnsweredJoiner().IsValid());
  // Counted once each.
  EXPECT_EQ(memberLimit(), 4);
}

// A flood of join requests in one frame costs the online services at most
// one query more than a frame without any: the host reads its lobby's
// members once a frame as it does anyway, and its friends once for all the
// requests, however many came, from however many users and at whatever
// moment. Every one of them is refused, and a member that asked among them is
// still answered.
TEST_F(OnlineSession, AThousandRefusedRequestsInOneFrameCostAtMostOneQueryOfTheHub) {
  constexpr int kRequests = 1000;
  VantelDirectoryServerSession& online = network->getOnlineSession();
  const CSteamID member = CSteamID::Individual(2), stranger = CSteamID::Individual(3);
  befriend(9);
  struct Case {
    const char* name;
    std::function<void()> before;         // the host's session until the frame
    std::function<CSteamID(int)> request; // who sends the i-th request
    CSteamID answered;                    // who holds the join after the frame
  };
  const std::function<void()> nothing = [] {};
  for (const Case& c : {
           Case{"one stranger", nothing, [&](int) { return stranger; }, CSteamID()},
           Case{"a stranger each", nothing, [](int i) { return CSteamID::Individual(1000 + i); }, CSteamID()},
           Case{"a stranger each, and the member among them", [&] { place(2, true); },
                [&](int i) { return i == kRequests / 2 ? member : CSteamID::Individual(1000 + i); }, member},
           Case{"the member turned away, again and again",
                [&] {
                  place(2, true);
                  ask(member);
                  place(2, false);
                  online.runWaits(0.1f);
                  ASSERT_TRUE(online.isTurnedAway(member));
                  place(2, true);
                },
                [&](int) { return member; }, CSteamID()},
           Case{"while the member's join is under way",
                [&] {
                  place(2, true);
                  ask(member);
                  ASSERT_EQ(online.getAnsweredJoiner(), member);
                },
                [](int i) { return CSteamID::Individual(1000 + i % 10); }, member},
           Case{"a friend of the host among them while the member's join is under way",
                [&] {
                  place(2, true);
                  ask(member);
                },
                [](int i) {
                  return i == kRequests - 1 ? CSteamID::Individual(9) : CSteamID::Individual(1000 + i);
                },
                CSteamID::Individual(9)},
       }) {
    SCOPED_TRACE(c.name);
    host();
    ASSERT_NO_FATAL_FAILURE(c.before());
    online::HubDatabase& hub = online::OnlineService::current()->hub();
    std::uint64_t start = hub.statementsRun();
    online.runWaits(0.0f);
    const std::uint64_t quiet = hub.statementsRun() - start;
    EXPECT_GE(quiet, 1u) << "the host reads its lobby every frame";

    start = hub.statementsRun();
    for (int i = 0; i < kRequests; ++i)
      online.onJoinRequest(c.request(i));
    online.runWaits(0.0f);
    EXPECT_LE(hub.statementsRun() - start, quiet + 1);
    EXPECT_EQ(online.getAnsweredJoiner(), c.answered);
    network->deInit(true);
  }
}

// A member of the host's lobby (whose packets the host reads: a stranger's
// it drops) floods the polling host with packets on channel 0 (junk, or
// join requests): a frame reads at most MAX_POLLED_PACKETS of them and
// leaves the rest for the next frames, however many wait.
TEST_F(OnlineSession, AFloodOfPacketsHoldsNoFrameOfThePollingHost) {
  constexpr int kFlood = 2000;
  for (const std::int32_t message : {std::int32_t{7}, P2PHandshake::JoinRequest}) {
    SCOPED_TRACE(message);
    host();
    place(3, true);
    ASSERT_TRUE(network->getOnlineSession().isPolling());
    std::string error;
    const auto flooder = online::P2PTransport::open(online::OnlineService::current()->p2p().hubKey(),
                                                    CSteamID::Individual(3), error);
    ASSERT_TRUE(flooder) << error;
    const CSteamID self = SteamUser()->GetSteamID();
    const std::vector<unsigned char> bytes = P2PHandshake::encode(message);
    for (int i = 0; i < kFlood; ++i)
      ASSERT_TRUE(flooder->send(self, bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0));
    ASSERT_TRUE(flooder->send(self, "end", 3, 1));
    // All of it reaches the host's side (the host's look accepts the
    // member's session) before a frame runs: the last packet came on
    // channel 1.
    std::uint32_t size = 0;
    for (int round = 0; round < 100 * kFlood && !SteamNetworking()->IsP2PPacketAvailable(&size, 1); ++round) {
      flooder->poll();
      SteamAPI_RunCallbacks();
      network->getOnlineSession().runWaits(0.0f);
    }
    ASSERT_TRUE(SteamNetworking()->IsP2PPacketAvailable(&size, 1));

    Vantel::fireWithoutData(Vantel::VantelCallback3);
    int left = 0;
    std::vector<unsigned char> packet(P2PHandshake::MaxPacketSize);
    CSteamID sender;
    while (SteamNetworking()->ReadP2PPacket(packet.data(), P2PHandshake::MaxPacketSize, &size, &sender, 0))
      ++left;
    EXPECT_EQ(left, kFlood - VantelDirectoryServerSession::MAX_POLLED_PACKETS);
    EXPECT_TRUE(
        SteamNetworking()->ReadP2PPacket(packet.data(), P2PHandshake::MaxPacketSize, &size, &sender, 1));
    network->deInit(true);
  }
}

// Strangers send the host packets that it never reads (on a channel the
// game does not use, join requests and junk on channel 0, from one user or
// many) before a friend of the host asks to join: the friend is answered,
// and the host keeps no session with a stranger once it looked (a member of
// its lobby has one until it is turned away), so nothing of theirs waits
// to be read.
TEST_F(OnlineSession, PacketsThatTheHostNeverReadsLeaveAFriendsJoinRequestAnswered) {
  constexpr int kFlood = 8192;
  const CSteamID friendOfHost = CSteamID::Individual(5);
  befriend(5);
  struct Case {
    const char* name;
    int strangers; // users 100, 101, ... of the hub, taking turns
    int firstChannel, lastChannel;
    std::int32_t message;
    bool framed; // a packet of the online services, or junk that is none
    bool member; // the strangers sit in the host's lobby
  };
  for (const Case& c : {Case{"one stranger on channel 1", 1, 1, 1, 7, true, false},
                        Case{"one stranger on every channel", 1, 0, 255, 7, true, false},
                        Case{"one stranger's join requests", 1, 0, 0, P2PHandshake::JoinRequest, true, false},
                        Case{"one stranger's junk that is no packet", 1, 0, 0, 7, false, false},
                        Case{"many strangers on channel 1", 200, 1, 1, 7, true, false},
                        Case{"a member of the lobby on channel 1, turned away", 1, 1, 1, 7, true, true}}) {
    SCOPED_TRACE(c.name);
    host();
    VantelDirectoryServerSession& online = network->getOnlineSession();
    const std::string hubKey = online::OnlineService::current()->p2p().hubKey();
    const CSteamID self = SteamUser()->GetSteamID();
    sockaddr_un to;
    const socklen_t toLength = address(online::P2PAddress::name(hubKey, self.ConvertToUint64()), to);
    std::vector<int> strangers;
    for (int i = 0; i < c.strangers; ++i) {
      const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
      ASSERT_GE(fd, 0);
      sockaddr_un name;
      const CSteamID stranger = CSteamID::Individual(100 + static_cast<std::uint64_t>(i));
      const socklen_t length = address(online::P2PAddress::name(hubKey, stranger.ConvertToUint64()), name);
      ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&name), length), 0);
      strangers.push_back(fd);
      if (c.member)
        place(100 + static_cast<std::uint64_t>(i), true);
    }
    const std::vector<unsigned char> message = P2PHandshake::encode(c.message);
    // The host's frames run while the socket's queue is full.
    int sent = 0;
    for (int frames = 0; sent < kFlood && frames < kFlood;) {
      const int channel = c.firstChannel + sent % (c.lastChannel - c.firstChannel + 1);
      const auto datagram =
          c.framed ? online::P2PDatagram::encode(channel, message.data(), message.size()) : message;
      if (::sendto(strangers[static_cast<std::size_t>(sent % c.strangers)], datagram.data(), datagram.size(),
                   0, reinterpret_cast<sockaddr*>(&to), toLength) >= 0) {
        ++sent;
        continue;
      }
      Vantel::fireWithoutData(Vantel::VantelCallback3);
      SteamAPI_RunCallbacks();
      ++frames;
    }
    ASSERT_EQ(sent, kFlood) << "the host stopped reading";

    std::string error;
    const auto friendTransport = online::P2PTransport::open(hubKey, friendOfHost, error);
    ASSERT_TRUE(friendTransport) << error;
    const std::vector<unsigned char> request = P2PHandshake::encode(P2PHandshake::JoinRequest);
    ASSERT_TRUE(friendTransport->send(self, request.data(), P2PHandshake::MessageSize, 0));
    for (int frames = 0; frames < kFlood && online.getAnsweredJoiner() != friendOfHost; ++frames) {
      friendTransport->poll();
      Vantel::fireWithoutData(Vantel::VantelCallback3);
      SteamAPI_RunCallbacks();
    }
    EXPECT_EQ(online.getAnsweredJoiner(), friendOfHost);
    unsigned char answer[P2PHandshake::MaxPacketSize];
    std::uint32_t size = 0;
    CSteamID from;
    EXPECT_TRUE(friendTransport->read(answer, sizeof answer, &size, &from, 0));
    EXPECT_TRUE(P2PHandshake::isMessage(answer, size, from, self, P2PHandshake::JoinAnswer));

    online.runWaits(VantelDirectoryServerSession::MEMBER_WAIT_SECONDS);
    for (int channel = c.firstChannel; channel <= c.lastChannel; ++channel)
      EXPECT_FALSE(SteamNetworking()->IsP2PPacketAvailable(&size, channel)) << "channel " << channel;
    for (const int fd : strangers)
      ::close(fd);
    network->deInit(true);
  }
}

// A join tried again right after a failed one: packets the host sent after
// this machine closed its session with it (at the end of the last try) ask
// for a new session, and that request is looked at only once the new join
// request has gone. The session with the host this machine asks stays open,
// so that the host's answer is read.
TEST_F(OnlineSession, AJoinTriedAgainKeepsTheSessionOfTheHostItAsks) {
  const CSteamID hostId = CSteamID::Individual(2);
  const CSteamID hostLobby = lobby(2, "Again", 2, false);
  ASSERT_TRUE(network->init());
  list();
  std::string error;
  const auto hostTransport =
      online::P2PTransport::open(online::OnlineService::current()->p2p().hubKey(), hostId, error);
  ASSERT_TRUE(hostTransport) << error;
  const CSteamID self = SteamUser()->GetSteamID();
  // The last try's end, and a late packet of the host's after it.
  SteamNetworking()->CloseP2PSessionWithUser(hostId);
  ASSERT_TRUE(hostTransport->send(self, "late", 4, 0));
  SteamAPI_RunCallbacks(); // the session request of the late packet

  network->enteredPassword = "";
  network->connectToGameServer(RakNet::SystemAddress(), RakNet::RakNetGUID(), hostLobby);
  SteamAPI_RunCallbacks(); // entering the lobby: the join request goes
  ASSERT_TRUE(network->getOnlineSession().isJoining());
  network->getOnlineSession().runWaits(0.0f);

  const std::vector<unsigned char> answer = P2PHandshake::encode(P2PHandshake::JoinAnswer);
  ASSERT_TRUE(hostTransport->send(self, answer.data(), P2PHandshake::MessageSize, 0));
  std::uint32_t size = 0;
  bool answered = false;
  for (int round = 0; round < 1000 && !answered; ++round) {
    unsigned char packet[P2PHandshake::MaxPacketSize];
    CSteamID from;
    while (SteamNetworking()->ReadP2PPacket(packet, sizeof packet, &size, &from, 0))
      answered = answered || P2PHandshake::isMessage(packet, size, from, hostId, P2PHandshake::JoinAnswer);
    hostTransport->poll();
  }
  EXPECT_TRUE(answered);
  network->deInit(true);
}

// The joining player of the tests of a session in play: it finds the host's
// lobby in the list, joins it, gets ready, loads the level the host starts
// and plays until the host ends the session. It answers each pause and each
// resume of the host with its own, so that the host sees messages go both
// ways.
TEST_F(OnlineSession, Joiner) {
  if (!std::getenv(kJoinerVariable))
    GTEST_SKIP() << "run by the tests of a session in play";
  stopLoopbackPeers();
  states.setState(S::JoinGameScreen);
  frame();
  ASSERT_TRUE(network->isSearching());
  for (int round = 0; round < 200 && rows.rows.empty(); ++round) {
    network->refreshSessionList();
    runUntil([&] { return !rows.rows.empty(); }, 50);
  }
  ASSERT_FALSE(rows.rows.empty());
  // The transport gives a connection attempt a few seconds of real time; on
  // a heavily loaded machine the two processes may not run within them, and
  // the join ends as lost: the player tries again, and so does this joiner.
  for (int attempt = 0; attempt < 5 && !isSet(S::NetworkSessionPlayerJoined); ++attempt) {
    states.unSetState(S::ConnectionLost);
    network->enteredPassword = "";
    network->connectToGameServer(RakNet::SystemAddress(), RakNet::RakNetGUID(), rows.rows[0].lobby);
    runUntil([&] { return isSet(S::NetworkSessionPlayerJoined) || isSet(S::ConnectionLost); });
  }
  ASSERT_TRUE(isSet(S::NetworkSessionPlayerJoined));
  network->setReadyToStartGame(true);
  ASSERT_TRUE(runUntil([&] { return isSet(S::InGame) && isSet(S::NetworkMultiplayer); }));
  states.unSetState(S::Loading);
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  bool otherPaused = false;
  runUntil(
      [&] {
        if (isSet(S::NetworkSessionOtherPaused) != otherPaused) {
          otherPaused = !otherPaused;
          network->sendPauseMessage(otherPaused);
        }
        return isSet(S::ConnectionLost);
      },
      600000);
  EXPECT_TRUE(isSet(S::ConnectionLost)) << "the host ends the session";
}

// Nobody but the other machine keeps a peer-to-peer session into play. A
// user whose session the host accepted while it waited for a joiner (a
// member of its lobby, here one that left it again; a friend of the host)
// floods the host while the two machines play: on channel 0, which carries
// the session, then on channel 1, which nobody reads, then on every
// channel. Its session was closed when the friend joined, nothing of what it
// sends is kept, and after each flood the session carries a pause and a
// resume both ways.
TEST_F(OnlineSession, NobodyButTheOtherMachineKeepsASessionIntoPlay) {
  constexpr int kFlood = static_cast<int>(online::P2PTransport::kMaxQueued);
  const CSteamID flooder = CSteamID::Individual(3);
  befriend(kJoinerAccount);
  stopLoopbackPeers();
  struct Case {
    const char* name;
    bool member; // of the host's lobby; otherwise a friend of the host's
  };
  for (const Case& c :
       {Case{"a member that entered the lobby before the friend joined", true},
        Case{"a friend of the host that sent a packet before the other friend joined", false}}) {
    SCOPED_TRACE(c.name);
    if (!c.member)
      befriend(3);
    VMessageCapture log;
    setStates({});
    players.setCurrentLevelID(2);
    host();
    const int flooding = socketOf(flooder);
    const std::vector<unsigned char> junk(96, 0x55);
    // Its session is accepted at the host's next look: what it sent on
    // channel 1 becomes readable.
    if (c.member)
      place(3, true);
    ASSERT_TRUE(sendToSelf(flooding, online::P2PDatagram::encode(0, junk.data(), junk.size())));
    ASSERT_NO_FATAL_FAILURE(acceptedSessionOf(flooding));
    if (c.member)
      place(3, false);

    Reaper joiner{startJoiningPlayer(hub.str())};
    ASSERT_GT(joiner.pid, 0);
    ASSERT_NO_FATAL_FAILURE(playWithTheJoiner());
    EXPECT_TRUE(log.sawMessage("Peer-to-peer session of user " + std::to_string(flooder.ConvertToUint64()) +
                               " closed: the other machine of the session is in"));

    struct Flood {
      const char* name;
      int firstChannel, lastChannel;
    };
    for (const Flood& f :
         {Flood{"on channel 0", 0, 0}, Flood{"on channel 1", 1, 1}, Flood{"on every channel", 0, 255}}) {
      SCOPED_TRACE(f.name);
      // As fast as the host's socket takes it; the host plays on meanwhile.
      int sent = 0;
      for (int frames = 0; sent < kFlood && frames < 100 * kFlood;) {
        const int channel = f.firstChannel + sent % (f.lastChannel - f.firstChannel + 1);
        if (sendToSelf(flooding, online::P2PDatagram::encode(channel, junk.data(), junk.size()))) {
          ++sent;
          continue;
        }
        frame();
        ++frames;
      }
      ASSERT_EQ(sent, kFlood) << "the host stopped reading";
      // Nothing of it waits on a channel nobody reads (the override reads
      // channel 0).
      std::uint32_t size = 0;
      std::vector<int> kept;
      for (int channel = 1; channel <= 255; ++channel)
        if (SteamNetworking()->IsP2PPacketAvailable(&size, channel))
          kept.push_back(channel);
      EXPECT_TRUE(kept.empty()) << "packets wait on " << kept.size() << " channels, the first "
                                << (kept.empty() ? 0 : kept.front());
      ASSERT_NO_FATAL_FAILURE(pauseAndResume());
    }
    EXPECT_EQ(endSessionWith(joiner.pid), 0) << "the joiner saw the host end the session";
    joiner.pid = -1;
    ::close(flooding);
  }
}

// A member of the host's lobby that never reads its socket (whose queue it
// keeps full from another socket of its own) asks to join and is answered;
// or it sends the host link words: 400 naming, in turn, two sockets of its
// own that take the host's datagrams only and are never read, or 60 naming
// no socket. The host's friend, a second game, is answered all the same,
// joins and plays.
TEST_F(OnlineSession, ALobbyMemberThatNeverReadsKeepsNoFriendOut) {
  const CSteamID member = CSteamID::Individual(3);
  befriend(kJoinerAccount);
  stopLoopbackPeers();
  enum class Move { AsksToJoin, NamesItsSockets, NamesNoSocket };
  struct Case {
    const char* name;
    Move move;
  };
  for (const Case& c : {Case{"it asks to join", Move::AsksToJoin},
                        Case{"its link words name sockets of its own that never read", Move::NamesItsSockets},
                        Case{"its link words name no socket", Move::NamesNoSocket}}) {
    SCOPED_TRACE(c.name);
    VMessageCapture log;
    setStates({});
    players.setCurrentLevelID(2);
    host();
    const std::string hubKey = online::OnlineService::current()->p2p().hubKey();
    place(3, true);
    const int own = socketOf(member);
    std::vector<int> sockets = {own};
    sockaddr_un its, hosts;
    const socklen_t itsLength = address(online::P2PAddress::name(hubKey, member.ConvertToUint64()), its);
    const socklen_t hostsLength =
        address(online::P2PAddress::name(hubKey, SteamUser()->GetSteamID().ConvertToUint64()), hosts);
    sockets.push_back(::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0));
    while (::sendto(sockets.back(), "full", 4, 0, reinterpret_cast<sockaddr*>(&its), itsLength) >= 0) {
    }
    if (c.move == Move::AsksToJoin) {
      const std::vector<unsigned char> request = P2PHandshake::encode(P2PHandshake::JoinRequest);
      ASSERT_TRUE(sendToSelf(own, online::P2PDatagram::encode(0, request.data(), request.size())));
      ASSERT_TRUE(runUntil([&] { return network->getOnlineSession().getAnsweredJoiner() == member; }));
    } else {
      acceptedSessionOf(own);
      std::vector<std::string> names;
      if (c.move == Move::NamesItsSockets) {
        for (int i = 0; i < 2; ++i) {
          sockets.push_back(::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0));
          names.push_back(bindToSystemName(sockets.back()));
          ASSERT_EQ(::connect(sockets.back(), reinterpret_cast<sockaddr*>(&hosts), hostsLength), 0);
        }
      } else {
        names = unusedSystemNames(60);
      }
      const int count = c.move == Move::NamesItsSockets ? 400 : 60;
      for (int i = 0; i < count; ++i)
        while (!sendToSelf(
            own, online::P2PDatagram::encodeLink(names[static_cast<std::size_t>(i) % names.size()])))
          frame();
      frame();
    }

    Reaper joiner{startJoiningPlayer(hub.str())};
    ASSERT_GT(joiner.pid, 0);
    ASSERT_NO_FATAL_FAILURE(playWithTheJoiner());
    EXPECT_TRUE(log.sawMessage("Join request of user " +
                               std::to_string(CSteamID::Individual(kJoinerAccount).ConvertToUint64()) +
                               " answered"));
    EXPECT_EQ(endSessionWith(joiner.pid), 0) << "the joiner saw the host end the session";
    joiner.pid = -1;
    for (const int fd : sockets)
      ::close(fd);
  }
}

// A member of the host's lobby names the joining machine's link in link
// words while the host's friend joins: every frame, each socket that the
// joining game's process has bound to a name the system gave, then a
// socket of the member's own. In play the joining machine's packets come to
// the host over its link, none the common way.
TEST_F(OnlineSession, ALobbyMemberNamingTheJoinersLinkLeavesItsPacketsOnIt) {
  const CSteamID member = CSteamID::Individual(3), friendOfHost = CSteamID::Individual(kJoinerAccount);
  befriend(kJoinerAccount);
  stopLoopbackPeers();
  players.setCurrentLevelID(2);
  host();
  place(3, true);
  const int own = socketOf(member);
  acceptedSessionOf(own);
  const int mine = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  const std::string mineName = bindToSystemName(mine);

  Reaper joiner{startJoiningPlayer(hub.str())};
  ASSERT_GT(joiner.pid, 0);
  std::set<std::string> named;
  ASSERT_TRUE(runUntil(
      [&] {
        for (const std::string& name : systemNamedSockets(std::to_string(joiner.pid))) {
          named.insert(name);
          sendToSelf(own, online::P2PDatagram::encodeLink(name));
          sendToSelf(own, online::P2PDatagram::encodeLink(mineName));
        }
        return isSet(S::NetworkSessionClientReadyToStartGame);
      },
      300000));
  EXPECT_FALSE(named.empty()) << "the joining game's link was named";
  ASSERT_NO_FATAL_FAILURE(startAndPlay());
  online::P2PTransport& transport = online::OnlineService::current()->p2p();
  const online::P2PTransport::Arrivals before = transport.arrivalsFrom(friendOfHost);
  ASSERT_NO_FATAL_FAILURE(pauseAndResume());
  const online::P2PTransport::Arrivals after = transport.arrivalsFrom(friendOfHost);
  EXPECT_GT(after.overLink, before.overLink);
  EXPECT_EQ(after.commonWay, before.commonWay);
  EXPECT_EQ(endSessionWith(joiner.pid), 0) << "the joiner saw the host end the session";
  joiner.pid = -1;
  ::close(own);
  ::close(mine);
}

// In play, nothing of anyone but the other machine stands in front of its
// packets: with a user's 8,192 packets waiting on channel 0 (a session left
// open, junk or join requests), the socket layer's next call reads the
// other machine's packet that came after them, and drops all of that
// user's at once. So on the host, its joiner joined, and on the joining
// machine, its connection to the host accepted (a host it asked before may
// still have a session with it).
TEST_F(OnlineSession, InPlayTheOtherMachinesNextPacketIsReadInTheNextCall) {
  constexpr int kFlood = static_cast<int>(online::P2PTransport::kMaxQueued);
  const CSteamID self = SteamUser()->GetSteamID(), other = CSteamID::Individual(2),
                 flooder = CSteamID::Individual(3);
  online::P2PTransport& transport = online::OnlineService::current()->p2p();
  stopLoopbackPeers();
  struct Case {
    bool hosting;
    std::int32_t message; // what the flood sends
  };
  for (const Case& c : {Case{true, 7}, Case{true, P2PHandshake::JoinRequest}, Case{false, 7},
                        Case{false, P2PHandshake::JoinRequest}}) {
    const std::int32_t message = c.message;
    SCOPED_TRACE(c.hosting ? "the host" : "the joining machine");
    SCOPED_TRACE(message);
    // The session once the other machine is in, as this machine's next
    // frame sees it.
    if (c.hosting) {
      network->setP2PPeers(self, other);
      VRakNetManager::GlobalManager().SetNetType(VNT_Server);
      network->getServerListener().clientGUID = 7;
    } else {
      network->setP2PPeers(other, self);
      VRakNetManager::GlobalManager().SetNetType(VNT_Client);
      VRakNetManager::GlobalManager().m_iServerGUID = 7;
    }
    network->getOnlineSession().runWaits(0.0f);
    ASSERT_TRUE(SteamNetworking()->AcceptP2PSessionWithUser(other));
    ASSERT_TRUE(SteamNetworking()->AcceptP2PSessionWithUser(flooder));

    const int flooding = socketOf(flooder), otherSocket = socketOf(other);
    const std::vector<unsigned char> bytes = P2PHandshake::encode(message);
    const std::vector<unsigned char> flood = online::P2PDatagram::encode(0, bytes.data(), bytes.size());
    for (int sent = 0, tries = 0; sent < kFlood && tries < 100 * kFlood; ++tries) {
      if (sendToSelf(flooding, flood))
        ++sent;
      else
        transport.poll();
    }
    // The other machine's datagram, then a mark on channel 1 that tells
    // when it has come in.
    const std::string datagram = "the other machine's datagram";
    for (const auto& [channel, text] : {std::pair<int, std::string>{0, datagram}, {1, "mark"}}) {
      const auto encoded = online::P2PDatagram::encode(channel, text.data(), text.size());
      for (int tries = 0; tries < 1000 && !sendToSelf(otherSocket, encoded); ++tries)
        transport.poll();
    }
    std::uint32_t size = 0;
    for (int tries = 0; tries < 1000 && !SteamNetworking()->IsP2PPacketAvailable(&size, 1); ++tries)
      transport.poll();
    ASSERT_TRUE(SteamNetworking()->IsP2PPacketAvailable(&size, 1));

    RakNet::SocketLayerOverride* layer = RakNet::SocketLayer::GetSocketLayerOverride();
    ASSERT_NE(layer, nullptr);
    char buffer[RakNet::SocketLayerOverride::kReceiveBufferSize];
    RakNet::SystemAddress from;
    ASSERT_EQ(layer->RecvFrom(0, buffer, &from), static_cast<int>(datagram.size()));
    EXPECT_EQ(std::string(buffer, datagram.size()), datagram);
    EXPECT_EQ(from, RakNet::SystemAddress(c.hosting ? "2.0.0.0" : "1.0.0.0", 256));
    EXPECT_FALSE(SteamNetworking()->IsP2PPacketAvailable(&size, 0)) << "the flood is gone";
    ::close(flooding);
    ::close(otherSocket);
    network->deInit(true);
  }
}

// A joiner that finds the lobby full asks its host all the same when the
// host is its friend or invited it; a stranger gives up there (here every
// one that asks then finds the host offline).
TEST_F(OnlineSession, AFriendOrAnInvitedPlayerAsksTheHostOfAFullLobby) {
  struct Case {
    const char* name;
    bool befriended;
    bool invited;
    const char* end;
  };
  for (const Case& c : {Case{"a stranger", false, false, "cannot be joined: another player is joining it"},
                        Case{"a friend of the host", true, false, "cannot be joined: its host is not online"},
                        Case{"an invited player", false, true, "cannot be joined: its host is not online"}}) {
    SCOPED_TRACE(c.name);
    const std::uint64_t hostAccount = c.befriended ? 7 : 8;
    if (c.befriended)
      befriend(hostAccount);
    // The host's lobby, its one place taken.
    std::string error;
    const auto hubFile = online::HubDatabase::open(hub.str() + "/hub.sqlite", error);
    ASSERT_TRUE(hubFile) << error;
    const std::optional<std::uint64_t> number = hubFile->createLobby(hostAccount, 0, 1);
    ASSERT_TRUE(number);
    const CSteamID lobbyId = CSteamID::Lobby(*number);
    LobbySettings settings;
    settings.host = CSteamID::Individual(hostAccount);
    settings.sessionName = "Full";
    settings.serverName = "Host";
    settings.difficulty = 2;
    settings.levelId = 2;
    settings.gameMode = 1;
    for (const auto& [key, value] : lobbyDataOf(settings))
      ASSERT_TRUE(hubFile->setLobbyData(*number, key, value));

    VMessageCapture log;
    ASSERT_TRUE(network->init());
    if (c.invited) {
      ASSERT_TRUE(network->connectToInvitedLobby(
          VString(("+connect_lobby " + std::to_string(lobbyId.ConvertToUint64())).c_str())));
      network->getOnlineSession().setLocalState(1); // as the invitation's state reaches it
      SteamAPI_RunCallbacks();                      // the lobby list
    } else {
      list();
      network->enteredPassword = "";
      network->connectToGameServer(RakNet::SystemAddress(), RakNet::RakNetGUID(), lobbyId);
    }
    SteamAPI_RunCallbacks(); // entering the lobby
    EXPECT_TRUE(log.saw(c.end)) << testing::PrintToString(log.warnings);
    EXPECT_EQ(log.sawMessage("is full; its host is asked all the same"), c.befriended || c.invited);
    network->deInit(true);
  }
}

// The joiner answered before that asks again and again gets the answer each
// time, but the line that says so comes as seldom as a refusal's.
TEST_F(OnlineSession, AnAnsweredJoinerAskingAgainFillsNoLog) {
  host();
  VantelDirectoryServerSession& online = network->getOnlineSession();
  const CSteamID joiner = CSteamID::Individual(2);
  place(2, true);
  ask(joiner);
  ASSERT_EQ(online.getAnsweredJoiner(), joiner);
  VMessageCapture log;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 500; ++i)
    ask(joiner);
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
  int lines = 0;
  for (const std::string& m : log.messages)
    lines += m.find("answered again") != std::string::npos;
  EXPECT_GE(lines, 1);
  EXPECT_LE(lines, os::LogThrottle::kOneByOne + 1 + seconds);
  EXPECT_EQ(online.getAnsweredJoiner(), joiner);
}

// A search looks again, without a Refresh, for a lobby it has not listed
// yet: one whose host was still writing its data when the list came, and
// the new lobby of a host this machine left before the game started (the
// host advertises its session again). The rows shown stay as they are.
TEST_F(OnlineSession, TheListShowsALobbyThatCameLateWithoutARefresh) {
  struct Case {
    const char* name;
    bool leftItsHost;
  };
  for (const Case& c :
       {Case{"half-written when listed", false}, Case{"the new lobby of the left host", true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(network->init());
    const CSteamID other = lobby(3, "Other", 2, false);
    CSteamID late;
    if (c.leftItsHost) {
      // Joined host 2's session from its lobby and left it (Back).
      const CSteamID first = lobby(2, "Late", 2, false);
      network->enteredPassword = "";
      network->connectToGameServer(RakNet::SystemAddress(), RakNet::RakNetGUID(), first);
      ASSERT_TRUE(network->getOnlineSession().readLobbyGameSettings());
      SteamMatchmaking()->LeaveLobby(first); // the host's: it is gone
      network->deInit(true);
    } else {
      late = lobby(2, "Late", 2, false, 1, 4);
    }
    list();
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0].lobby, other);

    if (c.leftItsHost) {
      late = lobby(2, "Late", 2, false);
    } else {
      LobbySettings rest;
      rest.host = CSteamID::Individual(2);
      rest.sessionName = "Late";
      rest.difficulty = 2;
      rest.levelId = 2;
      rest.gameMode = 1;
      for (const auto& [key, value] : lobbyDataOf(rest))
        SteamMatchmaking()->SetLobbyData(late, key.c_str(), value.c_str());
    }
    for (int look = 0; look < 4 && rows.rows.size() < 2; ++look) {
      network->getOnlineSession().runWaits(VantelDirectoryServerSession::SEARCH_LOOK_AGAIN_SECONDS);
      SteamAPI_RunCallbacks();
    }
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[1].lobby, late);
    EXPECT_EQ(rows.rows[1].name, "Late");
    // Nothing more to wait for: the search stops looking.
    network->getOnlineSession().runWaits(VantelDirectoryServerSession::SEARCH_FOLLOW_UP_SECONDS);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(rows.rows.size(), 2u);
    SteamMatchmaking()->LeaveLobby(other);
    SteamMatchmaking()->LeaveLobby(late);
    network->deInit(true);
  }
}

} // namespace
