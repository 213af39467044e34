/*
 * Opens the game database by copying a read-only file connection into a fresh in-memory SQLite
 * database, which then serves every prepared statement. Both open paths close any current database
 * first, so a failed open leaves none open. Callers own the statements they prepare.
 */
#include "framework/VantelTorvalenDB.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "engine/Vision.h"
#include "engine/file/VFileLimits.h"
#include "engine/file/VisFile_cl.h"

VantelTorvalenDB::~VantelTorvalenDB() {
  closeDatabase();
}

void VantelTorvalenDB::closeDatabase() {
  if (m_db) {
    sqlite3_close_v2(m_db);
    m_db = nullptr;
  }
}

bool VantelTorvalenDB::openDatabase() {
  closeDatabase();
  const char* name = "bin/torvalen";
  VString path;
  if (!Vision::File.Exists(name) || !Vision::File.ResolvePath(name, path)) {
    Vision::Error.FatalError("Konnte die Datenbank nicht öffnen! Datei: %s", name);
    return false;
  }
  return openDatabaseFile(path.AsChar());
}

bool VantelTorvalenDB::openDatabaseFile(const char* path) {
  closeDatabase();

  // Every page of the file is copied into memory below: a file above the
  // size of a database is refused before SQLite reads any of it.
  std::error_code sizeError;
  // The error_code form does not throw: when the size cannot be read the check is skipped and
  // sqlite3_open_v2 reports the problem.
  const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
  if (!sizeError && size > std::uintmax_t(VFileLimits::Database)) {
    Vision::Error.Warning("Konnte SQLite Datenbank %s nicht öffnen! Error: %i ( %s )", path, SQLITE_TOOBIG,
                          VisFile_cl::tooLarge(std::int64_t(size), VFileLimits::Database).c_str());
    return false;
  }

  sqlite3* file = nullptr;
  // Read-only, so the game cannot change the file on disk.
  int rc = sqlite3_open_v2(path, &file, SQLITE_OPEN_READONLY, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open may still return a handle, whose message is more specific than the generic
    // text for the code.
    Vision::Error.Warning("Konnte SQLite Datenbank %s nicht öffnen! Error: %i ( %s )", path, rc,
                          file ? sqlite3_errmsg(file) : sqlite3_errstr(rc));
    sqlite3_close_v2(file);
    return false;
  }

  sqlite3* memory = nullptr;
  rc = sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    Vision::Error.Warning("Konnte in Memory SQLite Datenbank nicht erzeugen! Error: %i ( %s )", rc,
                          memory ? sqlite3_errmsg(memory) : sqlite3_errstr(rc));
    sqlite3_close_v2(memory);
    sqlite3_close_v2(file);
    return false;
  }

  // Copy every page of the file's main database in one step.
  sqlite3_backup* backup = sqlite3_backup_init(memory, "main", file, "main");
  // A page count of -1 copies all remaining pages in one step; when init fails, the error sits on
  // the destination handle.
  rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(memory);
  if (backup)
    sqlite3_backup_finish(backup);
  // A single full step normally ends with SQLITE_DONE; SQLITE_OK is accepted as well.
  if (rc != SQLITE_DONE && rc != SQLITE_OK) {
    Vision::Error.Warning(
        "Konnte Disc Database nicht in die Memory SQLite Datenbank kopieren! Error: %i ( %s )", rc,
        sqlite3_errstr(rc));
    sqlite3_close_v2(memory);
    sqlite3_close_v2(file);
    return false;
  }
  sqlite3_close_v2(file);
  m_db = memory;
  return true;
}

sqlite3_stmt* VantelTorvalenDB::prepareStement(const char* sql) {
  if (!m_db) {
    Vision::Error.Warning(
        "VantelTorvalenDB::prepareStatement aufgerufen, aber die Database ist nicht initialisiert!");
    return nullptr;
  }
  sqlite3_stmt* stmt = nullptr;
  // A length of -1 reads up to the terminating NUL; empty or comment-only SQL succeeds with a null
  // statement, which the check below treats as a failure.
  int rc = sqlite3_prepare_v3(m_db, sql ? sql : "", -1, 0, &stmt, nullptr);
  if (rc != SQLITE_OK || !stmt) {
    Vision::Error.Warning("SQLite konnte Statement nicht vorbereiten! Statement: %s Error: %i",
                          sql ? sql : "", rc);
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return stmt;
}
