// Fuzzes the archive readers of the level objects and components: the first
// byte picks the class, the rest is its archive. Any bytes end with the
// object read or with a message (a wrong version's fatal error is caught by
// the hook), never with a crash.
#include <cstdint>
#include <string>

#include "engine/Vision.h"
#include "engine/core/VSmartPtr.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "framework/VantelAddToObservedTriggerEntities.h"
#include "framework/VantelAutoResetKeyNode.h"
#include "framework/VantelClientDestroy.h"
#include "framework/VantelDespawnComponent.h"
#include "framework/VantelTriggerBox.h"
#include "players/VantelAddScoreOnDie.h"
#include "players/VantelCheckpointEntity.h"
#include "players/VantelPlayerProgressPosition.h"
#include "players/VantelPlayerSpawnerEntity.h"
#include "players/VantelTorvalenDrain.h"
#include "players/VantelTriggerEnemyOnPlayerProgress.h"
#include "players/VantelTriggerOnPlayerProgress.h"

namespace {
template <class T> void read(const std::uint8_t* data, std::size_t size) {
  VSmartPtr<T> object = new T();
  VMemoryInStream in(data, size);
  VArchive ar(&in);
  object->Serialize(ar);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vision::Error.setEchoToStderr(false);
  Vision::Error.setFatalHook([](const std::string&) {});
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
    read<VantelCheckpointEntity>(data, size);
    break;
  case 1:
    read<VantelPlayerSpawnerEntity>(data, size);
    break;
  case 2:
    read<VantelTriggerOnPlayerProgress>(data, size);
    break;
  case 3:
    read<VantelTriggerEnemyOnPlayerProgress>(data, size);
    break;
  case 4:
    read<VantelPlayerProgressPosition>(data, size);
    break;
  case 5:
    read<VantelTorvalenDrain>(data, size);
    break;
  case 6:
    read<VantelAddScoreOnDie>(data, size);
    break;
  case 7:
    read<VantelTriggerBox>(data, size);
    break;
  case 8:
    read<VantelAutoResetKeyNode>(data, size);
    break;
  case 9:
    read<VantelClientDestroy>(data, size);
    break;
  case 10:
    read<VantelAddToObservedTriggerEntities>(data, size);
    break;
  default:
    read<VantelDespawnComponent>(data, size);
    break;
  }
  return 0;
}
