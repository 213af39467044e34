#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/hkvVec3.h"

class VBaseMesh;

// A large mesh cut into chunks of nearby triangles, so that the renderer
// draws only the chunks a view can see: a level's ground, road and walls
// run for up to two kilometres, of which a view sees a small part. Each run
// of triangles of one surface is sorted into the cells of a grid laid over
// the mesh (across its two longest axes) and stored cell after cell in a
// copy of the index list, from which the renderer draws; a chunk is the
// part of a cell's triangles in one run, with its bounding box. The runs
// keep their place in the list, so a whole run is drawn as before.
class VMeshDrawChunks {
public:
  struct Chunk {
    int submesh = 0;
    int firstIndex = 0;
    int indexCount = 0;
    // Bounding box of the chunk's vertices, in the mesh's space.
    hkvVec3 min, max;
  };

  // Edge of a grid cell in metres.
  static constexpr float CELL_SIZE = 64.0f;
  // Meshes with fewer triangles, or that fit into a cell or two, are drawn
  // whole.
  static constexpr int MIN_TRIANGLES = 1024;

  // Whether a mesh is large enough to be cut into chunks.
  static bool worthChunking(const VBaseMesh& mesh);
  // Cuts the mesh's runs into chunks.
  explicit VMeshDrawChunks(const VBaseMesh& mesh);

  const std::vector<std::uint32_t>& indices() const { return m_indices; }
  const std::vector<Chunk>& chunks() const { return m_chunks; }

private:
  std::vector<std::uint32_t> m_indices;
  std::vector<Chunk> m_chunks;
};
