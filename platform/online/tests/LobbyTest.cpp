#include "OnlineTestSupport.h"
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Registered like the game's online session: callbacks, not call results.
struct LobbyListener {
  LobbyListener()
      : created(this, &LobbyListener::onCreated), listed(this, &LobbyListener::onListed),
        joinRequested(this, &LobbyListener::onJoinRequested) {
    SteamAPI_RegisterCallback(&created, LobbyCreated_t::kCallbackId);
    SteamAPI_RegisterCallback(&listed, LobbyMatchList_t::kCallbackId);
    SteamAPI_RegisterCallback(&joinRequested, GameLobbyJoinRequested_t::kCallbackId);
  }
  void onCreated(LobbyCreated_t* e) { createdEvents.push_back(*e); }
  void onListed(LobbyMatchList_t* e) {
    lists.emplace_back();
    for (std::uint32_t i = 0; i < e->lobbiesMatching; ++i)
      lists.back().push_back(SteamMatchmaking()->GetLobbyByIndex(static_cast<int>(i)));
  }
  void onJoinRequested(GameLobbyJoinRequested_t* e) { joinRequests.push_back(*e); }

  SteamCallback<LobbyListener, LobbyCreated_t> created;
  SteamCallback<LobbyListener, LobbyMatchList_t> listed;
  SteamCallback<LobbyListener, GameLobbyJoinRequested_t> joinRequested;
  std::vector<LobbyCreated_t> createdEvents;
  std::vector<std::vector<CSteamID>> lists;
  std::vector<GameLobbyJoinRequested_t> joinRequests;
};

class Lobbies : public OnlineTest {
protected:
  std::vector<CSteamID> list() {
    SteamMatchmaking()->RequestLobbyList();
    SteamAPI_RunCallbacks();
    EXPECT_FALSE(listener.lists.empty());
    return listener.lists.empty() ? std::vector<CSteamID>{} : listener.lists.back();
  }
  CSteamID create() {
    SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 2);
    SteamAPI_RunCallbacks();
    EXPECT_FALSE(listener.createdEvents.empty());
    return listener.createdEvents.empty() ? CSteamID() : listener.createdEvents.back().lobby;
  }
  // A pid that belonged to a process that has ended.
  static pid_t deadPid() {
    pid_t child = ::fork();
    if (child == 0)
      ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
  }

  LobbyListener listener;
};

TEST_F(Lobbies, CreateWriteListReadAndLeave) {
  EXPECT_TRUE(list().empty());
  CSteamID lobby = create();
  ASSERT_EQ(listener.createdEvents.size(), 1u);
  EXPECT_EQ(listener.createdEvents[0].result, k_EResultOK);
  EXPECT_TRUE(lobby.IsValid());
  EXPECT_TRUE(lobby.IsLobby());

  std::string serverId = std::to_string(SteamUser()->GetSteamID().ConvertToUint64());
  EXPECT_TRUE(SteamMatchmaking()->SetLobbyData(lobby, "serverID", serverId.c_str()));
  EXPECT_TRUE(SteamMatchmaking()->SetLobbyData(lobby, "broadcast", "My session|0112|SECRET"));
  EXPECT_TRUE(SteamMatchmaking()->SetLobbyData(lobby, "broadcast", "My session|0112|"));

  EXPECT_EQ(list(), std::vector<CSteamID>{lobby});
  EXPECT_EQ(SteamMatchmaking()->GetLobbyByIndex(1), CSteamID());
  EXPECT_EQ(SteamMatchmaking()->GetLobbyByIndex(-1), CSteamID());
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "serverID"), serverId.c_str());
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "broadcast"), "My session|0112|");
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "missing"), "");

  SteamMatchmaking()->LeaveLobby(lobby);
  EXPECT_TRUE(list().empty());
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "serverID"), "");
}

TEST_F(Lobbies, ALobbyIsCreatedOnlyWhenTheAnswerComes) {
  SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 2);
  EXPECT_TRUE(openHub()->lobbies().empty());
  SteamAPI_RunCallbacks();
  EXPECT_EQ(openHub()->lobbies().size(), 1u);
}

TEST_F(Lobbies, FailedCreationsMakeNoLobby) {
  OnlineSettings::failNextRequests(OnlineRequest::CreateLobby);
  SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 2);
  SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 0);
  SteamAPI_RunCallbacks();
  ASSERT_EQ(listener.createdEvents.size(), 2u);
  EXPECT_NE(listener.createdEvents[0].result, k_EResultOK);
  EXPECT_NE(listener.createdEvents[1].result, k_EResultOK);
  EXPECT_FALSE(listener.createdEvents[0].lobby.IsValid());
  EXPECT_TRUE(openHub()->lobbies().empty());

  OnlineSettings::failNextRequests(OnlineRequest::LobbyList);
  SteamMatchmaking()->RequestLobbyList();
  SteamAPI_RunCallbacks();
  EXPECT_TRUE(listener.lists.back().empty());
}

