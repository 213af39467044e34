/*
 * Tests the command-line hub tool, run as a child process against a temporary hub folder, together
 * with the in-process services that read the same hub. tool() builds a shell command, collects
 * what it prints to stdout and returns its exit code. startAs() then starts the services as one
 * account, so a test can check that what the tool seeded is what the API sees, and that dump
 * reflects changes made from either side.
 */
#include "OnlineTestSupport.h"
#include <cstdio>
#include <sys/wait.h>

namespace {

class HubTool : public ::testing::Test {
protected:
  void TearDown() override {
    // Shutting down and resetting the settings keeps one test's running services or settings out
    // of the next test.
    SteamAPI_Shutdown();
    OnlineSettings::reset();
  }
  // Runs the tool on the test's hub; its exit code and what it printed.
  int tool(const std::string& arguments, std::string* out = nullptr) {
    // Arguments are spliced into the shell command as they are, so callers quote words that
    // contain spaces. Stderr is discarded, so *out holds stdout only.
    std::string command =
        std::string("'") + TORVALEN_ONLINE_TOOL + "' --hub '" + hub.str() + "' " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
      return -1;
    std::string text;
    char buffer[4096];
    std::size_t n;
    // Reading continues until fread returns 0, which happens at end of output or on a read error.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      text.append(buffer, n);
    int status = ::pclose(pipe);
    if (out)
      *out = text;
    // A tool ended by a signal returns -1, as a failed popen does, so it can never match an
    // expected exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void startAs(std::uint64_t account) {
    // Resetting first keeps settings from earlier steps from carrying into this start.
    OnlineSettings::reset();
    OnlineSettings::setEnabled(true);
    OnlineSettings::setHubFolder(hub.str());
    OnlineSettings::setUser(account);
    ASSERT_TRUE(SteamAPI_Init());
  }

  TempFolder hub;
};

struct Seen {
  void onList(LobbyMatchList_t* e, bool) { lobbies = e->lobbiesMatching; }
  void onDownload(LeaderboardScoresDownloaded_t* e, bool) {
    for (int i = 0; i < e->entryCount; ++i) {
      LeaderboardEntry_t entry;
      // Entries are read inside the handler, while the download handle is valid.
      SteamUserStats()->GetDownloadedLeaderboardEntry(e->entries, i, &entry);
      names.push_back(SteamFriends()->GetFriendPersonaName(entry.user) + std::string(":") +
                      std::to_string(entry.score));
    }
  }
  void onJoin(GameLobbyJoinRequested_t* e) { invitedTo = e->lobby; }
  std::uint32_t lobbies = 0;
  std::vector<std::string> names;
  CSteamID invitedTo;
};

TEST_F(HubTool, SeedsFixturesTheServicesSee) {
  for (const char* command :
       {"user 1 --persona Alice", "user 2 --persona 'Bob the Builder'", "user 3 --persona Carol", "friends 1 2",
        "score 'Highscore storymode easy' 2 500", "score 'Highscore storymode easy' 3 900",
        "stat 1 defeated_enemies 1001", "achievement 1 ManyEnemies"})
    ASSERT_EQ(tool(command), 0) << command;
  std::string lobbyId;
  ASSERT_EQ(tool("lobby 2 'broadcast=Bobs game|0112|' sessionName=Bobs", &lobbyId), 0);
  // The lobby command prints the new lobby's id on its first line; only that line is kept.
  lobbyId = lobbyId.substr(0, lobbyId.find('\n'));
  ASSERT_EQ(tool("invite 2 1 " + lobbyId), 0);
  // Only accounts 1 and 2 were made friends, so an invitation from 3 to 1 is refused.
  ASSERT_NE(tool("invite 3 1 " + lobbyId), 0) << "Carol is no friend of Alice's";
  ASSERT_EQ(tool("accept 1 " + lobbyId), 0);
  // Appending 9 makes a different id, one for which no invitation waits.
  ASSERT_NE(tool("accept 1 " + lobbyId + "9"), 0) << "no invitation to that lobby waits";

  startAs(1);
  EXPECT_STREQ(SteamFriends()->GetPersonaName(), "Alice");
  std::int32_t enemies = 0;
  EXPECT_TRUE(SteamUserStats()->GetStat("defeated_enemies", &enemies));
  EXPECT_EQ(enemies, 1001);
  bool many = false;
  EXPECT_TRUE(SteamUserStats()->GetAchievement("ManyEnemies", &many));
  EXPECT_TRUE(many);

  Seen seen;
  SteamCallResult<Seen, LobbyMatchList_t> list;
  SteamCallResult<Seen, LeaderboardScoresDownloaded_t> download;
  SteamCallback<Seen, GameLobbyJoinRequested_t> join(&seen, &Seen::onJoin);
  SteamAPI_RegisterCallback(&join, GameLobbyJoinRequested_t::kCallbackId);
  list.set(SteamMatchmaking()->RequestLobbyList(), &seen, &Seen::onList);
  download.set(SteamUserStats()->DownloadLeaderboardEntries(1, k_ELeaderboardDataRequestGlobal, 1, 10), &seen,
               &Seen::onDownload);
  SteamAPI_RunCallbacks();
  // Bob's lobby is the only one. The accepted invitation arrives as a GameLobbyJoinRequested event
  // for that lobby.
  EXPECT_EQ(seen.lobbies, 1u);
  CSteamID lobby(std::stoull(lobbyId));
  EXPECT_EQ(SteamMatchmaking()->GetLobbyByIndex(0), lobby);
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "broadcast"), "Bobs game|0112|");
  EXPECT_EQ(seen.invitedTo, lobby);
  // Entries come best score first, so Carol's 900 comes before Bob's 500, each shown under the
  // persona the tool seeded.
  EXPECT_EQ(seen.names, (std::vector<std::string>{"Carol:900", "Bob the Builder:500"}));

  std::string dump;
  ASSERT_EQ(tool("dump", &dump), 0);
  for (const char* part : {"1 \"Alice\" online", "2 \"Bob the Builder\" online", "  1 2\n", "  2 1\n",
                           "1 \"defeated_enemies\" 1001", "1 \"ManyEnemies\"", "1. 3 900", "2. 2 500",
                           "\"sessionName\" = \"Bobs\""})
    EXPECT_NE(dump.find(part), std::string::npos) << part << "\n" << dump;
  // Starting as user 1 consumed the accepted invitation, so the dump no longer lists a lobby under
  // invitations.
  EXPECT_EQ(dump.find("invitations\n  lobby"), std::string::npos) << "the invitation was taken";
}

