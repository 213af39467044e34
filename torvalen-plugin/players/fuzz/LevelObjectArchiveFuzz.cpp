// Fuzzes the archive readers of the level objects and components: the first
// byte picks the class, the rest is its archive. Any bytes end with the
// object read or with a message (a wrong version's fatal error is caught by
// the hook), never with a crash.
#include <cstdint>

#include "framework/VantelAddToObservedTriggerEntities.h"
#include "framework/VantelAutoResetKeyNode.h"
#include "framework/VantelClientDestroy.h"
#include "framework/VantelDespawnComponent.h"
#include "framework/VantelTriggerBox.h"
#include "framework/fuzz/ArchiveFuzz.h"
#include "players/VantelAddScoreOnDie.h"
#include "players/VantelCheckpointEntity.h"
#include "players/VantelPlayerProgressPosition.h"
#include "players/VantelPlayerSpawnerEntity.h"
#include "players/VantelTorvalenDrain.h"
#include "players/VantelTriggerEnemyOnPlayerProgress.h"
#include "players/VantelTriggerOnPlayerProgress.h"

using archivefuzz::readInto;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  archivefuzz::quietErrors();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::uint8_t pick = data[0] % 12;
  ++data;
  --size;
  switch (pick) {
  case 0:
    readInto<VantelCheckpointEntity>(data, size);
    break;
  case 1:
    readInto<VantelPlayerSpawnerEntity>(data, size);
    break;
  case 2:
    readInto<VantelTriggerOnPlayerProgress>(data, size);
    break;
  case 3:
    readInto<VantelTriggerEnemyOnPlayerProgress>(data, size);
    break;
  case 4:
    readInto<VantelPlayerProgressPosition>(data, size);
    break;
  case 5:
    readInto<VantelTorvalenDrain>(data, size);
    break;
  case 6:
    readInto<VantelAddScoreOnDie>(data, size);
    break;
  case 7:
    readInto<VantelTriggerBox>(data, size);
    break;
  case 8:
    readInto<VantelAutoResetKeyNode>(data, size);
    break;
  case 9:
    readInto<VantelClientDestroy>(data, size);
    break;
  case 10:
    readInto<VantelAddToObservedTriggerEntities>(data, size);
    break;
  default:
    readInto<VantelDespawnComponent>(data, size);
    break;
  }
  return 0;
}
