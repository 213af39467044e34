// Fuzzes the reader of the scene's level information chunk ('INFO'): any
// payload ends with the values set or with a warning, never with a crash.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzChunk.h"
#include "engine/Vision.h"
#include "players/VantelLevelInfoManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vision::Error.setEchoToStderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VChunkFile out, in;
  if (!openFuzzChunk(out, in, VantelLevelInfoManager::INFO_CHUNK_ID, data, size))
    return 0;
  static VantelLevelInfoManager manager;
  manager.resetLevelInfo();
  manager.readInfoChunk(in);
  return 0;
}
