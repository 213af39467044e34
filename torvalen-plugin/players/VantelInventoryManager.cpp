/*
 * Fills the inventory tables from the game database when Vantel::VantelOnInitDatabase fires with
 * an open database. loadFromDatabase clears everything, reads the highest object and level ids,
 * sizes the per-id and per-level arrays, then reads objects, shop items with their cumulative
 * prices, and the levels that offer each item. Rows with ids outside the arrays are reported and
 * skipped. getPrefabFilename and cleanOwnItemVector only read the filled tables.
 */
#include "players/VantelInventoryManager.h"
#include "framework/VantelDatabaseQueries.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>

#include "engine/Vision.h"
#include "framework/VantelDatabaseCallbackDataObject.h"
#include "framework/VantelDatabaseStatement.h"
#include "framework/VantelEvents.h"
#include "framework/VantelTorvalenDB.h"

VantelInventoryManager* VantelInventoryManager::sGlobalManager = nullptr;

namespace {
// Ids index arrays: a row outside this range is a broken row, not a reason
// to allocate gigabytes.
constexpr sqlite3_int64 kMaxTableId = 65535;

constexpr const char* kNoAccess = "Der InventoryManager konnte nicht richtig auf die Datenbank zugreifen! Es "
                                  "wurden keine Inventory Objekte angelegt!";

// The 32-bit database value the game stores; values beyond it are clamped.
std::int32_t toInt32(sqlite3_int64 v) {
  // Example: a stored 3000000000 becomes INT32_MAX.
  if (v > INT32_MAX)
    return INT32_MAX;
  if (v < INT32_MIN)
    return INT32_MIN;
  return static_cast<std::int32_t>(v);
}
} // namespace

void VantelInventoryManager::createGlobalManager() {
  // The constructor registers the database callback, so the manager must exist before the database
  // event fires or it loads nothing.
  sGlobalManager = new VantelInventoryManager();
}

VantelInventoryManager::VantelInventoryManager() {
  Vantel::VantelOnInitDatabase.RegisterCallback(this);
}

VantelInventoryManager::~VantelInventoryManager() {
  Vantel::VantelOnInitDatabase.DeregisterCallback(this);
}

void VantelInventoryManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &Vantel::VantelOnInitDatabase)
    return;
  // The cast relies on the sender check above: only this event carries a
  // VantelDatabaseCallbackDataObject.
  auto* db = static_cast<VantelDatabaseCallbackDataObject*>(data)->mDatabase;
  if (db && db->isOpen())
    loadFromDatabase(*db);
}

void VantelInventoryManager::clear() {
  inventoryObjects.clear();
  maxInventoryObjectId = 0;
  maxLevelId = 0;
  shopItemsPerLevel.clear();
  shopItems.clear();
}

