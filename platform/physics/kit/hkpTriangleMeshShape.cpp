#include "physics/kit/hkpTriangleMeshShape.h"

#include <BulletCollision/BroadphaseCollision/btQuantizedBvh.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btManifoldPoint.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/Vision.h"
#include "physics/kit/ShapeInput.h"

// What the welding knows of each triangle: its neighbour across each edge
// (edge k runs from corner k to corner k + 1) and how the mesh turns there.
struct hkpTriangleMeshShape::Weld {
  enum class Edge : std::uint8_t { Border, Flat, Crest, Fold };
  struct Triangle {
    int neighbour[3] = {-1, -1, -1};
    Edge edge[3] = {Edge::Border, Edge::Border, Edge::Border};
  };
  std::vector<Triangle> triangles;
};

// The mesh is one part of the tree, whose leaves keep the part in the top
// bits beside the triangle.
static_assert(hkpTriangleMeshShape::MaxTriangles == 1 << (31 - MAX_NUM_PARTS_IN_BITS));

namespace {

// Faces whose normals differ by less than this (the sine of the angle) lie
// in one plane.
constexpr float FlatSine = 1e-3f;
// A contact normal more than this against every face it may take (the
// cosine) comes from a body behind the surface.
constexpr float BehindCosine = -0.5f;

btVector3 nearestOnSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
  const btVector3 ab = b - a;
  const btScalar length2 = ab.length2();
  const btScalar t = length2 > 0 ? btClamped((p - a).dot(ab) / length2, btScalar(0), btScalar(1)) : 0;
  return a + ab * t;
}

