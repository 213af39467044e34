#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "players/InventoryCategory.h"
#include "players/VantelInventoryObject.h"
#include "players/VantelInventoryShopItem.h"

class VantelTorvalenDB;

// The inventory objects and shop items of the game database, read when the
// database opens (Vantel::VantelOnInitDatabase) and read-only afterwards.
// The main program's shop screens read the members directly.
class VantelInventoryManager : public IVisCallbackHandler_cl {
public:
  VantelInventoryManager();
  ~VantelInventoryManager() override;
  VantelInventoryManager(const VantelInventoryManager&) = delete;
  VantelInventoryManager& operator=(const VantelInventoryManager&) = delete;

  static VantelInventoryManager& GlobalManager() { return *sGlobalManager; }
  static VantelInventoryManager* sGlobalManager;
  // Creates the manager, which registers its callbacks, and stores it in
  // the global pointer.
  static void createGlobalManager();

  // Marks an empty equipment slot everywhere.
  static constexpr unsigned int INVALID_INVENTORYID = 999;

  // Entry by id; the id must not be above maxInventoryObjectId.
  const VantelInventoryObject& getInventoryObject(unsigned int id) const { return inventoryObjects[id]; }
  // Shop items offered in a level, in the shop order; the id must not be
  // above maxLevelId.
  const std::vector<VantelInventoryShopItem>& getInventoryShopItemsForLevel(unsigned int levelId) const {
    return shopItemsPerLevel[levelId];
  }
  // A copy of the object's prefab file name; empty for an unknown id.
  VString getPrefabFilename(unsigned int id) const;
  // The owned-id list as the shop items allow it: for each shop item, in
  // shop order, the highest of its levels that the list names; ids of no
  // shop item are dropped.
  std::vector<std::int32_t> cleanOwnItemVector(const std::vector<std::int32_t>& owned) const;

  // True when `id` may index inventoryObjects.
  bool isKnownId(unsigned int id) const { return id < inventoryObjects.size(); }
  // Number of entries of inventoryObjects (maxInventoryObjectId + 1, or 0
  // when nothing was loaded).
  unsigned int getObjectCount() const { return static_cast<unsigned int>(inventoryObjects.size()); }

  // Reads both tables (called on Vantel::VantelOnInitDatabase).
  void loadFromDatabase(VantelTorvalenDB& db);

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  std::vector<VantelInventoryObject> inventoryObjects;
  std::int32_t maxInventoryObjectId = 0;
  std::int32_t maxLevelId = 0;
  std::vector<std::vector<VantelInventoryShopItem>> shopItemsPerLevel;
  std::vector<VantelInventoryShopItem> shopItems;

private:
  void clear();
};
