#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "GenModel.h"

// Writes a GenModel as a binary glTF 2.0 file (.glb): one buffer, one mesh
// per node with geometry, materials with their base colour texture named by
// file (external images), and the animations.
struct GltfWriter {
  static std::vector<std::uint8_t> toGlb(const GenModel& model);
};
