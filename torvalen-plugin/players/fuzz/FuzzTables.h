// The database side of the database fuzz targets: one in-memory database,
// named so that the reader under test can open it through its own
// connection, that stays open for the whole run. Its schema and its INSERT
// statements are made once; each input only empties the tables and fills
// them again. Building the schema and preparing the statements anew for every
// input cost more than the loading being tested.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/Vision.h"

// The input's bytes, one at a time; past its end they read as 0.
struct FuzzBytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
  bool more() const { return pos < size; }
  std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
};

class FuzzTables {
public:
  // Opens `uri` (a "file:...?vfs=memdb" name), creates `schema` in it and
  // prepares `inserts`. A failure here is a fault of the harness: stop.
  FuzzTables(const char* uri, const char* schema, std::vector<const char*> inserts) {
    sqlite3_shutdown();
    sqlite3_config(SQLITE_CONFIG_URI, 1);
    sqlite3_initialize();
    if (sqlite3_open(uri, &m_db) != SQLITE_OK || !exec(schema))
      fail("cannot create the fuzz database");
    sqlite3_stmt* names = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &names, nullptr) !=
        SQLITE_OK)
      fail("cannot list the fuzz tables");
    while (sqlite3_step(names) == SQLITE_ROW)
      m_empty += "DELETE FROM \"" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(names, 0))) +
                 "\";";
    sqlite3_finalize(names);
    for (const char* sql : inserts) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        fail(sql);
      m_inserts.push_back(stmt);
    }
  }
  FuzzTables(const FuzzTables&) = delete;
  FuzzTables& operator=(const FuzzTables&) = delete;
  ~FuzzTables() {
    for (sqlite3_stmt* stmt : m_inserts)
      sqlite3_finalize(stmt);
    sqlite3_close(m_db);
  }

  // Empties every table, then adds the rows the input makes, in one
  // transaction, until the input runs out: a byte picks the table, then
  // `bind(statement, parameter)` gives each column its value.
  template <class Bind> void refill(FuzzBytes& bytes, Bind&& bind) {
    exec("BEGIN");
    if (!exec(m_empty.c_str()))
      fail("cannot empty the fuzz tables");
    while (bytes.more()) {
      sqlite3_stmt* stmt = insert(bytes.byte() % m_inserts.size());
      for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i)
        bind(stmt, i);
      sqlite3_step(stmt);
    }
    for (sqlite3_stmt* stmt : m_inserts)
      sqlite3_reset(stmt);
    exec("COMMIT");
  }

private:
  // The INSERT statement `index`, reset and with its parameters cleared.
  sqlite3_stmt* insert(std::size_t index) {
    sqlite3_stmt* stmt = m_inserts[index];
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return stmt;
  }
  bool exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  [[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz harness: %s: %s\n", what, m_db ? sqlite3_errmsg(m_db) : "no connection");
    std::abort();
  }

  sqlite3* m_db = nullptr;
  std::string m_empty;
  std::vector<sqlite3_stmt*> m_inserts;
};

// The start of a database fuzz target (its LLVMFuzzerInitialize): the
// tables, kept for the whole run, and the engine's messages kept off stderr,
// with a fatal error recorded instead of ending the run.
inline FuzzTables* startDatabaseFuzz(const char* uri, const char* schema, std::vector<const char*> inserts) {
  static FuzzTables database(uri, schema, std::move(inserts));
  Vision::Error.setEchoToStderr(false);
  Vision::Error.setFatalHook([](const std::string&) {});
  return &database;
}
