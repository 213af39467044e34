/*
 * Regroups a large mesh's index list so that nearby triangles of each surface run sit together,
 * each group with its own bounding box. worthChunking must pass before the constructor runs,
 * because the constructor relies on runs lying in order. The constructor sorts each run's
 * triangles into grid cells by their centres and writes them cell after cell into m_indices, at
 * the run's own place. It records one Chunk for each occupied cell of each run.
 */
#include "engine/scene/VMeshDrawChunks.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/VBaseMesh.h"

namespace {
float axis(const hkvVec3& v, int a) {
  return a == 0 ? v.x : (a == 1 ? v.y : v.z);
}
} // namespace

bool VMeshDrawChunks::worthChunking(const VBaseMesh& mesh) {
  if (mesh.GetTriangleCount() < MIN_TRIANGLES)
    return false;
  const VBoundingBox& box = mesh.GetBoundingBox();
  const hkvVec3 size = box.m_vMax - box.m_vMin;
  // The longest side must exceed two cells (128 metres) for a grid to pay off; the negated test
  // also turns a NaN size away.
  if (!(std::max({size.x, size.y, size.z}) > 2.0f * CELL_SIZE))
    return false;
  // Runs one after the other in the index list, as the loaders make them.
  int end = 0;
  for (int s = 0; s < mesh.GetSubmeshCount(); ++s) {
    const VBaseMeshSubmesh run = mesh.GetSubmesh(s);
    // Each run must start at or after the end of the one before and hold whole triangles;
    // otherwise the constructor could not copy the runs in place.
    if (run.firstIndex < end || run.indexCount % 3 != 0)
      return false;
    end = run.firstIndex + run.indexCount;
  }
  return true;
}

VMeshDrawChunks::VMeshDrawChunks(const VBaseMesh& mesh) {
  const std::vector<hkvVec3>& positions = mesh.GetPositions();
  const std::vector<std::uint32_t>& indices = mesh.GetIndices();
  m_indices.reserve(indices.size());
  // The grid spans the two longest axes of the mesh's box.
  const VBoundingBox& box = mesh.GetBoundingBox();
  const hkvVec3 size = box.m_vMax - box.m_vMin;
  int axes[3] = {0, 1, 2};
  std::sort(axes, axes + 3, [&](int a, int b) { return axis(size, a) > axis(size, b); });
  const int u = axes[0], v = axes[1];
  // Columns follow the longest axis and rows the second. For example, a 300 x 100 m box gives
  // ceil(4.69) = 5 columns and ceil(1.56) = 2 rows; a flat axis still gives one row.
  const int columns = std::max(1, int(std::ceil(axis(size, u) / CELL_SIZE)));
  const int rows = std::max(1, int(std::ceil(axis(size, v) / CELL_SIZE)));
  auto cellOf = [&](const hkvVec3& p) {
    // The clamp keeps a point on the box's far face inside the grid: with a 256 m side, 256 / 64 =
    // 4 becomes column 3.
    const int c = std::clamp(int((axis(p, u) - axis(box.m_vMin, u)) / CELL_SIZE), 0, columns - 1);
    const int r = std::clamp(int((axis(p, v) - axis(box.m_vMin, v)) / CELL_SIZE), 0, rows - 1);
    return r * columns + c;
  };

  struct Triangle {
    int cell;
    std::uint32_t first; // index of its first index
  };
  std::vector<Triangle> triangles;
  for (int s = 0; s < mesh.GetSubmeshCount(); ++s) {
    const VBaseMeshSubmesh run = mesh.GetSubmesh(s);
    // Runs lie in order in the index list (worthChunking); whatever lies
    // between two runs (or after the last) is kept as it is.
    while (int(m_indices.size()) < run.firstIndex)
      m_indices.push_back(indices[m_indices.size()]);
    triangles.clear();
    // A triangle goes into the cell of its centre, so a triangle that crosses a cell border lies
    // whole in one chunk.
    for (int i = run.firstIndex; i + 2 < run.firstIndex + run.indexCount; i += 3) {
      const hkvVec3 centre = (positions[indices[std::size_t(i)]] + positions[indices[std::size_t(i + 1)]] +
                              positions[indices[std::size_t(i + 2)]]) /
                             3.0f;
      triangles.push_back({cellOf(centre), std::uint32_t(i)});
    }
    // The sort is stable, so triangles within one cell keep their order from the run.
    std::stable_sort(triangles.begin(), triangles.end(),
                     [](const Triangle& a, const Triangle& b) { return a.cell < b.cell; });
    for (std::size_t t = 0; t < triangles.size();) {
      Chunk chunk;
      chunk.submesh = s;
      chunk.firstIndex = int(m_indices.size());
      // The box starts at a real vertex rather than at zero, so min and max cover only the chunk's
      // own points.
      chunk.min = chunk.max = positions[indices[triangles[t].first]];
      const int cell = triangles[t].cell;
      // A chunk is one stretch of equal cells in the sorted list, so each occupied cell of a run
      // gives exactly one chunk.
      for (; t < triangles.size() && triangles[t].cell == cell; ++t) {
        for (std::uint32_t k = 0; k < 3; ++k) {
          const std::uint32_t index = indices[triangles[t].first + k];
          const hkvVec3& p = positions[index];
          chunk.min.set(std::min(chunk.min.x, p.x), std::min(chunk.min.y, p.y), std::min(chunk.min.z, p.z));
          chunk.max.set(std::max(chunk.max.x, p.x), std::max(chunk.max.y, p.y), std::max(chunk.max.z, p.z));
          m_indices.push_back(index);
        }
      }
      chunk.indexCount = int(m_indices.size()) - chunk.firstIndex;
      m_chunks.push_back(chunk);
    }
  }
  // Indices after the last run are copied unchanged, so m_indices ends as long as the mesh's own
  // list.
  while (m_indices.size() < indices.size())
    m_indices.push_back(indices[m_indices.size()]);
}
