#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

// The inventory objects and shop items of the game database. Its tables are
// read with the shop.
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
  static constexpr int INVALID_INVENTORYID = 999;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