TEST_F(HubTool, DumpsRemoteStorageAndQuotesTextSafely) {
  ASSERT_EQ(tool("user 4 --persona 'two\"quotes\\'"), 0);
  startAs(4);
  ASSERT_TRUE(SteamRemoteStorage()->FileWrite("saves/global.sav", "12345", 5));
  std::string dump;
  ASSERT_EQ(tool("dump", &dump), 0);
  // The quote and the backslash in the persona are each escaped with a backslash in the dump.
  EXPECT_NE(dump.find("4 \"two\\\"quotes\\\\\" online"), std::string::npos) << dump;
  EXPECT_NE(dump.find("storage\n  4 saves/global.sav 5\n"), std::string::npos) << dump;
}

TEST_F(HubTool, ChangesLoggedOnAndLeaderboards) {
  startAs(1);
  ASSERT_EQ(tool("user 1 --offline"), 0);
  // The tool's change is seen by the running services at once, without a pump in between.
  EXPECT_FALSE(SteamUser()->BLoggedOn());
  ASSERT_EQ(tool("user 1 --online"), 0);
  EXPECT_TRUE(SteamUser()->BLoggedOn());
  ASSERT_EQ(tool("board 'fastest lap' --ascending"), 0);
  ASSERT_EQ(tool("remove-board 'Highscore storymode normal'"), 0);
  std::string dump;
  ASSERT_EQ(tool("dump", &dump), 0);
  EXPECT_NE(dump.find("\"fastest lap\" ascending"), std::string::npos);
  EXPECT_EQ(dump.find("Highscore storymode normal\""), std::string::npos);
}

// A hub whose tables cannot be read is not dumped as an empty one.
TEST_F(HubTool, DumpOfADamagedHubFails) {
  ASSERT_EQ(tool("user 1 --persona Alice"), 0);
  ASSERT_EQ(tool("score 'Highscore storymode easy' 1 500"), 0);
  // Only the first page (the header and the table list) is left.
  std::filesystem::resize_file(hub.path() / "hub.sqlite", 4096);
  std::string dump;
  // The dump fails with exit code 1 and stops before the storage section, so a damaged hub never
  // looks empty.
  EXPECT_EQ(tool("dump", &dump), 1) << dump;
  EXPECT_EQ(dump.find("storage"), std::string::npos) << dump;
}

TEST_F(HubTool, RejectsBadInputWithoutChangingTheHub) {
  EXPECT_EQ(tool("frobnicate"), 2);
  // Unknown words are refused before the hub file is opened or created.
  EXPECT_FALSE(std::filesystem::exists(hub.path() / "hub.sqlite")) << "an unknown command created the hub";
  // The exit code: 2 for words the tool does not take, 1 for a command the
  // hub cannot carry out.
  const struct {
    const char* command;
    int code;
  } cases[] = {
      {"user 0", 2},
      {"user abc", 2},
      {"score 'no such board' 1 5", 1},
      {"score 'Highscore storymode easy' 1 99999999999", 2},
      {"stat 1 nonsense 5", 1},
      {"lobby 1 novalue", 2},
      {"invite 1 2 12345", 1},
      {"friends 1 1", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tool(c.command), c.code) << c.command;
  std::string dump;
  ASSERT_EQ(tool("dump", &dump), 0);
  // After every rejected command, the section headers follow one another with nothing between
  // them, so no rejected command wrote anything.
  EXPECT_NE(dump.find("users\nfriends\nstats\nachievements\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("lobbies\ninvitations\n"), std::string::npos) << dump;
}

} // namespace
