/*
 * Tests starting and stopping the services. SteamAPI_Init succeeds only when online is switched
 * on, the hub folder is usable and the user is valid. On failure it leaves every interface null,
 * reports through the message hook and SteamAPI_InitProblem, and leaves existing files unchanged.
 * Other tests cover settings taken from the environment, hubs of an earlier or newer layout, and
 * where the default hub folder lies. The fixture points the settings at a temporary folder,
 * collects messages, and on teardown stops the services and clears the environment variables the
 * tests set.
 */
#include "OnlineTestSupport.h"
#include <fstream>
#include <sqlite3.h>
#include <sstream>

namespace {

class Init : public ::testing::Test {
protected:
  void SetUp() override {
    OnlineSettings::reset();
    OnlineSettings::setEnabled(true);
    OnlineSettings::setHubFolder(hub.str());
    // Every message is kept so that said() can search for a phrase.
    OnlineSettings::setMessageHook([this](const std::string& m) { messages.push_back(m); });
  }
  void TearDown() override {
    SteamAPI_Shutdown();
    OnlineSettings::setMessageHook(nullptr);
    OnlineSettings::reset();
    ::unsetenv("TORVALEN_ONLINE_DISABLED");
    ::unsetenv("TORVALEN_ONLINE_USER");
    ::unsetenv("TORVALEN_ONLINE_HUB");
    ::unsetenv("TORVALEN_ONLINE_PERSONA");
  }
  bool said(const std::string& part) const {
    for (const auto& m : messages)
      if (m.find(part) != std::string::npos)
        return true;
    return false;
  }
  void expectNotRunning() {
    EXPECT_EQ(SteamUser(), nullptr);
    EXPECT_EQ(SteamUserStats(), nullptr);
    EXPECT_EQ(SteamRemoteStorage(), nullptr);
    EXPECT_EQ(SteamMatchmaking(), nullptr);
    EXPECT_EQ(SteamNetworking(), nullptr);
    EXPECT_EQ(SteamFriends(), nullptr);
    EXPECT_EQ(SteamUtils(), nullptr);
    // With nothing running, a pump must simply return.
    SteamAPI_RunCallbacks();
  }
  static std::string contents(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void makeDatabase(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((hub.path() / "hub.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  TempFolder hub;
  std::vector<std::string> messages;
};

TEST_F(Init, StartsAndStops) {
  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_TRUE(SteamAPI_Init()) << "a second start while running succeeds";
  EXPECT_NE(SteamUser(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(hub.path() / "hub.sqlite"));
  SteamAPI_Shutdown();
  expectNotRunning();
  // A second shutdown with nothing running must be harmless.
  SteamAPI_Shutdown();
}

TEST_F(Init, FailsCleanlyWhenSwitchedOff) {
  OnlineSettings::setEnabled(false);
  EXPECT_FALSE(SteamAPI_Init());
  expectNotRunning();
  EXPECT_TRUE(said("switched off"));
  EXPECT_EQ(SteamAPI_InitProblem(), "the online services are switched off");
  EXPECT_FALSE(std::filesystem::exists(hub.path() / "hub.sqlite"));

  OnlineSettings::reset();
  // reset leaves online switched on, so from here only the environment switches it off: "1" makes
  // the start fail and "0" lets it succeed.
  OnlineSettings::setHubFolder(hub.str());
  ::setenv("TORVALEN_ONLINE_DISABLED", "1", 1);
  EXPECT_FALSE(SteamAPI_Init());
  ::setenv("TORVALEN_ONLINE_DISABLED", "0", 1);
  EXPECT_TRUE(SteamAPI_Init());
  EXPECT_EQ(SteamAPI_InitProblem(), "") << "a start that did not fail has no problem";
}

TEST_F(Init, FailsCleanlyAndTouchesNothingWhenTheHubFileIsNoDatabase) {
  std::ofstream(hub.path() / "hub.sqlite")
      << "these are not the bytes of a database, just some text......." << std::string(200, '#');
  std::string before = contents(hub.path() / "hub.sqlite");
  EXPECT_FALSE(SteamAPI_Init());
  expectNotRunning();
  EXPECT_TRUE(said("cannot be read"));
  EXPECT_EQ(contents(hub.path() / "hub.sqlite"), before);
}

TEST_F(Init, RefusesSomeOtherDatabaseAndLeavesItAlone) {
  makeDatabase("CREATE TABLE mine(x); INSERT INTO mine VALUES(42);");
  // A readable SQLite database without the hub's tables is refused. Reading 42 back below proves
  // it was neither deleted nor altered.
  EXPECT_FALSE(SteamAPI_Init());
  EXPECT_TRUE(said("not a hub"));
  makeDatabase("SELECT 1"); // still readable
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((hub.path() / "hub.sqlite").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT x FROM mine", -1, &q, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(q, 0), 42);
  sqlite3_finalize(q);
  sqlite3_close(db);
}

TEST_F(Init, RefusesAHubOfANewerLayout) {
  ASSERT_TRUE(SteamAPI_Init());
  SteamAPI_Shutdown();
  // The services do not know layout version 7, and the refusal names that version.
  makeDatabase("PRAGMA user_version = 7");
  EXPECT_FALSE(SteamAPI_Init());
  EXPECT_TRUE(said("layout version 7"));
}

// A hub of the earlier layout (no lobby members, invitations without their
// acceptance) is brought forward and keeps what it holds.
TEST_F(Init, BringsAHubOfTheEarlierLayoutForward) {
  ASSERT_TRUE(SteamAPI_Init());
  SteamAPI_Shutdown();
  // These statements strip the hub down to the earlier layout, mark it as version 1 and add a user
  // row. The start must bring it forward and keep user 7.
  makeDatabase("DROP TABLE lobby_members; ALTER TABLE invitations DROP COLUMN accepted; "
               "INSERT INTO users(account, persona) VALUES(7, 'Kept'); PRAGMA user_version = 1");
  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_STREQ(SteamFriends()->GetFriendPersonaName(CSteamID::Individual(7)), "Kept");
  SteamAPI_Shutdown();
  std::string error;
  auto db = online::HubDatabase::open((hub.path() / "hub.sqlite").string(), error);
  ASSERT_TRUE(db) << error;
  const std::uint64_t lobby = *db->createLobby(7, 0, 2);
  // joinLobby uses the restored lobby_members table and acceptInvitation uses the restored
  // accepted column, so these calls pass only if the hub was brought forward.
  EXPECT_EQ(db->joinLobby(lobby, 1, 0, [](std::int64_t) { return true; }),
            online::HubDatabase::JoinOutcome::Joined);
  ASSERT_TRUE(db->addFriendship(1, 7));
  ASSERT_TRUE(db->addInvitation(lobby, 7, 1));
  EXPECT_TRUE(db->acceptInvitation(lobby, 1));
  EXPECT_EQ(db->takeInvitations(1).size(), 1u);
}

TEST_F(Init, FailsWhenTheHubFolderCannotBeMade) {
  std::ofstream(hub.path() / "file") << "x";
  // A plain file stands where a folder is needed, so the hub folder under it cannot be created.
  OnlineSettings::setHubFolder((hub.path() / "file" / "hub").string());
  EXPECT_FALSE(SteamAPI_Init());
  expectNotRunning();
  EXPECT_TRUE(said("cannot be created"));
  EXPECT_NE(SteamAPI_InitProblem().find("the hub folder " + (hub.path() / "file" / "hub").string() +
                                        " cannot be created"),
            std::string::npos)
      << SteamAPI_InitProblem();
}

TEST_F(Init, RefusesBadUsersFromTheEnvironment) {
  OnlineSettings::reset();
  OnlineSettings::setHubFolder(hub.str());
  // Zero, a negative number, letters, a very large number and digits followed by text are each
  // refused.
  for (const char* bad : {"0", "-1", "abc", "72057594037927936", "1x"}) {
    ::setenv("TORVALEN_ONLINE_USER", bad, 1);
    EXPECT_FALSE(SteamAPI_Init()) << bad;
  }
  EXPECT_TRUE(said("TORVALEN_ONLINE_USER"));
  ::setenv("TORVALEN_ONLINE_USER", "7", 1);
  ::setenv("TORVALEN_ONLINE_PERSONA", "Seven", 1);
  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_EQ(SteamUser()->GetSteamID(), CSteamID::Individual(7));
  EXPECT_STREQ(SteamFriends()->GetPersonaName(), "Seven");
}

TEST_F(Init, RefusesPersonaNamesWithControlCharacters) {
  // The newline in the persona name is a control character, so the start is refused.
  OnlineSettings::setUser(1, "bad\nname");
  EXPECT_FALSE(SteamAPI_Init());
  EXPECT_TRUE(said("control characters"));
}

TEST_F(Init, TakesTheHubFolderFromTheEnvironment) {
  OnlineSettings::reset();
  ::setenv("TORVALEN_ONLINE_HUB", (hub.path() / "from-env").c_str(), 1);
  ASSERT_TRUE(SteamAPI_Init());
  EXPECT_TRUE(std::filesystem::exists(hub.path() / "from-env" / "hub.sqlite"));
}

TEST_F(Init, ATemporaryHubIsRemovedAtShutdown) {
  OnlineSettings::useTemporaryHub();
  ASSERT_TRUE(SteamAPI_Init());
  ASSERT_TRUE(SteamRemoteStorage()->FileWrite("x.sav", "x", 1));
  std::filesystem::path folder;
  // The test does not know the temporary hub's folder name. It finds the folder by its prefix in
  // the temp directory and by the file just written under storage/1.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
    if (entry.path().filename().string().rfind("torvalen-online-", 0) == 0 &&
        std::filesystem::exists(entry.path() / "storage" / "1" / "x.sav"))
      folder = entry.path();
  ASSERT_FALSE(folder.empty());
  SteamAPI_Shutdown();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(DefaultHubFolder, LiesUnderTheXdgDataDirectory) {
  const char* oldHome = std::getenv("HOME");
  std::string home = oldHome ? oldHome : "";
  ::setenv("XDG_DATA_HOME", "/data/home", 1);
  // An absolute XDG_DATA_HOME is used as it is; a relative or missing value falls back to
  // HOME/.local/share. HOME is restored only if it was set, and XDG_DATA_HOME is left unset.
  EXPECT_EQ(OnlineSettings::defaultHubFolder(), "/data/home/torvalen/online-hub");
  ::setenv("XDG_DATA_HOME", "relative", 1);
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(OnlineSettings::defaultHubFolder(), "/home/someone/.local/share/torvalen/online-hub");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(OnlineSettings::defaultHubFolder(), "/home/someone/.local/share/torvalen/online-hub");
  if (oldHome)
    ::setenv("HOME", home.c_str(), 1);
}

} // namespace
