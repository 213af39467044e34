#pragma once
#include <memory>
#include <vector>

#include "physics/kit/hkpShape.h"

class btTriangleIndexVertexArray;

// A triangle mesh (body space): level geometry and other fixed or keyframed
// bodies. The shape keeps its own copy of the data. Triangles with an index
// outside the vertex list or without area are dropped (with one warning); a
// mesh without any valid triangle is empty.
class hkpTriangleMeshShape : public hkpShape {
public:
  // `triangleIndices` holds three vertex indices per triangle.
  hkpTriangleMeshShape(std::vector<hkVector4> vertices, std::vector<int> triangleIndices);
  ~hkpTriangleMeshShape() override;

  int getNumTriangles() const { return static_cast<int>(m_indices.size() / 3); }

private:
  std::vector<float> m_positions; // x, y, z per vertex
  std::vector<int> m_indices;
  std::unique_ptr<btTriangleIndexVertexArray> m_meshData;
};
