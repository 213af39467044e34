// Fuzzes the readers of the player records: the first input byte chooses
// the reader (save record through an archive, the save block of both
// players, the network global-state record, the network level-state
// record), the rest is the record. A reader may refuse the input, but it
// must not crash, and a refused read must leave its target unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "net/BitStream.h"
#include "players/PlayerStateRecords.h"
#include "players/VantelInventoryManager.h"
#include "players/VantelPlayerManager.h"

namespace {
// A small inventory, so that the equipment checks and the cleaning of the
// owned lists have something to compare with.
VantelInventoryManager* makeInventory() {
  auto* inventory = new VantelInventoryManager();
  inventory->inventoryObjects.resize(20);
  inventory->maxInventoryObjectId = 19;
  inventory->shopItems = {{1, 0, 0}, {5, 6, 7}, {9, 10, 0}};
  return inventory;
}

PlayerGlobalState sentinel() {
  PlayerGlobalState s;
  s.gold = 4242;
  s.ownedItemIds = {5, 9};
  return s;
}

void check(bool condition) {
  if (!condition)
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vision::Error.setEchoToStderr(false);
  Vision::Error.setFatalHook([](const std::string&) {});
  VantelInventoryManager::sGlobalManager = makeInventory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  std::vector<unsigned char> record(data + 1, data + size);
  switch (data[0] % 4) {
  case 0: {
    VMemoryInStream in(record.data(), record.size());
    VArchive ar(&in, "fuzz");
    PlayerGlobalState target = sentinel();
    if (!readPlayerGlobalStateRecord(ar, target))
      check(target == sentinel());
    break;
  }
  case 1: {
    VMemoryInStream in(record.data(), record.size());
    VArchive ar(&in, "fuzz");
    static VantelPlayerManager manager;
    manager.serializePlayerState(ar);
    break;
  }
  case 2: {
    RakNet::BitStream stream(record.data(), static_cast<unsigned>(record.size()), false);
    PlayerGlobalState target = sentinel();
    if (!readPlayerGlobalState(target, stream))
      check(target == sentinel());
    break;
  }
  default: {
    RakNet::BitStream stream(record.data(), static_cast<unsigned>(record.size()), false);
    PlayerLevelState target;
    target.kills = 77;
    if (!readPlayerLevelState(stream, target))
      check(target.kills == 77);
    break;
  }
  }
  return 0;
}
