/*
 * Stores the hub's shared state (users, friendships, statistics, achievements, leaderboards,
 * lobbies and invitations) in one SQLite file that more than one process may open. open creates or
 * upgrades the layout under a write lock and hands back a ready object; every other method runs
 * statements through SqliteStatement, wrapping multi-step changes in begin, commit and rollback so
 * they apply whole or not at all. Failures go through report, which drops a message identical to
 * the last one, and methods answer with false, empty lists or std::nullopt rather than throwing.
 * Unsigned ids reach SQLite through toSql.
 */
#include "online/internal/HubDatabase.h"
#include "online/CSteamID.h"
#include "online/internal/HubDefaults.h"
#include "online/internal/OnlineLog.h"
#include "online/internal/SqliteStatement.h"
#include <cstdio>
#include <limits>
#include <ostream>
#include <sqlite3.h>

namespace online {
namespace {

// The user_version a usable file carries; open upgrades layout 1 to it and refuses any other
// value.
constexpr int kLayoutVersion = 2;

// Layout 2 for a new, empty file. STRICT tables refuse values of the wrong type, and deleting a
// board or lobby cascades to its entries, data and members only while foreign_keys is on, which
// open sets. Invitations carry no reference to lobbies, so they outlive a removed lobby.
const char* const kSchema = R"SQL(
CREATE TABLE users(
  account INTEGER PRIMARY KEY,
  persona TEXT NOT NULL,
  logged_on INTEGER NOT NULL DEFAULT 1) STRICT;
CREATE TABLE friends(
  account INTEGER NOT NULL,
  friend INTEGER NOT NULL,
  PRIMARY KEY(account, friend)) STRICT;
CREATE TABLE stat_definitions(name TEXT PRIMARY KEY) STRICT;
CREATE TABLE achievement_definitions(name TEXT PRIMARY KEY) STRICT;
CREATE TABLE stats(
  account INTEGER NOT NULL,
  name TEXT NOT NULL,
  value INTEGER NOT NULL,
  PRIMARY KEY(account, name)) STRICT;
CREATE TABLE achievements(
  account INTEGER NOT NULL,
  name TEXT NOT NULL,
  PRIMARY KEY(account, name)) STRICT;
CREATE TABLE leaderboards(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE,
  descending INTEGER NOT NULL) STRICT;
CREATE TABLE leaderboard_entries(
  board INTEGER NOT NULL REFERENCES leaderboards(id) ON DELETE CASCADE,
  account INTEGER NOT NULL,
  score INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  PRIMARY KEY(board, account)) STRICT;
CREATE TABLE lobbies(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  owner INTEGER NOT NULL,
  owner_pid INTEGER NOT NULL,
  max_members INTEGER NOT NULL) STRICT;
CREATE TABLE lobby_data(
  lobby INTEGER NOT NULL REFERENCES lobbies(id) ON DELETE CASCADE,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY(lobby, key)) STRICT;
CREATE TABLE invitations(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  lobby INTEGER NOT NULL,
  from_account INTEGER NOT NULL,
  to_account INTEGER NOT NULL,
  accepted INTEGER NOT NULL DEFAULT 0) STRICT;
CREATE TABLE lobby_members(
  lobby INTEGER NOT NULL REFERENCES lobbies(id) ON DELETE CASCADE,
  account INTEGER NOT NULL,
  pid INTEGER NOT NULL,
  PRIMARY KEY(lobby, account)) STRICT;
)SQL";

// From layout 1: invitations wait for their acceptance, lobbies have members.
const char* const kFromLayout1 = R"SQL(
ALTER TABLE invitations ADD COLUMN accepted INTEGER NOT NULL DEFAULT 0;
CREATE TABLE lobby_members(
  lobby INTEGER NOT NULL REFERENCES lobbies(id) ON DELETE CASCADE,
  account INTEGER NOT NULL,
  pid INTEGER NOT NULL,
  PRIMARY KEY(lobby, account)) STRICT;
PRAGMA user_version = 2;
)SQL";

// Ranks entries best-first; equal scores keep the order in which they were reached.
const char* const kRankedEntries = R"SQL(
SELECT e.account, e.score,
       ROW_NUMBER() OVER (ORDER BY CASE WHEN b.descending <> 0 THEN -e.score ELSE e.score END,
                                   e.seq, e.account) AS rank
FROM leaderboard_entries e JOIN leaderboards b ON b.id = e.board
WHERE e.board = ?1
)SQL";

// Values above the largest int64 cannot be bound as SQLite integers and all collapse to -1; every
// smaller value passes unchanged.
std::int64_t toSql(std::uint64_t v) {
  return v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
             ? -1
             : static_cast<std::int64_t>(v);
}

// Guards the narrowing of stored 64-bit integers to the 32-bit values callers get; 3000000000, for
// example, fails and is logged instead of wrapping.
bool fitsInt32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// Text in double quotes with anything unprintable escaped, so that a dump line
// always reads back unambiguously.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  // Walking the bytes as unsigned char keeps those above 0x7f from comparing as negative, so they
  // are copied through as they are.
  for (unsigned char c : text) {
    // A backslash before quote and backslash lets a reader find the closing quote.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      // Control bytes and DEL become \x with two hex digits, a newline giving \x0a, so a record
      // never spans two dump lines.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

} // namespace

