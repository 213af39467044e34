/*
 * Tests the lobby, friend and invitation services against a hub database in a temporary folder,
 * running as user 1 through the OnlineTest fixture. LobbyListener registers for the lobby-created,
 * lobby-list and join-request callbacks and records each event. The Lobbies fixture's list() and
 * create() make a request, pump callbacks once with SteamAPI_RunCallbacks, and return the newest
 * recorded answer. Most tests also open a second hub connection with openHub(), as another process
 * would. They use it to plant lobbies, friendships and invitations, or to check rows, and then
 * look at what the services report after the next pump.
 */
#include "OnlineTestSupport.h"
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Registered like the game's online session: callbacks, not call results.
struct LobbyListener {
  // The three SteamCallback members are constructed in the initializer list before the body runs.
  // Each is bound to this listener and one handler, so its address is ready to hand to
  // SteamAPI_RegisterCallback.
  LobbyListener()
      : created(this, &LobbyListener::onCreated), listed(this, &LobbyListener::onListed),
        joinRequested(this, &LobbyListener::onJoinRequested) {
    SteamAPI_RegisterCallback(&created, LobbyCreated_t::kCallbackId);
    SteamAPI_RegisterCallback(&listed, LobbyMatchList_t::kCallbackId);
    SteamAPI_RegisterCallback(&joinRequested, GameLobbyJoinRequested_t::kCallbackId);
  }
  void onCreated(LobbyCreated_t* e) { createdEvents.push_back(*e); }
  // The event carries only a count, so the lobby IDs are read back by index inside the callback. A
  // count of 0 still appends an empty list, which lets a test tell an answer with no lobbies from
  // no answer at all.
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
  // One entry per list answer, in arrival order; list() reads only the last one.
  std::vector<std::vector<CSteamID>> lists;
  std::vector<GameLobbyJoinRequested_t> joinRequests;
};

class Lobbies : public OnlineTest {
protected:
  // One pump is expected to deliver the answer. If none came, the expectation fails and an empty
  // vector is returned instead of reading back() of an empty vector.
  std::vector<CSteamID> list() {
    SteamMatchmaking()->RequestLobbyList();
    SteamAPI_RunCallbacks();
    EXPECT_FALSE(listener.lists.empty());
    return listener.lists.empty() ? std::vector<CSteamID>{} : listener.lists.back();
  }
  // Like list(): if no creation event arrived, it returns a default CSteamID, which is not valid.
  CSteamID create() {
    SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 2);
    SteamAPI_RunCallbacks();
    EXPECT_FALSE(listener.createdEvents.empty());
    return listener.createdEvents.empty() ? CSteamID() : listener.createdEvents.back().lobby;
  }
  // A pid that belonged to a process that has ended.
  static pid_t deadPid() {
    // The child exits at once and waitpid reaps it. The returned pid then names a process that has
    // ended, and tests use it as the process of lobby or member rows that must count as gone.
    pid_t child = ::fork();
    if (child == 0)
      ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
  }

  LobbyListener listener;
};

// The list is checked empty before creating, so the later one-element list can only hold this
// test's lobby.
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
  // Same key again: the second value replaces the first, as the read further down shows.
  EXPECT_TRUE(SteamMatchmaking()->SetLobbyData(lobby, "broadcast", "My session|0112|"));

  EXPECT_EQ(list(), std::vector<CSteamID>{lobby});
  // The last list held one lobby, so index 1 and index -1 are both out of range and give the
  // default ID.
  EXPECT_EQ(SteamMatchmaking()->GetLobbyByIndex(1), CSteamID());
  EXPECT_EQ(SteamMatchmaking()->GetLobbyByIndex(-1), CSteamID());
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "serverID"), serverId.c_str());
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "broadcast"), "My session|0112|");
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "missing"), "");

  // The owner's leave removes the lobby itself, and its data with it.
  SteamMatchmaking()->LeaveLobby(lobby);
  EXPECT_TRUE(list().empty());
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "serverID"), "");
}

