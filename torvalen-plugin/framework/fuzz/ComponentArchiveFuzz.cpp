// Fuzzes the archive readers of the game's entity and components: any bytes
// end with the object read, or with a message (the fatal error of a wrong
// version is caught by the hook), never with a crash.
#include <cstdint>
#include <string>

#include "engine/Vision.h"
#include "engine/core/VSmartPtr.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "framework/VantelBaseEntity.h"
#include "scripting/VantelLUALevelCallbacks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vision::Error.setEchoToStderr(false);
  Vision::Error.setFatalHook([](const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    VSmartPtr<VantelBaseEntity> entity = new VantelBaseEntity();
    VMemoryInStream in(data, size);
    VArchive ar(&in);
    entity->Serialize(ar);
  }
  {
    VSmartPtr<VantelLUALevelCallbacks> callbacks = new VantelLUALevelCallbacks();
    VMemoryInStream in(data, size);
    VArchive ar(&in);
    callbacks->Serialize(ar);
  }
  return 0;
}
