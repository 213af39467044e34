#pragma once
#include <memory>
#include <vector>

#include "physics/kit/hkpShape.h"

class btCollisionObject;
class btManifoldPoint;
class btTransform;
class btTriangleIndexVertexArray;
class btVector3;

// A triangle mesh (body space): level geometry and other fixed or keyframed
// bodies. The shape keeps its own copy of the data. Triangles with an index
// outside the vertex list or without area are dropped (with one warning); a
// mesh without any valid triangle, or with more than MaxTriangles, is empty.
//
// The mesh is welded: a triangle knows its neighbours across its edges
// (vertices closer than WeldTolerance are one, and a neighbour must turn the
// same way round). A convex body touching a triangle at an edge it shares is
// pushed as the faces there allow: where the mesh runs on flat or folds up
// (a seam between two rows of a road, the diagonal of a quad, a ramp's
// foot), along the face's normal; over a crest (a kicker's lip), along a
// normal between the two faces'. A body pressed into a floor so slides over
// its seams as over one face instead of catching on them: a lone triangle
// gives an edge's push, which points along the floor. Contacts at an edge
// the mesh does not share (its border), inside a face, or from behind the
// surface keep the push the triangle gave.
class hkpTriangleMeshShape : public hkpShape {
public:
  // `triangleIndices` holds three vertex indices per triangle.
  hkpTriangleMeshShape(std::vector<hkVector4> vertices, std::vector<int> triangleIndices);
  ~hkpTriangleMeshShape() override;

  // Bullet's tree numbers the triangles of a mesh in 21 bits.
  static constexpr int MaxTriangles = 1 << 21;
  static constexpr float WeldTolerance = 1e-4f; // metres
  // A contact this near an edge lies on it (metres).
  static constexpr float WeldReach = 0.1f;

  int getNumTriangles() const { return static_cast<int>(m_indices.size() / 3); }

  // Inside the layer: a body with a mesh shape hands its Bullet object over
  // once, so that its contacts are welded.
  static void weldContactsOf(btCollisionObject* object);
  // Welds a new contact point on the triangle `triangle` of a body of this
  // shape placed at `transform` (the mesh is the point's body B).
  void weld(btManifoldPoint& point, const btTransform& transform, int triangle) const;
  // The welded normal (world space) of a sweep's hit at `point` on the
  // triangle `triangle` of `object`; a hit on an object of any other shape
  // keeps its normal. A body swept over the seams of a floor so slides on as
  // its contacts there let it.
  static btVector3 weldedHitNormal(const btCollisionObject& object, int triangle, const btVector3& point,
                                   const btVector3& normal);
  // The corners (world space) of the triangle `triangle` of `object`; false
  // for an object of any other shape.
  static bool worldTriangle(const btCollisionObject& object, int triangle, btVector3 (&corners)[3]);

private:
  struct Weld;
  void buildWeld();
  // The normal (body space) a contact with `normal` at `point` on the
  // triangle `triangle` takes when welded; `normal` itself where the welding
  // leaves it.
  btVector3 weldedNormal(const btVector3& normal, const btVector3& point, int triangle) const;
  btVector3 corner(int triangle, int k) const;
  btVector3 faceNormal(int triangle) const;

  std::vector<float> m_positions; // x, y, z per vertex
  std::vector<int> m_indices;
  std::unique_ptr<btTriangleIndexVertexArray> m_meshData;
  std::unique_ptr<Weld> m_weld;
};