// CreateLobby only queues the request; the hub row appears during the pump that delivers the
// answer.
TEST_F(Lobbies, ALobbyIsCreatedOnlyWhenTheAnswerComes) {
  SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 2);
  EXPECT_TRUE(openHub()->lobbies().empty());
  SteamAPI_RunCallbacks();
  EXPECT_EQ(openHub()->lobbies().size(), 1u);
}

TEST_F(Lobbies, FailedCreationsMakeNoLobby) {
  // The first create is failed through OnlineSettings, and the second asks for 0 places. Each
  // still answers with a LobbyCreated event carrying a non-OK result, and neither leaves a row in
  // the hub.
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
  // A failed list request still delivers a list event, with no lobbies.
  EXPECT_TRUE(listener.lists.back().empty());
}

TEST_F(Lobbies, OnlyTheOwnerWritesAndLeavesALobby) {
  auto db = openHub();
  // createLobby takes the owner account, the owner's pid (0 here) and the number of places. This
  // lobby belongs to user 2, not to the user running the services.
  std::uint64_t number = *db->createLobby(2, 0, 2);
  ASSERT_TRUE(db->setLobbyData(number, "sessionName", "Theirs"));
  CSteamID lobby = CSteamID::Lobby(number);
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(lobby, "sessionName", "Mine"));
  EXPECT_TRUE(said("only the owner"));
  // A non-owner's leave changes nothing: the data and the listing stay.
  SteamMatchmaking()->LeaveLobby(lobby);
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "sessionName"), "Theirs");
  EXPECT_EQ(list(), std::vector<CSteamID>{lobby});

  // A lobby number with no row, and an individual user's ID instead of a lobby, are both refused.
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(CSteamID::Lobby(999), "k", "v"));
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(SteamUser()->GetSteamID(), "k", "v"));
}

TEST_F(Lobbies, RefusesEmptyKeysAndOversizedData) {
  CSteamID lobby = create();
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(lobby, "", "v"));
  // Keys of 256 characters and values of 8193 are refused, while a value of exactly 8192 is
  // accepted. A null key is refused on write and reads back as "".
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(lobby, std::string(256, 'k').c_str(), "v"));
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(lobby, "k", std::string(8193, 'v').c_str()));
  EXPECT_TRUE(SteamMatchmaking()->SetLobbyData(lobby, "k", std::string(8192, 'v').c_str()));
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyData(lobby, nullptr, "v"));
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, nullptr), "");
}

TEST_F(Lobbies, LobbiesOfEndedProcessesAreNotListedAndAreRemoved) {
  auto db = openHub();
  // The parent's pid stands for a running process, and pid 0 for a row that no process owns. Both
  // are listed in creation order. Listing also deletes the row whose process has ended.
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
  // Shutdown removes only user 1's lobbies; user 2's row survives. TearDown calls Shutdown again
  // after the re-init below.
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
  // The dialog leaves an invitation for each friend, but takeInvitations hands one out only after
  // acceptInvitation. The loop checks both friends that way.
  SteamFriends()->ActivateGameOverlayInviteDialog(lobby);
  for (std::uint64_t friendAccount : {2u, 3u}) {
    EXPECT_TRUE(db->takeInvitations(friendAccount).empty()) << "it waits for the friend to accept it";
    ASSERT_TRUE(db->acceptInvitation(lobby.GetAccountNumber(), friendAccount));
    auto invitations = db->takeInvitations(friendAccount);
    ASSERT_EQ(invitations.size(), 1u);
    EXPECT_EQ(invitations[0].lobby, lobby.GetAccountNumber());
    EXPECT_EQ(invitations[0].from, 1u);
  }
  // A lobby with no row yields no invitation.
  SteamFriends()->ActivateGameOverlayInviteDialog(CSteamID::Lobby(777));
  EXPECT_TRUE(db->takeInvitations(2).empty());
}

