// Fuzzes the readers of the game database's rows: the level information
// manager's tables and the localisation manager's languages and texts. The
// input bytes become table rows (any ids, links and NULLs) of a database with
// the game's schema; loading must end with messages, never with a crash or a
// hang.
#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "framework/VantelDatabaseCallbackDataObject.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStringLocalizationManager.h"
#include "framework/VantelTorvalenDB.h"
#include "players/VantelLevelInfoManager.h"
#include "FuzzTables.h"

namespace {
const char* kSchema =
    "CREATE TABLE inventory_loadingscreen (id INTEGER, backgroundImage TEXT);"
    "CREATE TABLE inventory_loadingscreentext (id INTEGER, descriptionStringID_id INTEGER, posX INTEGER, "
    "posY "
    "INTEGER, alignment INTEGER);"
    "CREATE TABLE inventory_loadingscreen_texts (id INTEGER, loadingscreen_id INTEGER, loadingscreentext_id "
    "INTEGER);"
    "CREATE TABLE inventory_level (id INTEGER, relativeFilename TEXT, descriptionStringID_id INTEGER, "
    "worldmapX "
    "INTEGER, worldmapY INTEGER, act_id INTEGER, followingLevel_id INTEGER, levelType INTEGER, levelNumber "
    "INTEGER, "
    "freeplayGold INTEGER, balancingBuggy_id INTEGER, balancingPrimary_id INTEGER, balancingSecondary_id "
    "INTEGER, "
    "balancingRam_id INTEGER);"
    "CREATE TABLE inventory_level_possibleLoadingScreens (id INTEGER, level_id INTEGER, loadingscreen_id "
    "INTEGER);"
    "CREATE TABLE inventory_gameconfiguration (id INTEGER, startingLevel_id INTEGER);"
    "CREATE TABLE inventory_cutscene (id INTEGER, relativeFilename TEXT, descriptionStringID_id INTEGER, "
    "runBeforeLevel_id INTEGER, runAfterLevel_id INTEGER);"
    "CREATE TABLE stavel_language (id INTEGER, languageCode TEXT);"
    "CREATE TABLE stavel_localizedstring (language_id INTEGER, stringIdentifier_id INTEGER, localizedString "
    "TEXT);";

struct Reader : FuzzBytes {
  // Small ids most of the time, extreme values now and then.
  sqlite3_int64 id() {
    std::uint8_t b = byte();
    switch (b >> 5) {
    case 0:
      return -static_cast<sqlite3_int64>(b & 31);
    case 1:
      return static_cast<sqlite3_int64>(byte()) << 24;
    default:
      return b & 15;
    }
  }
};

void bindValue(sqlite3_stmt* stmt, int index, Reader& r) {
  std::uint8_t kind = r.byte();
  if (kind % 7 == 0)
    sqlite3_bind_null(stmt, index);
  else if (kind % 7 == 1)
    sqlite3_bind_text(stmt, index, "a\nb", -1, SQLITE_STATIC);
  else
    sqlite3_bind_int64(stmt, index, r.id());
}

const std::vector<const char*> kInserts = {
    "INSERT INTO inventory_loadingscreen VALUES (?,?)",
    "INSERT INTO inventory_loadingscreentext VALUES (?,?,?,?,?)",
    "INSERT INTO inventory_loadingscreen_texts VALUES (?,?,?)",
    "INSERT INTO inventory_level VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
    "INSERT INTO inventory_level_possibleLoadingScreens VALUES (?,?,?)",
    "INSERT INTO inventory_gameconfiguration VALUES (?,?)",
    "INSERT INTO inventory_cutscene VALUES (?,?,?,?,?)",
    "INSERT INTO stavel_language VALUES (?,?)",
    "INSERT INTO stavel_localizedstring VALUES (?,?,?)",
};

// A database in memory that the reader opens by name through a connection
// of its own.
const char* kDatabaseUri = "file:/torvalen-level-fuzz?vfs=memdb";

FuzzTables* tables = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tables = startDatabaseFuzz(kDatabaseUri, kSchema, kInserts);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader reader{{data, size}};
  tables->refill(reader, [&](sqlite3_stmt* stmt, int index) { bindValue(stmt, index, reader); });

  VantelTorvalenDB database;
  if (database.openDatabaseFile(kDatabaseUri)) {
    VantelLevelInfoManager levels;
    VantelStringLocalizationManager texts;
    VantelDatabaseCallbackDataObject init(&Vantel::VantelOnInitDatabase, &database);
    Vantel::VantelOnInitDatabase.TriggerCallbacks(&init);
    levels.whichLevelIsFirst(1, 2);
    for (int id = 0; id < 8; ++id)
      texts.getLocalizedString(static_cast<VantelLocalizedStrings::Enum>(id));
    VantelDatabaseCallbackDataObject deInit(&Vantel::VantelOnDeInitDatabase, &database);
    Vantel::VantelOnDeInitDatabase.TriggerCallbacks(&deInit);
  }
  return 0;
}
