// Hub rows as the game receives them: the input is a list of rows written
// straight into the hub's tables (as a damaged hub, another program or an
// older tool may leave them), then read through the services the game calls:
// persona names, lobbies and their data, invitations, statistics,
// achievements and leaderboards. Nothing may crash; every row is removed
// again after each input.
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzHub.h"
#include "online/CSteamID.h"
#include "online/SteamApi.h"
#include "online/SteamCallResult.h"
#include "online/SteamCallback.h"
#include "online/SteamEvents.h"

namespace {

// The account the services run as; the fuzzed rows may use it too.
constexpr std::uint64_t kSelf = 1;

// Reads the fuzz input front to back. Past the end, every byte reads as 0, so a short input still
// yields values and the loops always end.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool more() const { return at < size; }
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  // Mostly small numbers (the accounts and ids that meet each other), now and
  // then any 64-bit value.
  std::int64_t number() {
    // A kind byte below 0xf0 gives 0 to 7, for example 0x0b gives 3, so ids keep colliding with
    // each other and with kSelf. From 0xf0 up, the next eight bytes form a big-endian 64-bit
    // value, with missing bytes read as 0.
    std::uint8_t kind = byte();
    if (kind < 0xf0)
      return kind % 8;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
      v = (v << 8) | byte();
    return static_cast<std::int64_t>(v);
  }
  std::string text() {
    // The first byte is the length, and 0xff stands for 9000. The text ends early when the input
    // runs out.
    std::size_t n = byte();
    if (n == 0xff)
      n = 9000; // longer than the services' own limits
    std::string s;
    for (std::size_t i = 0; i < n && more(); ++i)
      s += static_cast<char>(byte());
    return s;
  }
};

struct Table {
  const char* insert;
  const char* columns; // i: number, t: text
};

// Index 6 (lobbies) is singled out by address below, so the order counts. INSERT OR REPLACE lets a
// repeated key overwrite the earlier row instead of failing the statement.
const Table kTables[] = {
    {"INSERT OR REPLACE INTO users(account, persona, logged_on) VALUES(?1, ?2, ?3)", "iti"},
    {"INSERT OR REPLACE INTO friends(account, friend) VALUES(?1, ?2)", "ii"},
    {"INSERT OR REPLACE INTO stats(account, name, value) VALUES(?1, ?2, ?3)", "iti"},
    {"INSERT OR REPLACE INTO achievements(account, name) VALUES(?1, ?2)", "it"},
    {"INSERT OR REPLACE INTO leaderboards(id, name, descending) VALUES(?1, ?2, ?3)", "iti"},
    {"INSERT OR REPLACE INTO leaderboard_entries(board, account, score, seq) VALUES(?1, ?2, ?3, ?4)", "iiii"},
    {"INSERT OR REPLACE INTO lobbies(id, owner, owner_pid, max_members) VALUES(?1, ?2, 0, ?3)", "iii"},
    {"INSERT OR REPLACE INTO lobby_data(lobby, key, value) VALUES(?1, ?2, ?3)", "itt"},
    {"INSERT OR REPLACE INTO invitations(lobby, from_account, to_account) VALUES(?1, ?2, ?3)", "iii"},
};

// Every input starts from the hub as it was made: the rows of the input go,
// and the tables the hub was made with come back as they were.
const char* const kSave = "CREATE TEMP TABLE saved_users AS SELECT * FROM users;"
                          "CREATE TEMP TABLE saved_boards AS SELECT * FROM leaderboards;";
// The rows that name lobbies and boards go first. Users and leaderboards are then refilled from
// the temporary copies kSave made, so each input starts from the same rows.
const char* const kClear = "DELETE FROM invitations; DELETE FROM lobby_data; DELETE FROM lobbies;"
                           "DELETE FROM leaderboard_entries; DELETE FROM leaderboards;"
                           "INSERT INTO leaderboards SELECT * FROM saved_boards;"
                           "DELETE FROM achievements; DELETE FROM stats; DELETE FROM friends;"
                           "DELETE FROM users; INSERT INTO users SELECT * FROM saved_users;";

// A second connection to the same hub file, next to the one the services hold.
sqlite3* gDb = nullptr;