// Opens or creates the file and brings it to kLayoutVersion. An empty file at version 0 gets the
// full schema and the default definitions, version 1 is upgraded, and any other version is refused
// untouched. On failure error is filled and nullptr returned.
std::unique_ptr<HubDatabase> HubDatabase::open(const std::string& file, std::string& error) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 can hand back a handle even when it fails; that handle's message is
    // preferred, and it is closed here because no HubDatabase owns it yet.
    error = "cannot open the hub database " + file + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return nullptr;
  }
  // A statement waits up to 5000 ms for another process's lock before failing as busy.
  sqlite3_busy_timeout(db, 5000);
  // From here the object owns the handle, so every early return closes it through the destructor.
  std::unique_ptr<HubDatabase> hub(new HubDatabase(db, file));

  // Yields nullptr so each failure path is a single return fail(...).
  auto fail = [&](const std::string& why) {
    error = "the hub database " + file + " " + why;
    return nullptr;
  };

  auto readVersion = [&](int& version) {
    SqliteStatement q(db, "PRAGMA user_version");
    if (q.step() != SqliteStatement::Step::Row)
      return false;
    version = static_cast<int>(q.integer(0));
    return true;
  };

  int version = 0;
  if (!readVersion(version))
    return fail(std::string("cannot be read: ") + sqlite3_errmsg(db));
  if (version == 0) {
    // BEGIN IMMEDIATE takes the write lock before the second look, so two processes starting
    // together cannot both lay down the schema.
    if (!hub->begin())
      return fail(std::string("cannot be written: ") + sqlite3_errmsg(db));
    // Another process may have set it up meanwhile; look again inside the lock.
    if (!readVersion(version)) {
      hub->rollback();
      return fail(std::string("cannot be read: ") + sqlite3_errmsg(db));
    }
    if (version == 0) {
      // Version 0 with tables already present means a file this code did not set up.
      SqliteStatement tables(db, "SELECT COUNT(*) FROM sqlite_schema");
      if (tables.step() != SqliteStatement::Step::Row || tables.integer(0) != 0) {
        hub->rollback();
        return fail("is some other database, not a hub; it was left as it is");
      }
      // The ok chain stops at the first failing step, and short-circuiting skips the remaining
      // inserts.
      bool ok = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
      for (const std::string& name : HubDefaults::statistics())
        ok = ok && SqliteStatement(db, "INSERT INTO stat_definitions(name) VALUES(?1)").bind(1, name).run();
      for (const std::string& name : HubDefaults::achievements())
        ok = ok &&
             SqliteStatement(db, "INSERT INTO achievement_definitions(name) VALUES(?1)").bind(1, name).run();
      // Default boards are created descending, with higher scores ranking first.
      for (const std::string& name : HubDefaults::leaderboards())
        ok = ok && SqliteStatement(db, "INSERT INTO leaderboards(name, descending) VALUES(?1, 1)")
                       .bind(1, name)
                       .run();
      // Set inside the same transaction, so a failed setup rolls back to version 0 and the next
      // open tries again.
      ok = ok && sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr) == SQLITE_OK;
      if (!ok) {
        std::string why = sqlite3_errmsg(db);
        hub->rollback();
        return fail("could not be set up: " + why);
      }
      // Lets the version-1 branch and the final check below pass without reading the file again.
      version = kLayoutVersion;
    }
    // commit rolls back on its own when it fails.
    if (!hub->commit())
      return fail(std::string("could not be set up: ") + sqlite3_errmsg(db));
  }
  // Reached only by a file found at layout 1; a file set up just now is already at kLayoutVersion.
  if (version == 1) {
    if (!hub->begin())
      return fail(std::string("cannot be written: ") + sqlite3_errmsg(db));
    if (!readVersion(version)) {
      hub->rollback();
      return fail(std::string("cannot be read: ") + sqlite3_errmsg(db));
    }
    if (version == 1) { // not brought forward by another process meanwhile
      if (sqlite3_exec(db, kFromLayout1, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::string why = sqlite3_errmsg(db);
        hub->rollback();
        return fail("could not be brought to layout version 2: " + why);
      }
      version = kLayoutVersion;
    }
    if (!hub->commit())
      return fail(std::string("could not be brought to layout version 2: ") + sqlite3_errmsg(db));
  }
  // A later layout such as 3, or any unexpected value, is refused before anything is written.
  if (version != kLayoutVersion)
    return fail("has layout version " + std::to_string(version) + ", this program reads version " +
                std::to_string(kLayoutVersion) + "; it was left as it is");

  // Write-ahead logging lets one process read while another writes.
  sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  // foreign_keys is a per-connection setting, so it is set on every open; without it the ON DELETE
  // CASCADE clauses would do nothing.
  if (!hub->exec("PRAGMA foreign_keys = ON"))
    return fail(std::string("cannot be used: ") + sqlite3_errmsg(db));
  return hub;
}

// A capture-free lambda converts to SQLite's C trace callback, and this is passed as its context,
// so m_statementsRun counts every statement the connection starts.
HubDatabase::HubDatabase(sqlite3* db, std::string file) : m_db(db), m_file(std::move(file)) {
  sqlite3_trace_v2(
      m_db, SQLITE_TRACE_STMT,
      [](unsigned, void* self, void*, void*) {
        ++static_cast<HubDatabase*>(self)->m_statementsRun;
        return 0;
      },
      this);
}

HubDatabase::~HubDatabase() {
  // The cached statement is finalized first, because sqlite3_close will not close a connection
  // that still has unfinalized statements.
  m_anyInvitation.reset();
  sqlite3_close(m_db);
}

