#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace online {

// One prepared SQL statement; values are always bound, never spliced into
// the SQL text.
class SqliteStatement {
public:
  enum class Step { Row, Done, Error };

  SqliteStatement(sqlite3* db, const char* sql);
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement();

  bool valid() const { return m_statement != nullptr; }

  // Parameters count from 1.
  SqliteStatement& bind(int index, std::int64_t value);
  SqliteStatement& bind(int index, std::string_view value);

  Step step();
  // Back to before the first step, without its parameters: the statement can
  // run again (and holds no lock until it does).
  void reset();
  // Runs to the end; true when no error occurred.
  bool run();

  std::int64_t integer(int column) const;
  // The column as text; a NULL or non-text value reads as empty and sets *ok false.
  std::string text(int column, bool* ok = nullptr) const;
  bool isInteger(int column) const;

  std::string error() const;

private:
  sqlite3* m_db;
  sqlite3_stmt* m_statement = nullptr;
  bool m_bindFailed = false;
};

} // namespace online
