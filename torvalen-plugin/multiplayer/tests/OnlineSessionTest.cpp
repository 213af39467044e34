// The network manager's online sessions on one machine, with the online
// services on a hub of the test's own: the lobby list as session rows, the
// join of the chosen lobby, invitations, and what ending a session clears.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "NetworkTestSupport.h"
#include "engine/time/VDefaultTimer.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "multiplayer/VantelDirectoryServerSession.h"
#include "multiplayer/VantelSessionInfoDataObject.h"
#include "net/SocketLayer.h"
#include "online/SteamApi.h"

namespace {
using S = VantelStates;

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
    OnlineSettings::setHubFolder(hub.str());
    OnlineSettings::setUser(1, "Tester");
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

  // Asks for the list and lets its answer come.
  void list() {
    rows.rows.clear();
    network->refreshSessionList();
    SteamAPI_RunCallbacks();
  }

  TempFolder hub;
  RakNet::RakPeerInterface* peer = nullptr;
  Rows rows;
  CSteamID created;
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
  // Places in the lobby as the online services keep them.
  auto place = [&](std::uint64_t account, bool taken) {
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open((hub.str() + "/hub.sqlite").c_str(), &file), SQLITE_OK);
    const std::string lobby = std::to_string(own.GetAccountNumber()), user = std::to_string(account);
    const std::string sql =
        taken ? "INSERT INTO lobby_members(lobby, account, pid) VALUES(" + lobby + ", " + user + ", " +
                    std::to_string(::getpid()) + ")"
              : "DELETE FROM lobby_members WHERE lobby = " + lobby + " AND account = " + user;
    EXPECT_EQ(sqlite3_exec(file, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(file);
  };
  VantelDirectoryServerSession& online = network->getOnlineSession();
  const CSteamID member = CSteamID::Individual(2), stranger = CSteamID::Individual(3),
                 next = CSteamID::Individual(4);
  RakNet::SystemAddress address;
  online.onJoinRequest(stranger);
  EXPECT_FALSE(online.getAnsweredJoiner().IsValid());
  EXPECT_FALSE(network->isSocketLayerOverrideInstalled());

  place(2, true);
  online.onJoinRequest(member);
  EXPECT_EQ(online.getAnsweredJoiner(), member);
  ASSERT_TRUE(network->getPeerAddress(member, address));
  EXPECT_FALSE(online.isPolling());
  for (const CSteamID later : {stranger, member, next}) {
    online.onJoinRequest(later);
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
  online.onJoinRequest(member);
  EXPECT_FALSE(online.getAnsweredJoiner().IsValid());
  place(4, true);
  online.onJoinRequest(next);
  EXPECT_EQ(online.getAnsweredJoiner(), next);
  EXPECT_TRUE(network->getPeerAddress(next, address));
  EXPECT_FALSE(network->getPeerAddress(member, address));

  // Asking again does not lengthen its wait: its game never tries to
  // connect, and within seconds of its answer it loses the place too.
  online.runWaits(VantelDirectoryServerSession::MEMBER_WAIT_SECONDS / 2);
  online.onJoinRequest(next);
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