// A host tells its friends from everyone else: friendships are read as the
// hub holds them now, both ways, and only for the relationship asked for.
TEST_F(Lobbies, HasFriendNamesOnlyTheUsersOwnFriends) {
  // The friendship is stored once, from user 2's side. The cases show it read from user 1's side,
  // only with the immediate flag, and never for a stranger, for the user himself, for a lobby ID
  // with the same account number, or for an invalid ID.
  auto db = openHub();
  ASSERT_TRUE(db->addFriendship(2, 1)); // made from the other side
  struct Case {
    CSteamID user;
    int flags;
    bool isFriend;
  };
  for (const Case& c :
       {Case{CSteamID::Individual(2), k_EFriendFlagImmediate, true}, Case{CSteamID::Individual(2), 0, false},
        Case{CSteamID::Individual(3), k_EFriendFlagImmediate, false},
        Case{CSteamID::Individual(1), k_EFriendFlagImmediate, false},
        Case{CSteamID::Lobby(2), k_EFriendFlagImmediate, false},
        Case{CSteamID(), k_EFriendFlagImmediate, false}}) {
    SCOPED_TRACE(c.user.ConvertToUint64());
    EXPECT_EQ(SteamFriends()->HasFriend(c.user, c.flags), c.isFriend);
  }
  // A friendship made while the user is online counts at once.
  ASSERT_TRUE(db->addFriendship(1, 3));
  EXPECT_TRUE(SteamFriends()->HasFriend(CSteamID::Individual(3), k_EFriendFlagImmediate));
  // The same friends as a list, read at once.
  ASSERT_EQ(SteamFriends()->GetFriendCount(k_EFriendFlagImmediate), 2);
  EXPECT_EQ(SteamFriends()->GetFriendByIndex(0, k_EFriendFlagImmediate), CSteamID::Individual(2));
  EXPECT_EQ(SteamFriends()->GetFriendByIndex(1, k_EFriendFlagImmediate), CSteamID::Individual(3));
  for (int outside : {-1, 2})
    EXPECT_FALSE(SteamFriends()->GetFriendByIndex(outside, k_EFriendFlagImmediate).IsValid()) << outside;
  EXPECT_FALSE(SteamFriends()->GetFriendByIndex(0, 0).IsValid());
  EXPECT_EQ(SteamFriends()->GetFriendCount(0), 0);
}

// The look at the invitations runs every frame through one kept statement:
// each look must see what another process wrote since the last one, and a
// look must leave nothing open that keeps a writer waiting.
TEST_F(Lobbies, EachLookAtTheInvitationsSeesWhatAnotherProcessWroteSinceTheLastOne) {
  // Two connections stand in for two processes. Each round starts empty, so an invitation that was
  // taken is not returned again. Three rounds show that the repeated look keeps seeing new rows.
  auto mine = openHub();
  auto other = openHub();
  std::uint64_t lobby = *other->createLobby(2, 0, 2);
  ASSERT_TRUE(other->addFriendship(1, 2));
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(mine->takeInvitations(1).empty()) << "round " << round;
    ASSERT_TRUE(other->addInvitation(lobby, 2, 1)) << "round " << round;
    ASSERT_TRUE(other->acceptInvitation(lobby, 1)) << "round " << round;
    auto taken = mine->takeInvitations(1);
    ASSERT_EQ(taken.size(), 1u) << "round " << round;
    EXPECT_EQ(taken[0].lobby, lobby);
  }
}

// Both invitations are accepted, but one lobby is removed before the pump, so only the live
// lobby's invitation reaches the listener. A second pump adds nothing.
TEST_F(Lobbies, AnInvitationArrivesOnceInThePumpAsAnAcceptedJoinRequest) {
  auto db = openHub();
  ASSERT_TRUE(db->addFriendship(1, 2));
  std::uint64_t lobby = *db->createLobby(2, 0, 2);
  std::uint64_t gone = *db->createLobby(2, 0, 2);
  ASSERT_TRUE(db->addInvitation(gone, 2, 1));
  ASSERT_TRUE(db->addInvitation(lobby, 2, 1));
  ASSERT_TRUE(db->acceptInvitation(gone, 1));
  ASSERT_TRUE(db->acceptInvitation(lobby, 1));
  ASSERT_TRUE(db->removeLobby(gone));
  EXPECT_TRUE(listener.joinRequests.empty());
  SteamAPI_RunCallbacks();
  ASSERT_EQ(listener.joinRequests.size(), 1u);
  EXPECT_EQ(listener.joinRequests[0].lobby, CSteamID::Lobby(lobby));
  EXPECT_EQ(listener.joinRequests[0].friendId, CSteamID::Individual(2));
  SteamAPI_RunCallbacks();
  EXPECT_EQ(listener.joinRequests.size(), 1u);
}

