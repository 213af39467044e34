// The inventory and shop items read from a database: prices, categories,
// the per-level shop lists, the cleaning of owned-id lists and broken tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayersTestSupport.h"
#include "players/VantelInventoryManager.h"

namespace {
// Four tables plus three level rows, so every load sees level ids 1 to 3 and a maxLevelId of 3;
// each test appends its own object and shop rows.
const char* kSchema = R"(
CREATE TABLE inventory_inventoryobject (id INTEGER PRIMARY KEY, itemNameStringID_id INTEGER,
  descriptionStringID_id INTEGER, price INTEGER, category_id INTEGER, shopImageFilename TEXT,
  shopImageClipStartX REAL, shopImageClipEndX REAL, shopImageClipStartY REAL, shopImageClipEndY REAL,
  prefabFilename TEXT);
CREATE TABLE inventory_level (id INTEGER PRIMARY KEY);
CREATE TABLE inventory_shopitem (id INTEGER PRIMARY KEY, sortingNumber INTEGER,
  level1InventoryObject_id INTEGER, level2InventoryObject_id INTEGER, level3InventoryObject_id INTEGER);
CREATE TABLE inventory_shopitem_availableInLevels (id INTEGER PRIMARY KEY, shopitem_id INTEGER, level_id INTEGER);
INSERT INTO inventory_level (id) VALUES (1), (2), (3);
)";

// One object row in the schema's column order: name string 10, description string 11, image
// shop.dds clipped from 1.5 to 129 in x and 2 to 130 in y, and the given prefab. The id is not
// checked, so negative or huge ids reach the reader.
std::string object(int id, int price, int category, const char* prefab = "p.vprefab") {
  return "INSERT INTO inventory_inventoryobject VALUES (" + std::to_string(id) + ", 10, 11, " +
         std::to_string(price) + ", " + std::to_string(category) + ", 'shop.dds', 1.5, 129, 2, 130, '" +
         prefab + "');\n";
}

class InventoryTest : public ::testing::Test {
protected:
  // The database-init event is how the inventory member gets to read the file, and the database is
  // local, so the reading must happen inside TriggerCallbacks. A build or open failure returns
  // false, but a database the reader rejects still returns true.
  bool load(const std::string& sql) {
    std::string error;
    if (!buildDatabase(folder.file("torvalen"), sql, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    VantelTorvalenDB db;
    if (!db.openDatabaseFile(folder.file("torvalen").c_str()))
      return false;
    VantelDatabaseCallbackDataObject data(&Vantel::VantelOnInitDatabase, &db);
    Vantel::VantelOnInitDatabase.TriggerCallbacks(&data);
    return true;
  }

  TempFolder folder;
  MessageCapture capture;
  VantelInventoryManager inventory;
};
} // namespace

TEST_F(InventoryTest, ObjectsPricesAndShopLists) {
  std::string sql = kSchema;
  // Objects 5 to 7 are weapons, 8 to 10 secondary weapons, 12 an upgrade and 13 a ram; id 11 has
  // no row and 9 is in no shop item.
  sql += object(5, 100, 1, "prefabs/a_1.vprefab") + object(6, 150, 1) + object(7, 200, 1) + object(8, 50, 4) +
         object(9, 60, 4) + object(10, 70, 4) + object(12, 30, 3) + object(13, 40, 2);
  sql += R"(
INSERT INTO inventory_shopitem VALUES (1, 20, 5, 6, 7), (2, 10, 8, NULL, 10), (3, 20, 12, NULL, NULL), (4, 30, 13, NULL, NULL);
INSERT INTO inventory_shopitem_availableInLevels (shopitem_id, level_id) VALUES (1, 1), (1, 3), (2, 3), (3, 3);
)";
  ASSERT_TRUE(load(sql));
  EXPECT_TRUE(capture.warnings.empty());
  EXPECT_EQ(inventory.maxInventoryObjectId, 13);
  EXPECT_EQ(inventory.maxLevelId, 3);

  struct Price {
    unsigned id;
    int price, cumulative, category;
  };
  // Cumulative prices add up along one shop item's levels: 100, 100+150=250, 250+200=450 for item
  // 1. In item 2 the missing middle level leaves object 10 at its own 70, not 50+70.
  const Price prices[] = {
      {5, 100, 100, InventoryCategory::Weapons},         {6, 150, 250, InventoryCategory::Weapons},
      {7, 200, 450, InventoryCategory::Weapons},         {8, 50, 50, InventoryCategory::SecondaryWeapons},
      {10, 70, 70, InventoryCategory::SecondaryWeapons}, // a third level without a second
      {12, 30, 30, InventoryCategory::BuggyUpgrades},    {13, 40, 40, InventoryCategory::Rams}};
  for (const Price& p : prices) {
    const VantelInventoryObject& o = inventory.getInventoryObject(p.id);
    EXPECT_EQ(o.id, p.id);
    EXPECT_EQ(o.price, p.price) << p.id;
    EXPECT_EQ(o.cumulativePrice, p.cumulative) << p.id;
    EXPECT_EQ(o.category, p.category) << p.id;
  }
  const VantelInventoryObject& a = inventory.getInventoryObject(5);
  EXPECT_STREQ(a.shopImageFilename.AsChar(), "shop.dds");
  EXPECT_EQ(a.shopImageClipStartX, 1.5f);
  EXPECT_EQ(a.shopImageClipEndY, 130.0f);
  EXPECT_EQ(a.itemNameStringID, 10);
  EXPECT_EQ(a.descriptionStringID, 11);
  // Ids without a row keep the initial values.
  EXPECT_EQ(inventory.getInventoryObject(11).shopImageClipEndX, 64.0f);
  EXPECT_TRUE(inventory.getInventoryObject(11).prefabFilename.IsEmpty());

