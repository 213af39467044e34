// Feeds arbitrary bytes to the glTF model reader (JSON and binary forms).
// External buffers are served from a fixed small set of names; textures are
// only named.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VGltfModelReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VGltfModelReader::Files files;
  files.readFile = [](const std::string& path, std::vector<unsigned char>& out, std::string& error) {
    if (path != "models/fuzz/data.bin") {
      error = "not found";
      return false;
    }
    out.assign(64, 0);
    return true;
  };
  files.loadTexture = [](const std::string&) -> VTextureObject* { return nullptr; };
  files.createTexture = [](const std::string&, int, int, const std::uint8_t*) -> VTextureObject* { return nullptr; };
  VSmartPtr<VBaseMesh> mesh = new VBaseMesh();
  std::string error;
  std::vector<std::string> warnings;
  if (VGltfModelReader::read(*mesh, data, size, "models/fuzz/model.gltf", files, error, warnings)) {
    // A model that loads is whole: indices name vertices, runs stay inside
    // the index list, and a posed copy can be made.
    for (std::uint32_t i : mesh->GetIndices()) {
      if (i >= static_cast<std::uint32_t>(mesh->GetVertexCount()))
        __builtin_trap();
    }
    for (int r = 0; r < mesh->GetSubmeshCount(); ++r) {
      VBaseMeshSubmesh run = mesh->GetSubmesh(r);
      if (run.firstIndex + run.indexCount > static_cast<int>(mesh->GetIndices().size()))
        __builtin_trap();
    }
    std::vector<hkvMat4> nodes;
    mesh->ComputeNodeTransforms(nullptr, nodes);
    std::vector<hkvVec3> p, n;
    mesh->SkinVertices(nodes, p, n);
  }
  return 0;
}
