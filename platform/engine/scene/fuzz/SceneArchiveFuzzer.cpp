// Feeds arbitrary bytes to the scene file reader: chunk framing, the objects
// chunk (every engine class reading itself) and chunk reads as a custom
// chunk handler does them. Whatever is built goes again after each input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Vision.h"
#include "engine/scene/VChunkFile.h"
#include "engine/scene/VMeshManager.h"
#include "engine/scene/VSceneArchive.h"
#include "engine/world/VisGame_cl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    Vision::Error.setEchoToStderr(false);
    return true;
  }();
  (void)quiet;
  VChunkFile file;
  if (file.openForReading(std::vector<unsigned char>(data, data + size), "fuzz")) {
    VChunkFile::ChunkId id;
    while (file.OpenNextChunk(id)) {
      if (id == VSceneArchive::OBJECTS_CHUNK) {
        VSceneArchive archive(file.GetChunkData(), file.GetChunkSize(), "fuzz");
        if (archive.read())
          archive.finish();
        continue;
      }
      // A handler's reads: a version byte, a count, strings and floats.
      std::uint8_t version;
      std::int32_t count = 0;
      VString text;
      float f;
      file.ReadChar(version);
      file.ReadInt(count);
      for (std::int32_t i = 0; i < count && i < 64 && !file.HasError(); ++i) {
        file.ReadString(text);
        file.ReadFloat(f);
      }
      file.ClearError();
    }
  }
  Vision::DeInitWorld();
  VMeshManager::GlobalManager().PurgeUnusedMeshes();
  return 0;
}