struct Answers {
  void onList(LobbyMatchList_t* e, bool) { lobbies = e->lobbiesMatching; }
  void onFind(LeaderboardFindResult_t* e, bool) {
    if (e->found)
      board = e->leaderboard;
  }
  void onDownload(LeaderboardScoresDownloaded_t* e, bool) {
    // At most 64 entries are read per answer, and each one's persona is looked up so the name read
    // sees fuzzed users too.
    for (int i = 0; i < e->entryCount && i < 64; ++i) {
      LeaderboardEntry_t entry;
      if (SteamUserStats()->GetDownloadedLeaderboardEntry(e->entries, i, &entry))
        SteamFriends()->GetFriendPersonaName(entry.user);
    }
  }
  void onStats(UserStatsReceived_t*) {}
  void onJoin(GameLobbyJoinRequested_t*) {}
  std::uint32_t lobbies = 0;
  SteamLeaderboard_t board = 0;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string folder = startFuzzHub("hub-rows-fuzz", kSelf);
  // Opened only after startFuzzHub, so the hub file and its tables already exist.
  if (sqlite3_open((folder + "/hub.sqlite").c_str(), &gDb) != SQLITE_OK)
    std::abort();
  // Waits up to 5000 ms when the services' connection holds a lock, instead of failing at once.
  sqlite3_busy_timeout(gDb, 5000);
  sqlite3_exec(gDb, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  // Must run exactly once, before any input, so the saved copies hold the hub as it was made.
  if (sqlite3_exec(gDb, kSave, nullptr, nullptr, nullptr) != SQLITE_OK)
    std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  std::vector<std::uint64_t> lobbyIds;
  // At most 32 rows per input.
  for (int rows = 0; in.more() && rows < 32; ++rows) {
    // The first byte picks the table modulo 9, for example byte 15 gives 15 % 9 = 6, the lobbies
    // table.
    const Table& table = kTables[in.byte() % (sizeof kTables / sizeof kTables[0])];
    sqlite3_stmt* statement = nullptr;
    // The statements never change, so a failed prepare means the schema differs from these
    // statements, and the run stops.
    if (sqlite3_prepare_v2(gDb, table.insert, -1, &statement, nullptr) != SQLITE_OK)
      std::abort();
    for (int column = 0; table.columns[column] != '\0'; ++column) {
      if (table.columns[column] == 'i') {
        const std::int64_t v = in.number();
        sqlite3_bind_int64(statement, column + 1, v);
        // Lobby ids are kept so their data is also read directly, including lobbies the lobby list
        // does not return.
        if (&table == &kTables[6] && column == 0)
          lobbyIds.push_back(static_cast<std::uint64_t>(v));
      } else {
        const std::string s = in.text();
        // SQLITE_TRANSIENT makes SQLite copy the text, because s is gone before the step runs.
        sqlite3_bind_text(statement, column + 1, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      }
    }
    sqlite3_step(statement); // a row the table refuses is simply not there
    sqlite3_finalize(statement);
  }

  // All these objects are locals, and their destructors withdraw any registration or wait that is
  // still pending when the input ends.
  Answers answers;
  SteamCallResult<Answers, LobbyMatchList_t> list;
  SteamCallResult<Answers, LeaderboardFindResult_t> find;
  SteamCallResult<Answers, LeaderboardScoresDownloaded_t> download;
  SteamCallback<Answers, UserStatsReceived_t> stats(&answers, &Answers::onStats);
  SteamCallback<Answers, GameLobbyJoinRequested_t> join(&answers, &Answers::onJoin);
  SteamAPI_RegisterCallback(&stats, UserStatsReceived_t::kCallbackId);
  SteamAPI_RegisterCallback(&join, GameLobbyJoinRequested_t::kCallbackId);

  SteamFriends()->GetPersonaName();
  // Accounts 0 to 7 are the ids that Reader::number produces most often.
  for (std::uint64_t account = 0; account < 8; ++account)
    SteamFriends()->GetFriendPersonaName(CSteamID::Individual(account));
  SteamUserStats()->RequestCurrentStats();
  list.set(SteamMatchmaking()->RequestLobbyList(), &answers, &Answers::onList);
  find.set(SteamUserStats()->FindLeaderboard("Highscore storymode easy"), &answers, &Answers::onFind);
  // This pump is what fills answers.lobbies and answers.board, which the reads below depend on.
  SteamAPI_RunCallbacks();
  std::int32_t value = 0;
  bool achieved = false;
  SteamUserStats()->GetStat("defeated_enemies", &value);
  SteamUserStats()->GetAchievement("ManyEnemies", &achieved);
  // At most 16 listed lobbies are visited.
  for (std::uint32_t i = 0; i < answers.lobbies && i < 16; ++i) {
    const CSteamID lobby = SteamMatchmaking()->GetLobbyByIndex(static_cast<int>(i));
    SteamMatchmaking()->GetLobbyData(lobby, "broadcast");
    SteamMatchmaking()->GetLobbyData(lobby, "sessionName");
  }
  for (std::uint64_t id : lobbyIds)
    SteamMatchmaking()->GetLobbyData(CSteamID::Lobby(id), "broadcast");
  if (answers.board != 0) {
    for (ELeaderboardDataRequest request :
         {k_ELeaderboardDataRequestGlobal, k_ELeaderboardDataRequestGlobalAroundUser,
          k_ELeaderboardDataRequestFriends}) {
      // Each download is pumped at once, because its entries can be read only while its own answer
      // is being handled.
      download.set(SteamUserStats()->DownloadLeaderboardEntries(answers.board, request, -3, 10), &answers,
                   &Answers::onDownload);
      SteamAPI_RunCallbacks();
    }
    SteamUserStats()->GetLeaderboardEntryCount(answers.board);
  }
  // Delivers what is still due before the callbacks are unregistered and the rows are cleared.
  SteamAPI_RunCallbacks();
  SteamAPI_UnregisterCallback(&stats);
  SteamAPI_UnregisterCallback(&join);
  // The result is ignored; the same statements run again after every input.
  sqlite3_exec(gDb, kClear, nullptr, nullptr, nullptr);
  return 0;
}
