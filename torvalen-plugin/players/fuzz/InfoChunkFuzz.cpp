// Fuzzes the reader of the scene's level information chunk ('INFO'): any
// payload ends with the values set or with a warning, never with a crash.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/scene/VChunkFile.h"
#include "players/VantelLevelInfoManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vision::Error.setEchoToStderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VChunkFile out;
  out.beginSaving(VChunkFile::MakeChunkID("SCNE"), "fuzz.vscene");
  out.StartChunk(VantelLevelInfoManager::INFO_CHUNK_ID);
  out.Write(data, size);
  out.EndChunk();

  VChunkFile in;
  if (!in.openForReading(out.getBytes(), "fuzz.vscene"))
    return 0;
  VChunkFile::ChunkId id = 0;
  if (!in.OpenNextChunk(id))
    return 0;
  static VantelLevelInfoManager manager;
  manager.resetLevelInfo();
  manager.readInfoChunk(in);
  return 0;
}
