/*
 * Wraps one SQLite prepared statement so that a failed prepare or bind is remembered rather than
 * reported at each call. A null statement or a set bind-failure flag makes step report Error, and
 * error then names the cause. Callers bind, then step or run, read columns while a row is current,
 * and reset before running the statement again.
 */
#include "online/internal/SqliteStatement.h"
#include <sqlite3.h>

namespace online {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : m_db(db) {
  // A failed prepare leaves the statement null; bind, step and reset check for this, and valid()
  // lets the caller find out.
  if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
    m_statement = nullptr;
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(m_statement);
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
  if (m_statement && sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK)
    m_bindFailed = true;
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, because the string_view's storage need not
  // outlive this call.
  if (m_statement && sqlite3_bind_text64(m_statement, index, value.data(), value.size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8) != SQLITE_OK)
    m_bindFailed = true;
  return *this;
}

SqliteStatement::Step SqliteStatement::step() {
  // A bind that failed earlier fails the step here, so a chain of bind calls needs only one check
  // at its end.
  if (!m_statement || m_bindFailed)
    return Step::Error;
  int rc = sqlite3_step(m_statement);
  if (rc == SQLITE_ROW)
    return Step::Row;
  if (rc == SQLITE_DONE)
    return Step::Done;
  return Step::Error;
}

void SqliteStatement::reset() {
  if (!m_statement)
    return;
  sqlite3_reset(m_statement);
  sqlite3_clear_bindings(m_statement);
  // Clearing the flag with the bindings lets the next round of binds start afresh.
  m_bindFailed = false;
}

bool SqliteStatement::run() {
  Step s;
  // Rows are read and dropped; only the final status counts, so a statement that yields rows still
  // returns true once it finishes.
  while ((s = step()) == Step::Row) {
  }
  return s == Step::Done;
}

std::int64_t SqliteStatement::integer(int column) const {
  return sqlite3_column_int64(m_statement, column);
}

bool SqliteStatement::isInteger(int column) const {
  return sqlite3_column_type(m_statement, column) == SQLITE_INTEGER;
}

std::string SqliteStatement::text(int column, bool* ok) const {
  bool good = sqlite3_column_type(m_statement, column) == SQLITE_TEXT;
  if (ok)
    *ok = good;
  if (!good)
    return {};
  const unsigned char* p = sqlite3_column_text(m_statement, column);
  int n = sqlite3_column_bytes(m_statement, column);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

std::string SqliteStatement::error() const {
  if (m_bindFailed)
    return "a value could not be bound";
  return sqlite3_errmsg(m_db);
}

} // namespace online