bool HubDatabase::exec(const char* sql) {
  return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool HubDatabase::begin() {
  // IMMEDIATE takes the write lock at the start, so a transaction that reads and then writes does
  // not hit a busy lock partway through.
  return exec("BEGIN IMMEDIATE");
}

// A failed COMMIT, for example on busy, can leave the transaction open, so it is rolled back to
// leave the connection ready for the next begin.
bool HubDatabase::commit() {
  if (exec("COMMIT"))
    return true;
  rollback();
  return false;
}

void HubDatabase::rollback() {
  exec("ROLLBACK");
}

// The text uses SQLite's latest error, so it must be called right after the failing statement and
// before any other statement runs.
void HubDatabase::report(const std::string& what) {
  std::string message = what + " (hub " + m_file + "): " + sqlite3_errmsg(m_db);
  // One failing query asked every frame says so once, not every frame.
  if (message == m_lastReport)
    return;
  m_lastReport = message;
  OnlineLog::write(message);
}

// ---- users and friends --------------------------------------------------------

bool HubDatabase::ensureUser(std::uint64_t account, const std::string& defaultPersona) {
  // An existing user keeps their persona; only a missing account gets defaultPersona and the
  // default logged_on of 1.
  SqliteStatement q(m_db, "INSERT OR IGNORE INTO users(account, persona) VALUES(?1, ?2)");
  if (!q.bind(1, toSql(account)).bind(2, defaultPersona).run()) {
    report("cannot add user " + std::to_string(account));
    return false;
  }
  return true;
}

bool HubDatabase::setPersona(std::uint64_t account, const std::string& persona) {
  // Creates the user when missing, otherwise replaces only the persona and leaves logged_on as
  // stored.
  SqliteStatement q(m_db, "INSERT INTO users(account, persona) VALUES(?1, ?2) "
                          "ON CONFLICT(account) DO UPDATE SET persona = excluded.persona");
  if (!q.bind(1, toSql(account)).bind(2, persona).run()) {
    report("cannot set the persona name of user " + std::to_string(account));
    return false;
  }
  return true;
}

bool HubDatabase::setLoggedOn(std::uint64_t account, bool loggedOn) {
  SqliteStatement q(m_db, "UPDATE users SET logged_on = ?2 WHERE account = ?1");
  if (!q.bind(1, toSql(account)).bind(2, std::int64_t{loggedOn ? 1 : 0}).run()) {
    report("cannot change user " + std::to_string(account));
    return false;
  }
  // Also false when no user has that account, since the UPDATE then changes no row.
  return sqlite3_changes(m_db) > 0;
}

std::optional<HubDatabase::User> HubDatabase::user(std::uint64_t account) {
  SqliteStatement q(m_db, "SELECT persona, logged_on FROM users WHERE account = ?1");
  q.bind(1, toSql(account));
  auto s = q.step();
  // A read error is logged but ends in nullopt like a missing user, so callers cannot tell the two
  // apart.
  if (s == SqliteStatement::Step::Error)
    report("cannot read user " + std::to_string(account));
  if (s != SqliteStatement::Step::Row)
    return std::nullopt;
  bool ok = true;
  User u{account, q.text(0, &ok), q.integer(1) != 0};
  if (!ok)
    OnlineLog::write("user " + std::to_string(account) +
                     " has a persona name that is not text; it reads as empty");
  return u;
}

std::vector<HubDatabase::User> HubDatabase::users() {
  std::vector<User> out;
  SqliteStatement q(m_db, "SELECT account, persona, logged_on FROM users ORDER BY account");
  SqliteStatement::Step s;
  while ((s = q.step()) == SqliteStatement::Step::Row)
    out.push_back({static_cast<std::uint64_t>(q.integer(0)), q.text(1), q.integer(2) != 0});
  if (s == SqliteStatement::Step::Error)
    report("cannot list the users");
  return out;
}

// A friendship is two rows, one each way, written in one transaction so the pair is never half
// there; INSERT OR IGNORE lets a repeated call succeed.
bool HubDatabase::addFriendship(std::uint64_t a, std::uint64_t b) {
  if (!begin()) {
    report("cannot add a friendship");
    return false;
  }
  SqliteStatement q1(m_db, "INSERT OR IGNORE INTO friends(account, friend) VALUES(?1, ?2)");
  SqliteStatement q2(m_db, "INSERT OR IGNORE INTO friends(account, friend) VALUES(?1, ?2)");
  if (!q1.bind(1, toSql(a)).bind(2, toSql(b)).run() || !q2.bind(1, toSql(b)).bind(2, toSql(a)).run()) {
    report("cannot add a friendship");
    rollback();
    return false;
  }
  return commit();
}

std::vector<std::uint64_t> HubDatabase::friendsOf(std::uint64_t account) {
  std::vector<std::uint64_t> out;
  SqliteStatement q(m_db, "SELECT friend FROM friends WHERE account = ?1 ORDER BY friend");
  q.bind(1, toSql(account));
  SqliteStatement::Step s;
  while ((s = q.step()) == SqliteStatement::Step::Row)
    out.push_back(static_cast<std::uint64_t>(q.integer(0)));
  if (s == SqliteStatement::Step::Error)
    report("cannot list the friends of user " + std::to_string(account));
  return out;
}

// ---- statistics and achievements ---------------------------------------------

bool HubDatabase::defineStat(const std::string& name) {
  // Defining a name that already exists succeeds and changes nothing.
  if (!SqliteStatement(m_db, "INSERT OR IGNORE INTO stat_definitions(name) VALUES(?1)").bind(1, name).run()) {
    report("cannot define statistic " + name);
    return false;
  }
  return true;
}

bool HubDatabase::defineAchievement(const std::string& name) {
  if (!SqliteStatement(m_db, "INSERT OR IGNORE INTO achievement_definitions(name) VALUES(?1)")
           .bind(1, name)
           .run()) {
    report("cannot define achievement " + name);
    return false;
  }
  return true;
}

bool HubDatabase::statDefined(const std::string& name) {
  SqliteStatement q(m_db, "SELECT 1 FROM stat_definitions WHERE name = ?1");
  auto s = q.bind(1, name).step();
  if (s == SqliteStatement::Step::Error)
    report("cannot look up statistic " + name);
  return s == SqliteStatement::Step::Row;
}

bool HubDatabase::achievementDefined(const std::string& name) {
  SqliteStatement q(m_db, "SELECT 1 FROM achievement_definitions WHERE name = ?1");
  auto s = q.bind(1, name).step();
  if (s == SqliteStatement::Step::Error)
    report("cannot look up achievement " + name);
  return s == SqliteStatement::Step::Row;
}

// Three outcomes: nullopt on a read error or a stored value outside int32, 0 when the user has no
// row for the name, otherwise the stored value.
std::optional<std::int32_t> HubDatabase::stat(std::uint64_t account, const std::string& name) {
  SqliteStatement q(m_db, "SELECT value FROM stats WHERE account = ?1 AND name = ?2");
  auto s = q.bind(1, toSql(account)).bind(2, name).step();
  if (s == SqliteStatement::Step::Error) {
    report("cannot read statistic " + name);
    return std::nullopt;
  }
  // An unwritten statistic reads as 0 whether or not it was ever defined; statDefined is the check
  // for that.
  if (s == SqliteStatement::Step::Done)
    return 0;
  std::int64_t v = q.integer(0);
  if (!fitsInt32(v)) {
    OnlineLog::write("statistic " + name + " of user " + std::to_string(account) + " holds " +
                     std::to_string(v) + ", which is out of range; it is not read");
    return std::nullopt;
  }
  return static_cast<std::int32_t>(v);
}

std::optional<bool> HubDatabase::achieved(std::uint64_t account, const std::string& name) {
  SqliteStatement q(m_db, "SELECT 1 FROM achievements WHERE account = ?1 AND name = ?2");
  auto s = q.bind(1, toSql(account)).bind(2, name).step();
  if (s == SqliteStatement::Step::Error) {
    report("cannot read achievement " + name);
    return std::nullopt;
  }
  // true only when the row exists; a read error gives nullopt rather than false.
  return s == SqliteStatement::Step::Row;
}

// Writes every given value and achievement in one transaction; statistics missing from the map
// keep their stored values, and achievements are only ever added. Any failed statement rolls all
// of them back.
bool HubDatabase::storeStats(std::uint64_t account, const std::map<std::string, std::int32_t>& stats,
                             const std::set<std::string>& achievements) {
  if (!begin()) {
    report("cannot store the statistics");
    return false;
  }
  bool ok = true;
  for (const auto& [name, value] : stats) {
    SqliteStatement q(m_db, "INSERT INTO stats(account, name, value) VALUES(?1, ?2, ?3) "
                            "ON CONFLICT(account, name) DO UPDATE SET value = excluded.value");
    ok = ok && q.bind(1, toSql(account)).bind(2, name).bind(3, std::int64_t{value}).run();
  }
  for (const std::string& name : achievements) {
    SqliteStatement q(m_db, "INSERT OR IGNORE INTO achievements(account, name) VALUES(?1, ?2)");
    ok = ok && q.bind(1, toSql(account)).bind(2, name).run();
  }
  if (!ok) {
    report("cannot store the statistics");
    rollback();
    return false;
  }
  // commit has already rolled back, so only the report is left to do.
  if (!commit()) {
    report("cannot store the statistics");
    return false;
  }
  return true;
}

// ---- leaderboards --------------------------------------------------------------

bool HubDatabase::defineBoard(const std::string& name, bool descending) {
  // An existing board keeps its id and entries but takes the new direction, and since ranks are
  // computed on each read they change at once.
  SqliteStatement q(m_db, "INSERT INTO leaderboards(name, descending) VALUES(?1, ?2) "
                          "ON CONFLICT(name) DO UPDATE SET descending = excluded.descending");
  if (!q.bind(1, name).bind(2, std::int64_t{descending ? 1 : 0}).run()) {
    report("cannot define leaderboard " + name);
    return false;
  }
  return true;
}

bool HubDatabase::removeBoard(const std::string& name) {
  if (!SqliteStatement(m_db, "DELETE FROM leaderboards WHERE name = ?1").bind(1, name).run()) {
    report("cannot remove leaderboard " + name);
    return false;
  }
  // true only when a board was deleted; its entries go with it by cascade.
  return sqlite3_changes(m_db) > 0;
}

std::optional<HubDatabase::Board> HubDatabase::findBoard(const std::string& name) {
  SqliteStatement q(m_db, "SELECT id, descending FROM leaderboards WHERE name = ?1");
  auto s = q.bind(1, name).step();
  if (s == SqliteStatement::Step::Error)
    report("cannot look up leaderboard " + name);
  if (s != SqliteStatement::Step::Row)
    return std::nullopt;
  return Board{static_cast<std::uint64_t>(q.integer(0)), name, q.integer(1) != 0};
}

std::optional<HubDatabase::Board> HubDatabase::board(std::uint64_t id) {
  SqliteStatement q(m_db, "SELECT name, descending FROM leaderboards WHERE id = ?1");
  auto s = q.bind(1, toSql(id)).step();
  if (s == SqliteStatement::Step::Error)
    report("cannot look up leaderboard " + std::to_string(id));
  if (s != SqliteStatement::Step::Row)
    return std::nullopt;
  return Board{id, q.text(0), q.integer(1) != 0};
}

// -1 marks a failed count, distinct from an empty board's 0.
int HubDatabase::entryCount(std::uint64_t board) {
  SqliteStatement q(m_db, "SELECT COUNT(*) FROM leaderboard_entries WHERE board = ?1");
  if (q.bind(1, toSql(board)).step() != SqliteStatement::Step::Row) {
    report("cannot count the entries of leaderboard " + std::to_string(board));
    return -1;
  }
  return static_cast<int>(q.integer(0));
}

// In one transaction, reads the board's direction, then the user's current score, and writes only
// when there is no entry yet, keepBest is false, or the new score is strictly better. ok stays
// false for a missing board or any failure; changed tells whether a write happened.
HubDatabase::UploadOutcome HubDatabase::uploadScore(std::uint64_t board, std::uint64_t account,
                                                    std::int32_t score, bool keepBest) {
  UploadOutcome outcome;
  if (!begin()) {
    report("cannot upload a score");
    return outcome;
  }
  SqliteStatement b(m_db, "SELECT descending FROM leaderboards WHERE id = ?1");
  auto sb = b.bind(1, toSql(board)).step();
  if (sb != SqliteStatement::Step::Row) {
    if (sb == SqliteStatement::Step::Error)
      report("cannot upload a score");
    rollback();
    return outcome;
  }
  bool descending = b.integer(0) != 0;
  SqliteStatement old(m_db, "SELECT score FROM leaderboard_entries WHERE board = ?1 AND account = ?2");
  auto so = old.bind(1, toSql(board)).bind(2, toSql(account)).step();
  if (so == SqliteStatement::Step::Error) {
    report("cannot upload a score");
    rollback();
    return outcome;
  }
  // Example on a descending board holding 100 with keepBest: 120 is written, while 100 and 90 are
  // not. A tie never replaces, so the entry keeps its earlier seq and rank.
  bool better = so == SqliteStatement::Step::Done || !keepBest ||
                (descending ? score > old.integer(0) : score < old.integer(0));
  if (better) {
    // seq is one above the largest on any board, so every write, a rewrite included, places the
    // entry behind all earlier equal scores.
    SqliteStatement w(m_db,
                      "INSERT INTO leaderboard_entries(board, account, score, seq) "
                      "VALUES(?1, ?2, ?3, (SELECT COALESCE(MAX(seq), 0) + 1 FROM leaderboard_entries)) "
                      "ON CONFLICT(board, account) DO UPDATE SET score = excluded.score, seq = excluded.seq");
    if (!w.bind(1, toSql(board)).bind(2, toSql(account)).bind(3, std::int64_t{score}).run()) {
      report("cannot upload a score");
      rollback();
      return outcome;
    }
  }
  if (!commit()) {
    report("cannot upload a score");
    return outcome;
  }
  outcome.ok = true;
  outcome.changed = better;
  return outcome;
}

// Always writes, even over a better stored score; false only for a missing board or a failure.
bool HubDatabase::setScore(std::uint64_t board, std::uint64_t account, std::int32_t score) {
  return uploadScore(board, account, score, false).ok;
}

// Expects columns account, score, rank in that order; a score outside int32 is logged and its row
// dropped, so the ranks returned can skip numbers.
std::vector<HubDatabase::Entry> HubDatabase::readEntries(SqliteStatement& q) {
  std::vector<Entry> out;
  SqliteStatement::Step s;
  while ((s = q.step()) == SqliteStatement::Step::Row) {
    std::int64_t score = q.integer(1);
    if (!fitsInt32(score)) {
      OnlineLog::write("a leaderboard entry of user " + std::to_string(q.integer(0)) + " holds the score " +
                       std::to_string(score) + ", which is out of range; it is skipped");
      continue;
    }
    out.push_back(
        {static_cast<std::uint64_t>(q.integer(0)), static_cast<int>(q.integer(2)), static_cast<int>(score)});
  }
  if (s == SqliteStatement::Step::Error)
    report("cannot read leaderboard entries");
  return out;
}

std::vector<HubDatabase::Entry> HubDatabase::entriesByRank(std::uint64_t board, std::int64_t first,
                                                           std::int64_t last) {
  // kRankedEntries sorts descending boards by negated score, then seq. Scores 50, 70, 70 reached
  // in that order rank the first 70 at 1, the second at 2 and the 50 at 3.
  std::string sql = std::string("SELECT account, score, rank FROM (") + kRankedEntries +
                    ") WHERE rank BETWEEN ?2 AND ?3 ORDER BY rank";
  SqliteStatement q(m_db, sql.c_str());
  // first and last are inclusive rank bounds; first above last returns nothing.
  q.bind(1, toSql(board)).bind(2, first).bind(3, last);
  return readEntries(q);
}

// nullopt both when the user has no entry and on a read error. The rank counts every entry on the
// board, including any that readEntries would skip.
std::optional<int> HubDatabase::rankOf(std::uint64_t board, std::uint64_t account) {
  std::string sql = std::string("SELECT rank FROM (") + kRankedEntries + ") WHERE account = ?2";
  SqliteStatement q(m_db, sql.c_str());
  auto s = q.bind(1, toSql(board)).bind(2, toSql(account)).step();
  if (s == SqliteStatement::Step::Error)
    report("cannot read a leaderboard rank");
  if (s != SqliteStatement::Step::Row)
    return std::nullopt;
  return static_cast<int>(q.integer(0));
}

std::vector<HubDatabase::Entry> HubDatabase::entriesOfFriends(std::uint64_t board, std::uint64_t account) {
  // The user's own entry comes with their friends', and ranks stay board-wide, for example 2, 7
  // and 9 rather than 1, 2 and 3.
  std::string sql = std::string("SELECT account, score, rank FROM (") + kRankedEntries +
                    ") WHERE account = ?2 OR account IN (SELECT friend FROM friends WHERE account = ?2) "
                    "ORDER BY rank";
  SqliteStatement q(m_db, sql.c_str());
  q.bind(1, toSql(board)).bind(2, toSql(account));
  return readEntries(q);
}

// ---- lobbies --------------------------------------------------------------------

std::optional<std::uint64_t> HubDatabase::createLobby(std::uint64_t owner, std::int64_t ownerPid,
                                                      int maxMembers) {
  SqliteStatement q(m_db, "INSERT INTO lobbies(owner, owner_pid, max_members) VALUES(?1, ?2, ?3)");
  if (!q.bind(1, toSql(owner)).bind(2, ownerPid).bind(3, std::int64_t{maxMembers}).run()) {
    report("cannot create a lobby");
    return std::nullopt;
  }
  // id is the INTEGER PRIMARY KEY, so the insert's rowid is the new lobby's id; AUTOINCREMENT
  // keeps ids of removed lobbies from coming back.
  return static_cast<std::uint64_t>(sqlite3_last_insert_rowid(m_db));
}

std::optional<HubDatabase::Lobby> HubDatabase::lobby(std::uint64_t id) {
  SqliteStatement q(m_db, "SELECT owner, owner_pid, max_members FROM lobbies WHERE id = ?1");
  auto s = q.bind(1, toSql(id)).step();
  if (s == SqliteStatement::Step::Error)
    report("cannot read lobby " + std::to_string(id));
  if (s != SqliteStatement::Step::Row)
    return std::nullopt;
  return Lobby{id, static_cast<std::uint64_t>(q.integer(0)), q.integer(1), static_cast<int>(q.integer(2))};
}

std::vector<HubDatabase::Lobby> HubDatabase::lobbies() {
  std::vector<Lobby> out;
  SqliteStatement q(m_db, "SELECT id, owner, owner_pid, max_members FROM lobbies ORDER BY id");
  SqliteStatement::Step s;
  while ((s = q.step()) == SqliteStatement::Step::Row)
    out.push_back({static_cast<std::uint64_t>(q.integer(0)), static_cast<std::uint64_t>(q.integer(1)),
                   q.integer(2), static_cast<int>(q.integer(3))});
  if (s == SqliteStatement::Step::Error)
    report("cannot list the lobbies");
  return out;
}

// Succeeds even when no lobby has the id; data and members go by cascade.
bool HubDatabase::removeLobby(std::uint64_t id) {
  if (!SqliteStatement(m_db, "DELETE FROM lobbies WHERE id = ?1").bind(1, toSql(id)).run()) {
    report("cannot remove lobby " + std::to_string(id));
    return false;
  }
  return true;
}

// Only lobbies with a nonzero owner_pid are removed; those stored with pid 0 stay.
bool HubDatabase::removeProcessLobbiesOf(std::uint64_t owner) {
  if (!SqliteStatement(m_db, "DELETE FROM lobbies WHERE owner = ?1 AND owner_pid <> 0")
           .bind(1, toSql(owner))
           .run()) {
    report("cannot remove the lobbies of user " + std::to_string(owner));
    return false;
  }
  return true;
}

// In one transaction, drops members whose pid alive rejects, counts the remaining others plus the
// owner, and answers Full when that reaches maxMembers. The owner is never inserted as a member,
// since lobbyMembers lists the owner separately.
HubDatabase::JoinOutcome HubDatabase::joinLobby(std::uint64_t id, std::uint64_t account, std::int64_t pid,
                                                const std::function<bool(std::int64_t)>& alive) {
  if (!begin()) {
    report("cannot join lobby " + std::to_string(id));
    return JoinOutcome::Failed;
  }
  auto record = lobby(id);
  if (!record) {
    rollback();
    return JoinOutcome::NoLobby;
  }
  // Members whose process ended without leaving hold no place.
  std::vector<std::int64_t> gone;
  {
    SqliteStatement q(m_db, "SELECT account, pid FROM lobby_members WHERE lobby = ?1");
    q.bind(1, toSql(id));
    while (q.step() == SqliteStatement::Step::Row)
      if (!alive(q.integer(1)))
        gone.push_back(q.integer(0));
  }
  bool ok = true;
  for (std::int64_t account : gone)
    ok = ok && SqliteStatement(m_db, "DELETE FROM lobby_members WHERE lobby = ?1 AND account = ?2")
                   .bind(1, toSql(id))
                   .bind(2, account)
                   .run();
  // The joining account is left out, so a rejoin that only updates its pid is not counted against
  // itself.
  SqliteStatement count(m_db, "SELECT COUNT(*) FROM lobby_members WHERE lobby = ?1 AND account <> ?2");
  ok = ok && count.bind(1, toSql(id)).bind(2, toSql(account)).step() == SqliteStatement::Step::Row;
  // The owner is a member too.
  const std::int64_t others = ok ? count.integer(0) + (record->owner != account ? 1 : 0) : 0;
  // Example with max 4: owner plus two live members, and a new account makes others 2 + 1 = 3, so
  // it joins; the next distinct joiner sees 3 + 1 = 4 and gets Full.
  if (ok && others >= record->maxMembers) {
    rollback();
    return JoinOutcome::Full;
  }
  // An owner joining their own lobby gets no member row; lobbies.owner already counts them.
  if (record->owner != account)
    ok = ok && SqliteStatement(m_db, "INSERT INTO lobby_members(lobby, account, pid) VALUES(?1, ?2, ?3) "
                                     "ON CONFLICT(lobby, account) DO UPDATE SET pid = excluded.pid")
                   .bind(1, toSql(id))
                   .bind(2, toSql(account))
                   .bind(3, pid)
                   .run();
  if (!ok) {
    report("cannot join lobby " + std::to_string(id));
    rollback();
    return JoinOutcome::Failed;
  }
  if (!commit()) {
    report("cannot join lobby " + std::to_string(id));
    return JoinOutcome::Failed;
  }
  return JoinOutcome::Joined;
}

bool HubDatabase::leaveLobbyAsMember(std::uint64_t id, std::uint64_t account) {
  if (!SqliteStatement(m_db, "DELETE FROM lobby_members WHERE lobby = ?1 AND account = ?2")
           .bind(1, toSql(id))
           .bind(2, toSql(account))
           .run()) {
    report("cannot leave lobby " + std::to_string(id));
    return false;
  }
  return true;
}

// Takes the account out of every lobby at once, not one lobby.
bool HubDatabase::removeProcessMembershipsOf(std::uint64_t account) {
  if (!SqliteStatement(m_db, "DELETE FROM lobby_members WHERE account = ?1").bind(1, toSql(account)).run()) {
    report("cannot remove the lobby memberships of user " + std::to_string(account));
    return false;
  }
  return true;
}

// Owner first, then members in rowid order, which is the order they joined; an upserted rejoin
// keeps its row and so its place. A missing lobby gives an empty list.
std::vector<std::uint64_t> HubDatabase::lobbyMembers(std::uint64_t id) {
  std::vector<std::uint64_t> out;
  auto record = lobby(id);
  if (!record)
    return out;
  out.push_back(record->owner);
  SqliteStatement q(m_db, "SELECT account FROM lobby_members WHERE lobby = ?1 ORDER BY rowid");
  q.bind(1, toSql(id));
  SqliteStatement::Step step;
  while ((step = q.step()) == SqliteStatement::Step::Row)
    out.push_back(static_cast<std::uint64_t>(q.integer(0)));
  if (step == SqliteStatement::Step::Error)
    report("cannot list the members of lobby " + std::to_string(id));
  return out;
}

// Lowering the limit evicts nobody; it only refuses later joins.
bool HubDatabase::setLobbyMemberLimit(std::uint64_t id, int maxMembers) {
  if (!SqliteStatement(m_db, "UPDATE lobbies SET max_members = ?2 WHERE id = ?1")
           .bind(1, toSql(id))
           .bind(2, std::int64_t{maxMembers})
           .run()) {
    report("cannot set the places of lobby " + std::to_string(id));
    return false;
  }
  return true;
}

// Writing a key again replaces its value.
bool HubDatabase::setLobbyData(std::uint64_t id, const std::string& key, const std::string& value) {
  SqliteStatement q(m_db, "INSERT INTO lobby_data(lobby, key, value) VALUES(?1, ?2, ?3) "
                          "ON CONFLICT(lobby, key) DO UPDATE SET value = excluded.value");
  if (!q.bind(1, toSql(id)).bind(2, key).bind(3, value).run()) {
    report("cannot write data \"" + key + "\" of lobby " + std::to_string(id));
    return false;
  }
  return true;
}

// nullopt both for a missing key and on a read error; a value that is not text reads as empty and
// is logged.
std::optional<std::string> HubDatabase::lobbyData(std::uint64_t id, const std::string& key) {
  SqliteStatement q(m_db, "SELECT value FROM lobby_data WHERE lobby = ?1 AND key = ?2");
  auto s = q.bind(1, toSql(id)).bind(2, key).step();
  if (s == SqliteStatement::Step::Error)
    report("cannot read data \"" + key + "\" of lobby " + std::to_string(id));
  if (s != SqliteStatement::Step::Row)
    return std::nullopt;
  bool ok = true;
  std::string value = q.text(0, &ok);
  if (!ok)
    OnlineLog::write("data \"" + key + "\" of lobby " + std::to_string(id) +
                     " is not text; it reads as empty");
  return value;
}

// ---- invitations -------------------------------------------------------------------

bool HubDatabase::areFriends(std::uint64_t a, std::uint64_t b) {
  SqliteStatement q(m_db, "SELECT 1 FROM friends WHERE account = ?1 AND friend = ?2");
  const auto step = q.bind(1, toSql(a)).bind(2, toSql(b)).step();
  if (step == SqliteStatement::Step::Error)
    report("cannot read the friends of user " + std::to_string(a));
  return step == SqliteStatement::Step::Row;
}

// Requires from to be among to's friends; addFriendship stores both directions, so either order
// works for pairs made there. A new invitation starts unaccepted and reaches takeInvitations only
// after acceptInvitation.
bool HubDatabase::addInvitation(std::uint64_t lobby, std::uint64_t from, std::uint64_t to) {
  if (!areFriends(to, from)) {
    OnlineLog::write("user " + std::to_string(from) + " cannot invite user " + std::to_string(to) +
                     ", who is no friend of theirs");
    return false;
  }
  SqliteStatement q(m_db, "INSERT INTO invitations(lobby, from_account, to_account) VALUES(?1, ?2, ?3)");
  if (!q.bind(1, toSql(lobby)).bind(2, toSql(from)).bind(3, toSql(to)).run()) {
    report("cannot store an invitation");
    return false;
  }
  return true;
}

bool HubDatabase::acceptInvitation(std::uint64_t lobby, std::uint64_t to) {
  // Marks every invitation to that lobby for the user, whoever sent it; false when none matched.
  SqliteStatement q(m_db, "UPDATE invitations SET accepted = 1 WHERE lobby = ?1 AND to_account = ?2");
  if (!q.bind(1, toSql(lobby)).bind(2, toSql(to)).run()) {
    report("cannot accept an invitation");
    return false;
  }
  return sqlite3_changes(m_db) > 0;
}

// Returns and deletes the user's accepted invitations, oldest first, returning only those whose
// lobby still exists and whose sender is still a friend; the rest are deleted without being
// returned.
std::vector<HubDatabase::Invitation> HubDatabase::takeInvitations(std::uint64_t to) {
  std::vector<Invitation> out;
  // Asked every frame: look before taking the write lock, through a statement
  // compiled once (compiling it cost more than the rest of a frame's look).
  // It is reset right after the look, so it holds no read lock in between.
  if (!m_anyInvitation || !m_anyInvitation->valid())
    m_anyInvitation = std::make_unique<SqliteStatement>(
        m_db, "SELECT EXISTS(SELECT 1 FROM invitations WHERE to_account = ?1 AND accepted <> 0)");
  SqliteStatement& any = *m_anyInvitation;
  const bool looked = any.bind(1, toSql(to)).step() == SqliteStatement::Step::Row;
  const bool waiting = looked && any.integer(0) != 0;
  any.reset();
  // A failed look is reported and gives an empty list, and report drops the same message on
  // following frames.
  if (!looked) {
    report("cannot look for invitations");
    return out;
  }
  if (!waiting)
    return out;
  if (!begin()) {
    report("cannot take invitations");
    return out;
  }
  // Only what a friend sent reaches the user, however the row came to be.
  SqliteStatement q(m_db,
                    "SELECT i.lobby, i.from_account FROM invitations i JOIN lobbies l ON l.id = i.lobby "
                    "JOIN friends f ON f.account = i.to_account AND f.friend = i.from_account "
                    "WHERE i.to_account = ?1 AND i.accepted <> 0 ORDER BY i.id");
  // Joining lobbies drops invitations whose lobby was removed, since invitations carry no
  // cascading reference.
  q.bind(1, toSql(to));
  SqliteStatement::Step s;
  while ((s = q.step()) == SqliteStatement::Step::Row)
    out.push_back({static_cast<std::uint64_t>(q.integer(0)), static_cast<std::uint64_t>(q.integer(1)), to});
  // Deletes every accepted row for the user, including those the query filtered out, so they are
  // not looked at again.
  SqliteStatement del(m_db, "DELETE FROM invitations WHERE to_account = ?1 AND accepted <> 0");
  if (s == SqliteStatement::Step::Error || !del.bind(1, toSql(to)).run()) {
    report("cannot take invitations");
    rollback();
    // Nothing is handed out unless the delete goes through, so an invitation is never both
    // returned and left stored.
    return {};
  }
  if (!commit()) {
    report("cannot take invitations");
    return {};
  }
  return out;
}

// ---- dump ------------------------------------------------------------------------

bool HubDatabase::dump(std::ostream& out, std::string& error) {
  // Every table is read through its own statement; the first one that cannot
  // be read (a damaged or foreign file) ends the dump with its reason.
  auto rows = [&](const char* what, SqliteStatement& q, const auto& onRow) {
    // error must come in empty; after the first failure, later tables print only their headings.
    if (!error.empty())
      return false;
    // A statement that failed to prepare leaves s at Error and is reported like a failed read.
    SqliteStatement::Step s = SqliteStatement::Step::Error;
    if (q.valid())
      while ((s = q.step()) == SqliteStatement::Step::Row)
        onRow();
    if (s == SqliteStatement::Step::Error) {
      error = std::string("cannot read the ") + what + " of " + m_file + ": " + sqlite3_errmsg(m_db);
      return false;
    }
    return true;
  };

  out << "users\n";
  {
    SqliteStatement q(m_db, "SELECT account, persona, logged_on FROM users ORDER BY account");
    rows("users", q, [&] {
      // Personas pass through quoted, so spaces or newlines in a name cannot break one record per
      // line.
      out << "  " << static_cast<std::uint64_t>(q.integer(0)) << ' ' << quoted(q.text(1))
          << (q.integer(2) != 0 ? " online" : " offline") << '\n';
    });
  }

  out << "friends\n";
  {
    SqliteStatement q(m_db, "SELECT account, friend FROM friends ORDER BY account, friend");
    rows("friends", q, [&] { out << "  " << q.integer(0) << ' ' << q.integer(1) << '\n'; });
  }

  out << "stats\n";
  {
    SqliteStatement q(m_db, "SELECT account, name, value FROM stats ORDER BY account, name");
    rows("stats", q,
         [&] { out << "  " << q.integer(0) << ' ' << quoted(q.text(1)) << ' ' << q.integer(2) << '\n'; });
  }

  out << "achievements\n";
  {
    SqliteStatement q(m_db, "SELECT account, name FROM achievements ORDER BY account, name");
    rows("achievements", q, [&] { out << "  " << q.integer(0) << ' ' << quoted(q.text(1)) << '\n'; });
  }

  out << "leaderboards\n";
  {
    // Boards are collected first, so the board statement has finished before each board's entry
    // statement runs.
    std::vector<Board> boards;
    SqliteStatement q(m_db, "SELECT id, name, descending FROM leaderboards ORDER BY id");
    rows("leaderboards", q, [&] {
      boards.push_back({static_cast<std::uint64_t>(q.integer(0)), q.text(1), q.integer(2) != 0});
    });
    for (const Board& b : boards) {
      out << "  " << b.id << ' ' << quoted(b.name) << (b.descending ? " descending" : " ascending") << '\n';
      std::string sql =
          std::string("SELECT account, score, rank FROM (") + kRankedEntries + ") ORDER BY rank";
      SqliteStatement e(m_db, sql.c_str());
      e.bind(1, toSql(b.id));
      rows("leaderboard entries", e,
           [&] { out << "    " << e.integer(2) << ". " << e.integer(0) << ' ' << e.integer(1) << '\n'; });
    }
  }

  out << "lobbies\n";
  {
    std::vector<Lobby> lobbies;
    SqliteStatement q(m_db, "SELECT id, owner, owner_pid, max_members FROM lobbies ORDER BY id");
    rows("lobbies", q, [&] {
      lobbies.push_back({static_cast<std::uint64_t>(q.integer(0)), static_cast<std::uint64_t>(q.integer(1)),
                         q.integer(2), static_cast<int>(q.integer(3))});
    });
    for (const Lobby& l : lobbies) {
      // Prints the row id followed by the CSteamID value made from it.
      out << "  " << l.id << " (" << CSteamID::Lobby(l.id).ConvertToUint64() << ") owner " << l.owner
          << " pid " << l.ownerPid << " max " << l.maxMembers << '\n';
      SqliteStatement d(m_db, "SELECT key, value FROM lobby_data WHERE lobby = ?1 ORDER BY key");
      d.bind(1, toSql(l.id));
      rows("lobby data", d,
           [&] { out << "    " << quoted(d.text(0)) << " = " << quoted(d.text(1)) << '\n'; });
      SqliteStatement m(m_db, "SELECT account, pid FROM lobby_members WHERE lobby = ?1 ORDER BY rowid");
      m.bind(1, toSql(l.id));
      rows("lobby members", m,
           [&] { out << "    member " << m.integer(0) << " pid " << m.integer(1) << '\n'; });
    }
  }

  out << "invitations\n";
  {
    SqliteStatement q(m_db, "SELECT lobby, from_account, to_account, accepted FROM invitations ORDER BY id");
    rows("invitations", q, [&] {
      out << "  lobby " << q.integer(0) << " from " << q.integer(1) << " to " << q.integer(2)
          << (q.integer(3) != 0 ? " accepted" : " waiting") << '\n';
    });
  }
  // true only when every table was read.
  return error.empty();
}

} // namespace online
