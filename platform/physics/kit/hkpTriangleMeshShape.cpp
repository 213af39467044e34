#include "physics/kit/hkpTriangleMeshShape.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "engine/Vision.h"
#include "physics/kit/ShapeInput.h"

hkpTriangleMeshShape::hkpTriangleMeshShape(std::vector<hkVector4> vertices, std::vector<int> triangleIndices)
    : hkpShape(Type::Empty, nullptr) {
  // The shape stays empty unless the data passes the checks below.
  const int vertexCount = static_cast<int>(vertices.size());
  for (const hkVector4& v : vertices)
    if (!ShapeInput::finite(v, "triangle mesh vertex"))
      return;
  int dropped = 0;
  if (triangleIndices.size() % 3 != 0)
    Vision::Error.Warning(
        "Physics: a triangle mesh has %d index(es) beyond its last whole triangle; they are ignored",
        static_cast<int>(triangleIndices.size() % 3));
  for (std::size_t t = 0; t + 2 < triangleIndices.size(); t += 3) {
    const int i0 = triangleIndices[t], i1 = triangleIndices[t + 1], i2 = triangleIndices[t + 2];
    const bool inRange =
        i0 >= 0 && i1 >= 0 && i2 >= 0 && i0 < vertexCount && i1 < vertexCount && i2 < vertexCount;
    if (!inRange ||
        (vertices[i1] - vertices[i0]).cross(vertices[i2] - vertices[i0]).lengthSquared3() <= 0.0f) {
      ++dropped;
      continue;
    }
    m_indices.insert(m_indices.end(), {i0, i1, i2});
  }
  if (dropped > 0)
    Vision::Error.Warning(
        "Physics: %d triangle(s) of a mesh refer to missing vertices or have no area; they are dropped",
        dropped);
  if (m_indices.empty()) {
    Vision::Error.Warning("Physics: a triangle mesh has no valid triangle; the shape is left empty");
    return;
  }
  m_positions.reserve(vertices.size() * 3);
  for (const hkVector4& v : vertices)
    m_positions.insert(m_positions.end(), {v.x, v.y, v.z});
  m_meshData =
      std::make_unique<btTriangleIndexVertexArray>(getNumTriangles(), m_indices.data(), 3 * sizeof(int),
                                                   vertexCount, m_positions.data(), 3 * sizeof(float));
  setBulletShape(Type::TriangleMesh, std::make_unique<btBvhTriangleMeshShape>(m_meshData.get(), true));
}

hkpTriangleMeshShape::~hkpTriangleMeshShape() {
  // The Bullet shape refers to the mesh data: it goes first.
  releaseBulletShape();
}
