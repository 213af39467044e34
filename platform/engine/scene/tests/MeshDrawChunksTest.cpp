// Large meshes cut into chunks of nearby triangles for drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VMeshDrawChunks.h"

namespace {
using Triangle = std::array<std::uint32_t, 3>;

// A flat grid of `columns` x `rows` squares of `cell` metres along x and y,
// two triangles a square, row after row; its triangles split into two runs
// at `split` (a multiple of 3; 0: one run).
VSmartPtr<VBaseMesh> grid(int columns, int rows, float cell, int split = 0) {
  std::vector<hkvVec3> positions;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c)
      positions.emplace_back(float(c) * cell, float(r) * cell, 0.0f);
  std::vector<std::uint32_t> indices;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const std::uint32_t a = std::uint32_t(r * (columns + 1) + c), b = a + 1, d = a + std::uint32_t(columns + 1),
                          e = d + 1;
      indices.insert(indices.end(), {a, b, e, a, e, d});
    }
  }
  VSmartPtr<VBaseMesh> mesh = new VBaseMesh();
  const int total = int(indices.size());
  EXPECT_TRUE(mesh->SetData(std::move(positions), {}, {}, std::move(indices)));
  if (split > 0)
    EXPECT_TRUE(mesh->SetSubmeshes({{0, split, -1}, {split, total - split, -1}}));
  return mesh;
}

std::vector<Triangle> triangles(const std::vector<std::uint32_t>& indices, int first, int count) {
  std::vector<Triangle> list;
  for (int i = first; i + 2 < first + count; i += 3)
    list.push_back({indices[std::size_t(i)], indices[std::size_t(i + 1)], indices[std::size_t(i + 2)]});
  std::sort(list.begin(), list.end());
  return list;
}
} // namespace

TEST(MeshDrawChunks, OnlyLargeMeshesWithManyTrianglesAreCut) {
  struct Case {
    const char* name;
    int columns, rows;
    float cell;
    bool chunked;
  };
  const Case cases[] = {
      {"a road of 400 m", 100, 6, 4.0f, true},
      {"too few triangles", 40, 10, 10.0f, false},
      {"many triangles on a few metres", 100, 10, 0.1f, false},
      {"a square of 200 m", 40, 40, 5.0f, true},
  };
  for (const Case& c : cases) {
    VSmartPtr<VBaseMesh> mesh = grid(c.columns, c.rows, c.cell);
    EXPECT_EQ(mesh->GetDrawChunks() != nullptr, c.chunked) << c.name;
    if (!c.chunked)
      EXPECT_EQ(&mesh->GetDrawIndices(), &mesh->GetIndices()) << c.name;
  }
}

TEST(MeshDrawChunks, EveryRunKeepsItsTrianglesAndChunksHoldNearbyOnes) {
  // 400 m by 24 m; the runs split in the middle of a row.
  VSmartPtr<VBaseMesh> mesh = grid(100, 6, 4.0f, 3 * 331);
  const VMeshDrawChunks* chunks = mesh->GetDrawChunks();
  ASSERT_NE(chunks, nullptr);
  const std::vector<std::uint32_t>& drawn = chunks->indices();
  const std::vector<std::uint32_t>& original = mesh->GetIndices();
  ASSERT_EQ(drawn.size(), original.size());
  const std::vector<hkvVec3>& positions = mesh->GetPositions();
  for (int s = 0; s < mesh->GetSubmeshCount(); ++s) {
    const VBaseMeshSubmesh run = mesh->GetSubmesh(s);
    // The same triangles in the run's place.
    EXPECT_EQ(triangles(drawn, run.firstIndex, run.indexCount),
              triangles(original, run.firstIndex, run.indexCount));
    // Its chunks cover the run, one after the other.
    int at = run.firstIndex;
    for (const VMeshDrawChunks::Chunk& c : chunks->chunks()) {
      if (c.submesh != s)
        continue;
      EXPECT_EQ(c.firstIndex, at);
      at += c.indexCount;
      // Within a cell, give or take the triangles reaching into the next.
      EXPECT_LE(c.max.x - c.min.x, VMeshDrawChunks::CELL_SIZE + 4.0f);
      for (int i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
        const hkvVec3& p = positions[drawn[std::size_t(i)]];
        EXPECT_TRUE(p.x >= c.min.x && p.x <= c.max.x && p.y >= c.min.y && p.y <= c.max.y);
      }
    }
    EXPECT_EQ(at, run.firstIndex + run.indexCount);
  }
  // 400 m in cells of 64 m: seven cells along the road, each run in some.
  EXPECT_GE(chunks->chunks().size(), 7u);
}

TEST(MeshDrawChunks, ChunksFollowChangesOfTheMesh) {
  VSmartPtr<VBaseMesh> mesh = grid(100, 6, 4.0f);
  ASSERT_NE(mesh->GetDrawChunks(), nullptr);
  VSmartPtr<VBaseMesh> small = grid(4, 4, 1.0f);
  ASSERT_TRUE(mesh->SetData(small->GetPositions(), small->GetNormals(), small->GetTexCoords(), small->GetIndices()));
  EXPECT_EQ(mesh->GetDrawChunks(), nullptr);
  EXPECT_EQ(mesh->GetDrawIndices(), small->GetIndices());
}
