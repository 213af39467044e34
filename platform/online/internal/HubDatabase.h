#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace online {

// The hub's SQLite file: users and their persona names, friends,
// statistics and achievements, leaderboards and their entries, lobbies and
// their data and members, invitations. Shared by every process pointed at the hub;
// every write is one transaction. Users are kept by account number (the
// number inside their CSteamID). Failures are reported through OnlineLog and
// answered with an empty or false result.
class HubDatabase {
public:
  struct User {
    std::uint64_t account = 0;
    std::string persona;
    bool loggedOn = true;
  };
  struct Entry {
    std::uint64_t account = 0;
    int rank = 0;
    int score = 0;
  };
  struct Board {
    std::uint64_t id = 0;
    std::string name;
    bool descending = true;
  };
  struct Lobby {
    std::uint64_t id = 0; // lobby number
    std::uint64_t owner = 0;
    std::int64_t ownerPid = 0; // 0: a fixture that no process owns
    int maxMembers = 0;
  };
  struct Invitation {
    std::uint64_t lobby = 0;
    std::uint64_t from = 0;
    std::uint64_t to = 0;
  };
  struct UploadOutcome {
    bool ok = false;
    bool changed = false;
  };

  // Opens or creates the file. A new hub gets its tables and the game's
  // statistics, achievements and leaderboards. A file that is not a hub (or
  // of a newer layout) is left untouched and refused.
  static std::unique_ptr<HubDatabase> open(const std::string& file, std::string& error);
  ~HubDatabase();
  HubDatabase(const HubDatabase&) = delete;
  HubDatabase& operator=(const HubDatabase&) = delete;

  const std::string& file() const { return m_file; }
  // The statements run on the file through this object so far (what its
  // callers cost the hub, for tests and measurements).
  std::uint64_t statementsRun() const { return m_statementsRun; }

  bool ensureUser(std::uint64_t account, const std::string& defaultPersona);
  bool setPersona(std::uint64_t account, const std::string& persona);
  bool setLoggedOn(std::uint64_t account, bool loggedOn);
  std::optional<User> user(std::uint64_t account);
  std::vector<User> users();

  bool addFriendship(std::uint64_t a, std::uint64_t b); // both directions
  std::vector<std::uint64_t> friendsOf(std::uint64_t account);

  bool defineStat(const std::string& name);
  bool defineAchievement(const std::string& name);
  bool statDefined(const std::string& name);
  bool achievementDefined(const std::string& name);
  // 0 for a defined statistic without a stored value; nullopt on error.
  std::optional<std::int32_t> stat(std::uint64_t account, const std::string& name);
  std::optional<bool> achieved(std::uint64_t account, const std::string& name);
  bool storeStats(std::uint64_t account, const std::map<std::string, std::int32_t>& stats,
                  const std::set<std::string>& achievements);

  bool defineBoard(const std::string& name, bool descending);
  bool removeBoard(const std::string& name);
  std::optional<Board> findBoard(const std::string& name);
  std::optional<Board> board(std::uint64_t id);
  int entryCount(std::uint64_t board); // -1 on error
  UploadOutcome uploadScore(std::uint64_t board, std::uint64_t account, std::int32_t score, bool keepBest);
  bool setScore(std::uint64_t board, std::uint64_t account, std::int32_t score);
  std::vector<Entry> entriesByRank(std::uint64_t board, std::int64_t first, std::int64_t last);
  std::optional<int> rankOf(std::uint64_t board, std::uint64_t account);
  // The entries of the account and of its friends, by rank.
  std::vector<Entry> entriesOfFriends(std::uint64_t board, std::uint64_t account);

  std::optional<std::uint64_t> createLobby(std::uint64_t owner, std::int64_t ownerPid, int maxMembers);
  std::optional<Lobby> lobby(std::uint64_t id);
  std::vector<Lobby> lobbies();
  bool removeLobby(std::uint64_t id);
  // Removes the owner's lobbies that a process owns (not the fixtures of the hub tool).
  bool removeProcessLobbiesOf(std::uint64_t owner);
  enum class JoinOutcome { Joined, NoLobby, Full, Failed };
  // Makes `account` (in process `pid`) a member of the lobby, unless its
  // places (the owner's among them) are taken. Members whose process is not
  // `alive` any more are removed first. Joining again, or joining as the
  // owner, changes nothing and succeeds.
  JoinOutcome joinLobby(std::uint64_t id, std::uint64_t account, std::int64_t pid,
                        const std::function<bool(std::int64_t pid)>& alive);
  bool leaveLobbyAsMember(std::uint64_t id, std::uint64_t account);
  // Removes every membership of the account (a new process of the user).
  bool removeProcessMembershipsOf(std::uint64_t account);
  // The owner first, then the members in the order they joined; empty when
  // the lobby does not exist.
  std::vector<std::uint64_t> lobbyMembers(std::uint64_t id);
  // The lobby's places from now on (members already in keep theirs).
  bool setLobbyMemberLimit(std::uint64_t id, int maxMembers);
  bool setLobbyData(std::uint64_t id, const std::string& key, const std::string& value);
  std::optional<std::string> lobbyData(std::uint64_t id, const std::string& key);

  bool areFriends(std::uint64_t account, std::uint64_t other);
  // An invitation waits until `to` accepts it; only a friend of `to` can
  // leave one (false, with a message, for anyone else).
  bool addInvitation(std::uint64_t lobby, std::uint64_t from, std::uint64_t to);
  // `to` accepts the invitations to the lobby; false when none waits.
  bool acceptInvitation(std::uint64_t lobby, std::uint64_t to);
  // Removes and returns the accepted invitations addressed to `to` whose
  // lobby still exists and whose sender is a friend of `to` (however the row
  // came into the hub); the other accepted ones are dropped, the waiting ones
  // stay.
  std::vector<Invitation> takeInvitations(std::uint64_t to);

  // The whole state as text, in a fixed order (for tests and the hub tool).
  // Every table as text. False when a table cannot be read (a damaged hub):
  // `error` says which and why, and the text stops there.
  bool dump(std::ostream& out, std::string& error);

private:
  HubDatabase(sqlite3* db, std::string file);
  bool exec(const char* sql);
  bool begin();
  bool commit();
  void rollback();
  void report(const std::string& what);
  std::vector<Entry> readEntries(class SqliteStatement& statement);

  sqlite3* m_db;
  std::string m_file;
  std::string m_lastReport;
  // takeInvitations' look, asked every frame: compiled once (finalised before
  // the file is closed).
  std::unique_ptr<class SqliteStatement> m_anyInvitation;
  std::uint64_t m_statementsRun = 0;
};

} // namespace online