TEST_F(Lobbies, OnlyTheOwnerWritesAndLeavesALobby) {
  auto db = openHub();
  std::uint64_t number = *db->createLobby(2, 0, 2);
  ASSERT_TRUE(db->setLobbyData(number, "sessionName", "Theirs"));
  CSteamID lobby = CSteamID::Lobby(number);
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(lobby, "sessionName", "Mine"));
  EXPECT_TRUE(said("only the owner"));
  SteamMatchmaking()->LeaveLobby(lobby);
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "sessionName"), "Theirs");
  EXPECT_EQ(list(), std::vector<CSteamID>{lobby});

  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(CSteamID::Lobby(999), "k", "v"));
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(SteamUser()->GetSteamID(), "k", "v"));
}

TEST_F(Lobbies, RefusesEmptyKeysAndOversizedData) {
  CSteamID lobby = create();
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(lobby, "", "v"));
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(lobby, std::string(256, 'k').c_str(), "v"));
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(lobby, "k", std::string(8193, 'v').c_str()));
  EXPECT_TRUE(SteamMatchmaking()->SetLobbyData(lobby, "k", std::string(8192, 'v').c_str()));
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(lobby, nullptr, "v"));
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, nullptr), "");
}

TEST_F(Lobbies, LobbiesOfEndedProcessesAreNotListedAndAreRemoved) {
  auto db = openHub();
  std::uint64_t alive = *db->createLobby(2, ::getppid(), 2);
  std::uint64_t fixture = *db->createLobby(3, 0, 2);
  std::uint64_t dead = *db->createLobby(4, deadPid(), 2);
  EXPECT_EQ(list(), (std::vector<CSteamID>{CSteamID::Lobby(alive), CSteamID::Lobby(fixture)}));
  EXPECT_FALSE(db->lobby(dead));
}

TEST_F(Lobbies, ShutdownLeavesTheUsersLobbiesAndAStartClearsStaleOnes) {
  CSteamID lobby = create();
  auto db = openHub();
  std::uint64_t others = *db->createLobby(2, 0, 2);
  SteamAPI_Shutdown();
  EXPECT_FALSE(db->lobby(lobby.GetAccountNumber()));
  EXPECT_TRUE(db->lobby(others));

  // An earlier run of user 1 that did not shut down left one behind.
  std::uint64_t stale = *db->createLobby(1, ::getppid(), 2);
  std::uint64_t fixture = *db->createLobby(1, 0, 2); // the hub tool's: no process owns it
  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_FALSE(db->lobby(stale));
  EXPECT_TRUE(db->lobby(others));
  EXPECT_TRUE(db->lobby(fixture));
}

TEST_F(Lobbies, TheInviteDialogInvitesEveryFriend) {
  auto db = openHub();
  ASSERT_TRUE(db->addFriendship(1, 2));
  ASSERT_TRUE(db->addFriendship(1, 3));
  CSteamID lobby = create();
  SteamFriends()->ActivateGameOverlayInviteDialog(lobby);
  for (std::uint64_t friendAccount : {2u, 3u}) {
    auto invitations = db->takeInvitations(friendAccount);
    ASSERT_EQ(invitations.size(), 1u);
    EXPECT_EQ(invitations[0].lobby, lobby.GetAccountNumber());
    EXPECT_EQ(invitations[0].from, 1u);
  }
  SteamFriends()->ActivateGameOverlayInviteDialog(CSteamID::Lobby(777));
  EXPECT_TRUE(db->takeInvitations(2).empty());
}

// The look at the invitations runs every frame through one kept statement:
// each look must see what another process wrote since the last one, and a
// look must leave nothing open that keeps a writer waiting.
TEST_F(Lobbies, EachLookAtTheInvitationsSeesWhatAnotherProcessWroteSinceTheLastOne) {
  auto mine = openHub();
  auto other = openHub();
  std::uint64_t lobby = *other->createLobby(2, 0, 2);
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(mine->takeInvitations(1).empty()) << "round " << round;
    ASSERT_TRUE(other->addInvitation(lobby, 2, 1)) << "round " << round;
    auto taken = mine->takeInvitations(1);
    ASSERT_EQ(taken.size(), 1u) << "round " << round;
    EXPECT_EQ(taken[0].lobby, lobby);
  }
}

TEST_F(Lobbies, AnInvitationArrivesOnceInThePumpAsAnAcceptedJoinRequest) {
  auto db = openHub();
  std::uint64_t lobby = *db->createLobby(2, 0, 2);
  std::uint64_t gone = *db->createLobby(2, 0, 2);
  ASSERT_TRUE(db->addInvitation(gone, 2, 1));
  ASSERT_TRUE(db->addInvitation(lobby, 2, 1));
  ASSERT_TRUE(db->removeLobby(gone));
  EXPECT_TRUE(listener.joinRequests.empty());
  SteamAPI_RunCallbacks();
  ASSERT_EQ(listener.joinRequests.size(), 1u);
  EXPECT_EQ(listener.joinRequests[0].lobby, CSteamID::Lobby(lobby));
  EXPECT_EQ(listener.joinRequests[0].friendId, CSteamID::Individual(2));
  SteamAPI_RunCallbacks();
  EXPECT_EQ(listener.joinRequests.size(), 1u);
}

} // namespace
