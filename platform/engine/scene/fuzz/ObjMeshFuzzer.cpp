// Feeds arbitrary bytes to the Wavefront OBJ reader of the mesh data.
#include <cstddef>
#include <cstdint>

#include "engine/scene/VBaseMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VBaseMesh mesh;
  VString error;
  if (mesh.LoadObj(reinterpret_cast<const char*>(data), size, error)) {
    // A mesh that loads is whole: every index names a vertex.
    for (std::uint32_t i : mesh.GetIndices()) {
      if (i >= static_cast<std::uint32_t>(mesh.GetVertexCount()))
        __builtin_trap();
    }
  }
  return 0;
}