  EXPECT_STREQ(inventory.getPrefabFilename(5).AsChar(), "prefabs/a_1.vprefab");
  EXPECT_TRUE(inventory.getPrefabFilename(14).IsEmpty());
  EXPECT_TRUE(inventory.getPrefabFilename(999).IsEmpty());

  // Shop order: sorting number, then id.
  const std::vector<VantelInventoryShopItem> all = {{8, 0, 10}, {5, 6, 7}, {12, 0, 0}, {13, 0, 0}};
  EXPECT_EQ(inventory.shopItems, all);
  EXPECT_EQ(inventory.getInventoryShopItemsForLevel(1), (std::vector<VantelInventoryShopItem>{{5, 6, 7}}));
  // Level 2 has no availability row, and item 4 is in the full list but in no level's list.
  EXPECT_TRUE(inventory.getInventoryShopItemsForLevel(2).empty());
  EXPECT_EQ(inventory.getInventoryShopItemsForLevel(3),
            (std::vector<VantelInventoryShopItem>{{8, 0, 10}, {5, 6, 7}, {12, 0, 0}}));

  struct Clean {
    std::vector<std::int32_t> owned, cleaned;
  };
  // Each result holds the highest owned level of each shop item, in shop order: from {7, 5, 13, 8,
  // 10}, 7 outranks 5 and 10 outranks 8, giving items 2, 1 and 4. Negative ids, ids past
  // maxInventoryObjectId and ids in no shop item are dropped.
  const Clean cleans[] = {
      {{6, 5, 42}, {6}},   {{}, {}}, {{7, 5, 13, 8, 10}, {10, 7, 13}},
      {{0, 8}, {8}}, // 0 never stands for a missing level
      {{-1, 999, 11}, {}},
  };
  for (const Clean& c : cleans)
    EXPECT_EQ(inventory.cleanOwnItemVector(c.owned), c.cleaned);
}

// Every case must end with no objects, no shop items and no prefab, shown only through its
// warning, since load still succeeds.
TEST_F(InventoryTest, BrokenTablesLeaveNoObjects) {
  struct Case {
    const char* name;
    std::string sql;
    const char* warning;
  };
  const Case cases[] = {
      {"no tables", "CREATE TABLE x (a);", "konnte nicht richtig"},
      {"no objects", std::string(kSchema), "konnte nicht richtig"},
      {"no levels", std::string(kSchema) + "DELETE FROM inventory_level;" + object(3, 1, 1),
       "konnte nicht richtig"},
      {"only id 0", std::string(kSchema) + object(0, 1, 1), "Irgendwas stimmt"},
      {"id beyond any array", std::string(kSchema) + object(70000, 1, 1), "konnte nicht richtig"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capture.clear();
    ASSERT_TRUE(load(c.sql));
    EXPECT_TRUE(capture.saw(c.warning));
    EXPECT_EQ(inventory.getObjectCount(), 0u);
    EXPECT_TRUE(inventory.shopItems.empty());
    EXPECT_TRUE(inventory.getPrefabFilename(1).IsEmpty());
  }
}

// Bad rows go one at a time: object -4, shop item 2 pointing at object 400 and item 3 pointing at
// -2, each with a warning. Item 1 stays and keeps object 6 at 100+150=250; of its level links only
// level 2 is known.
TEST_F(InventoryTest, BrokenRowsAreSkipped) {
  std::string sql = kSchema;
  sql += object(5, 100, 1) + object(6, 150, 1) + object(-4, 1, 1);
  sql += R"(
INSERT INTO inventory_shopitem VALUES (1, 10, 5, 6, NULL), (2, 20, 5, 400, NULL), (3, 30, -2, NULL, NULL);
INSERT INTO inventory_shopitem_availableInLevels (shopitem_id, level_id) VALUES (1, 2), (1, 9), (1, -1);
)";
  ASSERT_TRUE(load(sql));
  EXPECT_EQ(inventory.shopItems, (std::vector<VantelInventoryShopItem>{{5, 6, 0}}));
  EXPECT_EQ(inventory.getInventoryShopItemsForLevel(2).size(), 1u);
  EXPECT_EQ(inventory.getInventoryObject(6).cumulativePrice, 250);
  EXPECT_TRUE(capture.saw("Shop Item 2"));
  EXPECT_TRUE(capture.saw("Shop Item 3"));
  EXPECT_TRUE(capture.saw("unbekannten Level 9"));
  EXPECT_TRUE(capture.saw("ungueltiger id -4"));
}
