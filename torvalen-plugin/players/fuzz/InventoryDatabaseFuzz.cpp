// Fuzzes the inventory manager's reading of the game database: the input
// bytes become rows (any ids, links, prices and NULLs) of the inventory
// tables; loading must end with messages, never with a crash, and every
// lookup the manager offers must stay inside its arrays.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "framework/VantelDatabaseCallbackDataObject.h"
#include "framework/VantelEvents.h"
#include "framework/VantelTorvalenDB.h"
#include "players/VantelInventoryManager.h"
#include "FuzzTables.h"

namespace {
// The columns have no constraints, so duplicate ids, dangling links and NULLs are all stored as
// the input gives them.
const char* kSchema =
    "CREATE TABLE inventory_inventoryobject (id INTEGER, itemNameStringID_id INTEGER, descriptionStringID_id "
    "INTEGER, price INTEGER, category_id INTEGER, shopImageFilename TEXT, shopImageClipStartX REAL, "
    "shopImageClipEndX REAL, shopImageClipStartY REAL, shopImageClipEndY REAL, prefabFilename TEXT);"
    "CREATE TABLE inventory_level (id INTEGER);"
    "CREATE TABLE inventory_shopitem (id INTEGER, sortingNumber INTEGER, level1InventoryObject_id INTEGER, "
    "level2InventoryObject_id INTEGER, level3InventoryObject_id INTEGER);"
    "CREATE TABLE inventory_shopitem_availableInLevels (id INTEGER, shopitem_id INTEGER, level_id INTEGER);";

struct Reader : FuzzBytes {
  // Small ids most of the time, extreme values now and then.
  sqlite3_int64 value() {
    const std::uint8_t b = byte();
    // The top three bits pick the case. 0x05 gives -5. 0x25 gives the next byte shifted left by 24
    // (next byte 3 gives 50331648). 0x45 gives the next byte, 0 to 255. Bytes from 0x60 up give
    // their low four bits, 0 to 15. Cases 1 and 2 use a second byte.
    switch (b >> 5) {
    case 0:
      return -static_cast<sqlite3_int64>(b & 31);
    case 1:
      return static_cast<sqlite3_int64>(byte()) << 24;
    case 2:
      return byte();
    default:
      return b & 15;
    }
  }
};

// refill picks a statement by byte modulo the size of this list. Each statement's placeholder
// count matches its table's columns.
const std::vector<const char*> kInserts = {
    "INSERT INTO inventory_inventoryobject VALUES (?,?,?,?,?,?,?,?,?,?,?)",
    "INSERT INTO inventory_level VALUES (?)",
    "INSERT INTO inventory_shopitem VALUES (?,?,?,?,?)",
    "INSERT INTO inventory_shopitem_availableInLevels VALUES (?,?,?)",
};

const char* kDatabaseUri = "file:/torvalen-inventory-fuzz?vfs=memdb";

// Set once in LLVMFuzzerInitialize; the function-static tables behind it last for the whole run.
FuzzTables* tables = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tables = startDatabaseFuzz(kDatabaseUri, kSchema, kInserts);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader reader{{data, size}};
  tables->refill(reader, [&](sqlite3_stmt* stmt, int i) {
    // kind % 7 is 0 for NULL, 1 for a text, and 2 for a double of 1e39 times a value. That double
    // is past the float range unless the value is 0. Any other kind binds an integer.
    const std::uint8_t kind = reader.byte();
    if (kind % 7 == 0)
      sqlite3_bind_null(stmt, i);
    else if (kind % 7 == 1)
      sqlite3_bind_text(stmt, i, "prefabs/x.vprefab", -1, SQLITE_STATIC);
    else if (kind % 7 == 2)
      sqlite3_bind_double(stmt, i, 1e39 * static_cast<double>(reader.value()));
    else
      sqlite3_bind_int64(stmt, i, reader.value());
  });

  VantelTorvalenDB database;
  // Opens the same in-memory database by its URI through a new connection; if that fails, the
  // input ends quietly.
  if (database.openDatabaseFile(kDatabaseUri)) {
    VantelInventoryManager inventory;
    VantelDatabaseCallbackDataObject init(&Vantel::VantelOnInitDatabase, &database);
    // The manager is created above so that it exists when this callback fires.
    Vantel::VantelOnInitDatabase.TriggerCallbacks(&init);
    for (unsigned id = 0; id < inventory.getObjectCount(); ++id)
      inventory.getPrefabFilename(id);
    // Bounded by both maxLevelId and the size of shopItemsPerLevel, so only stored indexes are
    // asked for.
    for (int level = 0;
         level <= inventory.maxLevelId && level < static_cast<int>(inventory.shopItemsPerLevel.size());
         ++level)
      inventory.getInventoryShopItemsForLevel(static_cast<unsigned>(level));
    for (const VantelInventoryShopItem& item : inventory.shopItems) {
      // These ids come from fuzzed rows and may be negative or huge.
      inventory.getInventoryObject(item.level1);
      inventory.getInventoryObject(item.level2);
      inventory.getInventoryObject(item.level3);
    }
    // A fixed list with 0 and -1 alongside valid-looking ids.
    inventory.cleanOwnItemVector({1, 2, 3, 0, -1});
  }
  return 0;
}
