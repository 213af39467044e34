#pragma once
#include <sqlite3.h>

#include "engine/core/VString.h"
#include "framework/VantelTorvalenDB.h"

// Owns a prepared statement of the game database (null when the SQL did not
// prepare: it then yields no row).
class VantelDatabaseStatement {
public:
  VantelDatabaseStatement(VantelTorvalenDB& db, const char* sql) : m_stmt(db.prepareStement(sql)) {}
  ~VantelDatabaseStatement() { sqlite3_finalize(m_stmt); }
  VantelDatabaseStatement(const VantelDatabaseStatement&) = delete;
  VantelDatabaseStatement& operator=(const VantelDatabaseStatement&) = delete;

  bool valid() const { return m_stmt != nullptr; }
  // Runs the statement again with `value` as its first parameter.
  void rebind(sqlite3_int64 value) {
    sqlite3_reset(m_stmt);
    sqlite3_bind_int64(m_stmt, 1, value);
  }
  // The next row; false at the end, on an error or without a statement.
  bool step() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW; }
  // The column as SQLite's 32-bit integer (a larger value keeps its lower 32
  // bits).
  int integer(int col) const { return sqlite3_column_int(m_stmt, col); }
  sqlite3_int64 integer64(int col) const { return sqlite3_column_int64(m_stmt, col); }
  double real(int col) const { return sqlite3_column_double(m_stmt, col); }
  bool isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
  // The column's text; empty for NULL.
  VString text(int col) const {
    const unsigned char* t = sqlite3_column_text(m_stmt, col);
    return VString(t ? reinterpret_cast<const char*>(t) : "");
  }

private:
  sqlite3_stmt* m_stmt;
};

// Reads the id of "SELECT MAX(id) ...", which always yields one row: false
// for an empty table (NULL) or a failed query.
inline bool readMaxDatabaseId(VantelTorvalenDB& db, const char* sql, sqlite3_int64& maxId) {
  VantelDatabaseStatement max(db, sql);
  if (!max.step() || max.isNull(0))
    return false;
  maxId = max.integer64(0);
  return true;
}