// What reaches the game as an accepted invitation: only what a friend of
// the user sent and the user accepted, however the rows came into the hub
// (anyone on the machine can write the hub's file).
TEST_F(Lobbies, OnlyAFriendsInvitationTheUserAcceptedReachesTheGame) {
  // User 3 exists in the hub but is not user 1's friend.
  auto db = openHub();
  ASSERT_TRUE(db->addFriendship(1, 2));
  ASSERT_TRUE(db->ensureUser(3, "Stranger"));
  const std::uint64_t lobby = *db->createLobby(3, 0, 2);
  EXPECT_FALSE(db->addInvitation(lobby, 3, 1)) << "a stranger cannot leave one";
  // With no invitation waiting for user 1 on that lobby, there is nothing to accept.
  EXPECT_FALSE(db->acceptInvitation(lobby, 1)) << "none waits";
  ASSERT_TRUE(db->addInvitation(lobby, 2, 1));
  SteamAPI_RunCallbacks();
  EXPECT_TRUE(listener.joinRequests.empty()) << "not accepted yet";
  // The stranger's own row, marked accepted, written straight into the file:
  // dropped unseen.
  sqlite3* file = nullptr;
  // The 5000 ms busy timeout makes this connection wait on locks held by the other connections
  // instead of failing at once. The row goes in already accepted, bypassing addInvitation's
  // checks.
  ASSERT_EQ(sqlite3_open((hub.str() + "/hub.sqlite").c_str(), &file), SQLITE_OK);
  sqlite3_busy_timeout(file, 5000);
  const std::string row = "INSERT INTO invitations(lobby, from_account, to_account, accepted) VALUES(" +
                          std::to_string(lobby) + ", 3, 1, 1)";
  EXPECT_EQ(sqlite3_exec(file, row.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(file);
  SteamAPI_RunCallbacks();
  EXPECT_TRUE(listener.joinRequests.empty());
  // The friend's, once accepted, comes once.
  ASSERT_TRUE(db->acceptInvitation(lobby, 1));
  // Two pumps after one acceptance still give exactly one join request.
  SteamAPI_RunCallbacks();
  SteamAPI_RunCallbacks();
  ASSERT_EQ(listener.joinRequests.size(), 1u);
  EXPECT_EQ(listener.joinRequests[0].friendId, CSteamID::Individual(2));
}

TEST_F(Lobbies, MembersJoinUpToTheLobbysPlacesAndLeaveThem) {
  struct Entered {
    // failed is set when the call result could not be delivered. The response then stays an error
    // whatever the event holds.
    void on(LobbyEnter_t* e, bool failed) {
      response = failed ? k_EChatRoomEnterResponseError : e->response;
      lobby = e->lobby;
    }
    EChatRoomEnterResponse response = k_EChatRoomEnterResponseError;
    CSteamID lobby;
  };
  auto db = openHub();
  const std::uint64_t two = *db->createLobby(2, 0, 2);
  // Each join binds a fresh call result to a local Entered and pumps once. The answer's lobby ID
  // must match the one asked for.
  auto join = [&](CSteamID lobby) {
    Entered entered;
    SteamCallResult<Entered, LobbyEnter_t> answer;
    answer.set(SteamMatchmaking()->JoinLobby(lobby), &entered, &Entered::on);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(entered.lobby, lobby);
    return entered.response;
  };
  // User 1 (this process) takes the one place besides the owner's.
  EXPECT_EQ(join(CSteamID::Lobby(two)), k_EChatRoomEnterResponseSuccess);
  // A second join by the same user takes no new place: the count stays at 2.
  EXPECT_EQ(join(CSteamID::Lobby(two)), k_EChatRoomEnterResponseSuccess) << "again: nothing changes";
  ASSERT_EQ(SteamMatchmaking()->GetNumLobbyMembers(CSteamID::Lobby(two)), 2);
  // Index 0 is the owner and index 1 the joiner; index 2 is past the members and gives the default
  // ID.
  EXPECT_EQ(SteamMatchmaking()->GetLobbyMemberByIndex(CSteamID::Lobby(two), 0), CSteamID::Individual(2));
  EXPECT_EQ(SteamMatchmaking()->GetLobbyMemberByIndex(CSteamID::Lobby(two), 1), CSteamID::Individual(1));
  EXPECT_EQ(SteamMatchmaking()->GetLobbyMemberByIndex(CSteamID::Lobby(two), 2), CSteamID());
  // Both places of lobby two are taken, so user 3 is refused.
  EXPECT_EQ(db->joinLobby(two, 3, ::getpid(), [](std::int64_t) { return true; }),
            online::HubDatabase::JoinOutcome::Full);
  // Leaving frees the place; so does a member's process that ended.
  SteamMatchmaking()->LeaveLobby(CSteamID::Lobby(two));
  EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(CSteamID::Lobby(two)), 1);
  // User 3 is recorded with a pid whose process has ended. The next join by user 1 succeeds and
  // leaves user 1 at index 1, with 2 members.
  EXPECT_EQ(db->joinLobby(two, 3, deadPid(), [](std::int64_t) { return true; }),
            online::HubDatabase::JoinOutcome::Joined);
  EXPECT_EQ(join(CSteamID::Lobby(two)), k_EChatRoomEnterResponseSuccess) << "user 3's process has ended";
  ASSERT_EQ(SteamMatchmaking()->GetNumLobbyMembers(CSteamID::Lobby(two)), 2);
  EXPECT_EQ(SteamMatchmaking()->GetLobbyMemberByIndex(CSteamID::Lobby(two), 1), CSteamID::Individual(1));
  EXPECT_EQ(db->joinLobby(two, 4, ::getpid(), [](std::int64_t) { return true; }),
            online::HubDatabase::JoinOutcome::Full);
  // Only the owner changes the places; members already in keep theirs.
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyMemberLimit(CSteamID::Lobby(two), 3));
  EXPECT_EQ(SteamMatchmaking()->GetLobbyMemberLimit(CSteamID::Lobby(two)), 2);
  // create() makes a lobby of 2 places owned by user 1, so user 3 fills it and user 4 is refused.
  const CSteamID own = create();
  EXPECT_EQ(db->joinLobby(own.GetAccountNumber(), 3, ::getpid(), [](std::int64_t) { return true; }),
            online::HubDatabase::JoinOutcome::Joined);
  EXPECT_EQ(db->joinLobby(own.GetAccountNumber(), 4, ::getpid(), [](std::int64_t) { return true; }),
            online::HubDatabase::JoinOutcome::Full);
  // A limit of 251 is refused, and 3 is accepted.
  EXPECT_FALSE(SteamMatchmaking()->SetLobbyMemberLimit(own, 251));
  ASSERT_TRUE(SteamMatchmaking()->SetLobbyMemberLimit(own, 3));
  EXPECT_EQ(SteamMatchmaking()->GetLobbyMemberLimit(own), 3);
  EXPECT_EQ(db->joinLobby(own.GetAccountNumber(), 4, ::getpid(), [](std::int64_t) { return true; }),
            online::HubDatabase::JoinOutcome::Joined);
  // The limit may drop below the current 3 members. They keep their places, and the next joiner is
  // refused.
  ASSERT_TRUE(SteamMatchmaking()->SetLobbyMemberLimit(own, 2));
  EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(own), 3);
  EXPECT_EQ(db->joinLobby(own.GetAccountNumber(), 5, ::getpid(), [](std::int64_t) { return true; }),
            online::HubDatabase::JoinOutcome::Full);
  // The owner's leave ends the lobby and every place in it.
  EXPECT_TRUE(db->removeLobby(two));
  EXPECT_EQ(join(CSteamID::Lobby(two)), k_EChatRoomEnterResponseDoesntExist);
  EXPECT_EQ(SteamMatchmaking()->GetNumLobbyMembers(CSteamID::Lobby(two)), 0);
}

} // namespace