// Bullet hands every new or refreshed contact point of a body marked for it
// here, the bodies in the order of the point. In a convex body's contact with
// a mesh the mesh is the second body, and the triangle hit stands in for its
// shape.
bool weldMeshContact(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                     const btCollisionObjectWrapper* second, int, int secondIndex) {
  const btCollisionObject* object = second->getCollisionObject();
  if (second->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE &&
      object->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
    if (const auto* mesh =
            static_cast<const hkpTriangleMeshShape*>(object->getCollisionShape()->getUserPointer()))
      mesh->weld(point, object->getWorldTransform(), secondIndex);
  return false;
}

// The mesh shape of `object`; null where it has any other shape.
const hkpTriangleMeshShape* meshOf(const btCollisionObject& object) {
  const btCollisionShape* shape = object.getCollisionShape();
  if (!shape || shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
    return nullptr;
  return static_cast<const hkpTriangleMeshShape*>(shape->getUserPointer());
}

} // namespace

void hkpTriangleMeshShape::weldContactsOf(btCollisionObject* object) {
  gContactAddedCallback = weldMeshContact;
  object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

btVector3 hkpTriangleMeshShape::corner(int triangle, int k) const {
  const int v = m_indices[static_cast<std::size_t>(3 * triangle + k)];
  return btVector3(m_positions[3 * v], m_positions[3 * v + 1], m_positions[3 * v + 2]);
}

btVector3 hkpTriangleMeshShape::faceNormal(int triangle) const {
  return (corner(triangle, 1) - corner(triangle, 0))
      .cross(corner(triangle, 2) - corner(triangle, 0))
      .normalized();
}

void hkpTriangleMeshShape::buildWeld() {
  auto weld = std::make_unique<Weld>();
  const int count = getNumTriangles();
  weld->triangles.resize(static_cast<std::size_t>(count));
  // One place per position: vertices closer than the tolerance are one.
  const std::size_t vertices = m_positions.size() / 3;
  std::vector<std::pair<std::array<long long, 3>, int>> positions(vertices);
  for (std::size_t v = 0; v < vertices; ++v) {
    for (int i = 0; i < 3; ++i)
      positions[v].first[static_cast<std::size_t>(i)] = std::llround(m_positions[3 * v + i] / WeldTolerance);
    positions[v].second = static_cast<int>(v);
  }
  std::sort(positions.begin(), positions.end());
  std::vector<std::uint32_t> place(vertices);
  std::uint32_t next = 0;
  for (std::size_t i = 0; i < vertices; ++i) {
    if (i > 0 && positions[i].first != positions[i - 1].first)
      ++next;
    place[static_cast<std::size_t>(positions[i].second)] = next;
  }
  // Every triangle's edges by the places they join, with the place each
  // starts from.
  struct Side {
    std::uint64_t places;
    int triangle;
    std::uint16_t edge;
    std::uint32_t from;
    bool operator<(const Side& other) const { return places < other.places; }
  };
  std::vector<Side> sides;
  sides.reserve(static_cast<std::size_t>(count) * 3);
  for (int t = 0; t < count; ++t) {
    for (std::uint16_t k = 0; k < 3; ++k) {
      const std::uint32_t from =
          place[static_cast<std::size_t>(m_indices[static_cast<std::size_t>(3 * t + k)])];
      const std::uint32_t to =
          place[static_cast<std::size_t>(m_indices[static_cast<std::size_t>(3 * t + (k + 1) % 3)])];
      const auto [lo, hi] = std::minmax(from, to);
      sides.push_back({(static_cast<std::uint64_t>(lo) << 32) | hi, t, k, from});
    }
  }
  std::sort(sides.begin(), sides.end());
  // Two triangles on an edge, each running along it the other way round, are
  // neighbours there; an edge of one triangle alone, or of more, or of two
  // facing different ways, is a border.
  auto join = [&](const Side& a, const Side& b) {
    Weld::Triangle& tri = weld->triangles[static_cast<std::size_t>(a.triangle)];
    tri.neighbour[a.edge] = b.triangle;
    const btVector3 normal = faceNormal(a.triangle);
    const btVector3 far = corner(b.triangle, (b.edge + 2) % 3); // the neighbour's corner off the edge
    if (normal.cross(faceNormal(b.triangle)).length() < FlatSine)
      tri.edge[a.edge] = Weld::Edge::Flat;
    else
      tri.edge[a.edge] =
          (far - corner(a.triangle, a.edge)).dot(normal) < 0 ? Weld::Edge::Crest : Weld::Edge::Fold;
  };
  for (std::size_t i = 0; i < sides.size();) {
    std::size_t end = i + 1;
    while (end < sides.size() && sides[end].places == sides[i].places)
      ++end;
    if (end - i == 2 && sides[i].from != sides[i + 1].from) {
      join(sides[i], sides[i + 1]);
      join(sides[i + 1], sides[i]);
    }
    i = end;
  }
  m_weld = std::move(weld);
}

btVector3 hkpTriangleMeshShape::weldedNormal(const btVector3& normal, const btVector3& point,
                                             int triangle) const {
  if (!m_weld || triangle < 0 || triangle >= static_cast<int>(m_weld->triangles.size()))
    return normal;
  const Weld::Triangle& tri = m_weld->triangles[static_cast<std::size_t>(triangle)];
  const btVector3 face = faceNormal(triangle);
  // The normal nearest the point's among those the faces at its edges allow.
  btVector3 best = face;
  btScalar bestCosine = normal.dot(face);
  auto consider = [&](const btVector3& n) {
    if (normal.dot(n) > bestCosine) {
      bestCosine = normal.dot(n);
      best = n;
    }
  };
  bool onEdge = false;
  for (int k = 0; k < 3; ++k) {
    const btVector3 a = corner(triangle, k);
    const btVector3 b = corner(triangle, (k + 1) % 3);
    if ((point - nearestOnSegment(point, a, b)).length() > WeldReach)
      continue;
    if (tri.edge[k] == Weld::Edge::Border)
      return normal;
    onEdge = true;
    if (tri.edge[k] != Weld::Edge::Crest)
      continue;
    // Over a crest every normal between the two faces' (turning about the
    // edge) is allowed.
    const btVector3 axis = (b - a).normalized();
    const btVector3 across = faceNormal(tri.neighbour[k]);
    consider(across);
    btVector3 turned = normal - axis * normal.dot(axis);
    if (turned.length2() < 1e-12f)
      continue;
    turned.normalize();
    const btVector3 arc = face.cross(across);
    if (face.cross(turned).dot(arc) >= 0 && turned.cross(across).dot(arc) >= 0)
      consider(turned);
  }
  if (!onEdge || bestCosine < BehindCosine)
    return normal;
  return best;
}

void hkpTriangleMeshShape::weld(btManifoldPoint& point, const btTransform& transform, int triangle) const {
  const btMatrix3x3& basis = transform.getBasis();
  const btVector3 normal = (basis.transpose() * point.m_normalWorldOnB).normalized();
  const btVector3 best = weldedNormal(normal, point.m_localPointB, triangle);
  if (best == normal)
    return;
  point.m_normalWorldOnB = basis * best;
  point.m_positionWorldOnB = point.m_positionWorldOnA - point.m_normalWorldOnB * point.m_distance1;
  point.m_localPointB = transform.invXform(point.m_positionWorldOnB);
}

btVector3 hkpTriangleMeshShape::weldedHitNormal(const btCollisionObject& object, int triangle,
                                                const btVector3& point, const btVector3& normal) {
  const hkpTriangleMeshShape* mesh = meshOf(object);
  if (!mesh)
    return normal;
  const btTransform& transform = object.getWorldTransform();
  const btMatrix3x3& basis = transform.getBasis();
  return basis *
         mesh->weldedNormal((basis.transpose() * normal).normalized(), transform.invXform(point), triangle);
}

bool hkpTriangleMeshShape::worldTriangle(const btCollisionObject& object, int triangle,
                                         btVector3 (&corners)[3]) {
  const hkpTriangleMeshShape* mesh = meshOf(object);
  if (!mesh || triangle < 0 || triangle >= mesh->getNumTriangles())
    return false;
  for (int k = 0; k < 3; ++k)
    corners[k] = object.getWorldTransform() * mesh->corner(triangle, k);
  return true;
}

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
    if (getNumTriangles() > MaxTriangles) {
      Vision::Error.Warning("Physics: a triangle mesh has more than the %d triangles a mesh shape can hold; "
                            "the shape is left empty",
                            MaxTriangles);
      m_indices = {};
      return;
    }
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
  auto shape = std::make_unique<btBvhTriangleMeshShape>(m_meshData.get(), true);
  shape->setUserPointer(this);
  setBulletShape(Type::TriangleMesh, std::move(shape));
  buildWeld();
}

hkpTriangleMeshShape::~hkpTriangleMeshShape() {
  // The Bullet shape refers to the mesh data: it goes first.
  releaseBulletShape();
}
