#pragma once

struct sqlite3;
struct sqlite3_stmt;

// The open game database: the file "bin/torvalen" copied completely into an
// in-memory SQLite database, read with prepared statements.
class VantelTorvalenDB {
public:
  VantelTorvalenDB() = default;
  ~VantelTorvalenDB();
  VantelTorvalenDB(const VantelTorvalenDB&) = delete;
  VantelTorvalenDB& operator=(const VantelTorvalenDB&) = delete;

  // Finds "bin/torvalen" in the engine's data directories and opens it (a
  // fatal error when there is no such file). True when the database is open.
  bool openDatabase();
  // Opens the database file at a native path read-only and copies it into
  // memory; on any failure a warning and the database stays closed.
  bool openDatabaseFile(const char* path);
  void closeDatabase();
  bool isOpen() const { return m_db != nullptr; }
  sqlite3* getHandle() const { return m_db; }

  // A prepared statement of the whole SQL text, or null with a warning. The
  // caller owns it and finalises it (on Vantel::VantelOnDeInitDatabase at the
  // latest).
  sqlite3_stmt* prepareStement(const char* sql);

private:
  sqlite3* m_db = nullptr;
};