void VantelInventoryManager::loadFromDatabase(VantelTorvalenDB& db) {
  // Clearing first means a failed load leaves empty tables, not a mix with a previous load.
  clear();
  sqlite3_int64 maxObject = 0;
  if (!readMaxDatabaseId(db, VantelDatabaseQueries::MaxInventoryObjectId, maxObject) || maxObject < 0 ||
      maxObject > kMaxTableId) {
    Vision::Error.Warning("%s", kNoAccess);
    return;
  }
  maxInventoryObjectId = static_cast<std::int32_t>(maxObject);
  sqlite3_int64 maxLevel = 0;
  if (!readMaxDatabaseId(db, VantelDatabaseQueries::MaxLevelId, maxLevel) || maxLevel < 0 ||
      maxLevel > kMaxTableId) {
    Vision::Error.Warning("%s", kNoAccess);
    return;
  }
  maxLevelId = static_cast<std::int32_t>(maxLevel);
  // Sized before the object check, so per-level lookups up to maxLevelId work even when no objects
  // exist.
  shopItemsPerLevel.resize(static_cast<std::size_t>(maxLevelId) + 1);
  // A highest id of 0 means no objects; inventoryObjects stays empty and getObjectCount returns 0.
  if (maxInventoryObjectId == 0) {
    Vision::Error.Warning("Irgendwas stimmt beim InventoryManager nicht: es wurden keine Inventory Objekte "
                          "angelegt!");
    return;
  }

  // Ids index the vector directly, so it needs maxInventoryObjectId + 1 entries; slots no row
  // names still carry their own id.
  inventoryObjects.resize(static_cast<std::size_t>(maxInventoryObjectId) + 1);
  for (std::size_t i = 0; i < inventoryObjects.size(); ++i)
    inventoryObjects[i].id = static_cast<std::uint32_t>(i);
  VantelDatabaseStatement objects(db, VantelDatabaseQueries::Objects);
  while (objects.step()) {
    const sqlite3_int64 id = objects.integer64(0);
    if (id < 0 || id > maxInventoryObjectId) {
      Vision::Error.Warning("InventoryManager: Inventory Objekt mit ungueltiger id %lld wird ignoriert",
                            static_cast<long long>(id));
      continue;
    }
    VantelInventoryObject& o = inventoryObjects[static_cast<std::size_t>(id)];
    o.id = static_cast<std::uint32_t>(id);
    o.itemNameStringID = toInt32(objects.integer64(1));
    o.descriptionStringID = toInt32(objects.integer64(2));
    o.price = toInt32(objects.integer64(3));
    o.cumulativePrice = o.price;
    // The stored category is one below the database value; the max keeps the subtraction from
    // leaving the 64-bit range, and toInt32 clamps. Example: database 1 gives 0.
    o.category = toInt32(std::max<sqlite3_int64>(objects.integer64(4), INT32_MIN) - 1);
    o.shopImageFilename = objects.text(5);
    o.shopImageClipStartX = static_cast<float>(objects.real(6));
    o.shopImageClipEndX = static_cast<float>(objects.real(7));
    o.shopImageClipStartY = static_cast<float>(objects.real(8));
    o.shopImageClipEndY = static_cast<float>(objects.real(9));
    o.prefabFilename = objects.text(10);
  }

  VantelDatabaseStatement items(db, VantelDatabaseQueries::ShopItems);
  VantelDatabaseStatement levels(db, VantelDatabaseQueries::ShopItemLevels);
  while (items.step()) {
    const sqlite3_int64 l[3] = {items.integer64(1), items.integer64(2), items.integer64(3)};
    bool valid = true;
    // All three ids must be valid object indices; 0, meaning no such level, passes and indexes
    // slot 0.
    for (sqlite3_int64 v : l)
      valid = valid && v >= 0 && v <= maxInventoryObjectId;
    if (!valid) {
      Vision::Error.Warning("InventoryManager: Shop Item %lld nennt unbekannte Inventory Objekte und wird "
                            "ignoriert",
                            static_cast<long long>(items.integer64(0)));
      continue;
    }
    const VantelInventoryShopItem item{static_cast<std::uint32_t>(l[0]), static_cast<std::uint32_t>(l[1]),
                                       static_cast<std::uint32_t>(l[2])};
    // Each level's cumulative price adds the level below. Example: prices 100, 150, 200 give level
    // 2 250 and level 3 450; level 1 keeps 100. Without a level 2, level 3 is not summed.
    if (item.level2 != 0) {
      std::int32_t& second = inventoryObjects[item.level2].cumulativePrice;
      second = toInt32(static_cast<sqlite3_int64>(second) + inventoryObjects[item.level1].price);
      if (item.level3 != 0) {
        std::int32_t& third = inventoryObjects[item.level3].cumulativePrice;
        third = toInt32(static_cast<sqlite3_int64>(third) + second);
      }
    }
    shopItems.push_back(item);
    // The level query is rebound to this shop item's id; each row names a level that offers it.
    levels.rebind(items.integer64(0));
    while (levels.step()) {
      const sqlite3_int64 level = levels.integer64(0);
      if (level < 0 || level > maxLevelId) {
        Vision::Error.Warning(
            "InventoryManager: Shop Item %lld ist in einem unbekannten Level %lld verfuegbar",
            static_cast<long long>(items.integer64(0)), static_cast<long long>(level));
        continue;
      }
      // The same item is added to every level the query lists, in row order.
      shopItemsPerLevel[static_cast<std::size_t>(level)].push_back(item);
    }
  }
}

VString VantelInventoryManager::getPrefabFilename(unsigned int id) const {
  // Both bounds are checked; the vector is empty after a failed load even if maxInventoryObjectId
  // was set.
  if (static_cast<long long>(id) > maxInventoryObjectId || id >= inventoryObjects.size())
    return VString();
  return inventoryObjects[id].prefabFilename;
}

std::vector<std::int32_t>
VantelInventoryManager::cleanOwnItemVector(const std::vector<std::int32_t>& owned) const {
  // reached[i] is the highest level of shop item i named by any owned id.
  std::vector<int> reached(shopItems.size(), 0);
  for (std::int32_t id : owned) {
    for (std::size_t i = 0; i < shopItems.size(); ++i) {
      const VantelInventoryShopItem& item = shopItems[i];
      // 0 marks a missing level and is never an item.
      const auto u = static_cast<std::uint32_t>(id);
      // An owned id of 0 counts as no level, even though items use 0 for a missing level. Example:
      // item {5, 6, 7} and owned {5, 7} give 3.
      const int level = u == 0 ? 0 : u == item.level1 ? 1 : u == item.level2 ? 2 : u == item.level3 ? 3 : 0;
      if (level > reached[i])
        reached[i] = level;
    }
  }
  std::vector<std::int32_t> result;
  for (std::size_t i = 0; i < shopItems.size(); ++i) {
    const VantelInventoryShopItem& item = shopItems[i];
    // Items at level 0 add nothing, so items not owned and ids of no item vanish; the example
    // above yields just 7.
    switch (reached[i]) {
    case 1:
      result.push_back(static_cast<std::int32_t>(item.level1));
      break;
    case 2:
      result.push_back(static_cast<std::int32_t>(item.level2));
      break;
    case 3:
      result.push_back(static_cast<std::int32_t>(item.level3));
      break;
    default:
      break;
    }
  }
  return result;
}
