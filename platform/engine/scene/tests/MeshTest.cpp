/*
 * Checks how VBaseMesh builds meshes from "#primitive" descriptions and from OBJ text, and that
 * bad input is refused. The shared helpers compare vectors within a tolerance and check that a
 * convex shape's triangles all face outwards. Failure cases first build a box, whose 24 vertices
 * must survive a refused load. The last test covers the mesh manager: repeated names reuse one
 * mesh, failed loads warn and return null, and a purge keeps only meshes still referenced.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "SceneTestSupport.h"
#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VMeshManager.h"

namespace {
void expectNear(const hkvVec3& a, const hkvVec3& b, float eps = 1e-4f) {
  EXPECT_TRUE(a.isEqual(b, eps)) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                 << ", " << b.z << ")";
}

// Every triangle of a convex mesh around the origin faces away from it.
void expectOutwardFacing(const VBaseMesh& mesh) {
  const auto& p = mesh.GetPositions();
  const auto& idx = mesh.GetIndices();
  for (std::size_t t = 0; t < idx.size(); t += 3) {
    const hkvVec3 &a = p[idx[t]], &b = p[idx[t + 1]], &c = p[idx[t + 2]];
    // The cross product of two edges is non-zero unless the triangle is flat. A positive dot with
    // the centroid means it points away from the origin: for corners (1,0,0), (0,1,0), (0,0,1) the
    // cross is (1,1,1), the centroid is a third of that, and the dot is 1.
    hkvVec3 n = (b - a).cross(c - a);
    ASSERT_GT(n.getLength(), 0.0f) << "degenerate triangle " << t / 3;
    ASSERT_GT(n.dot((a + b + c) / 3.0f), 0.0f) << "triangle " << t / 3 << " faces inwards";
  }
  // Every vertex normal must also be unit length, within 1e-3.
  for (std::size_t i = 0; i < p.size(); ++i)
    ASSERT_TRUE(mesh.GetNormals()[i].isNormalized(1e-3f));
}
} // namespace

TEST(Meshes, PrimitivesHaveTheirShape) {
  struct Case {
    const char* description;
    int vertices;
    int triangles;
    hkvVec3 min, max;
  };
  // The triangle counts add up as quads less one triangle per quad in the two pole rows: "#sphere
  // 1 8 4" gives 8 x 4 x 2 - 16 = 48.
  const Case cases[] = {
      {"#box 2 4 6", 24, 12, {-1, -2, -3}, {1, 2, 3}},
      {"#cylinder 1 2 8", 38, 32, {-1, -1, -1}, {1, 1, 1}},
      {"#cylinder 0.5 3", 2 * 17 + 2 * 18, 64, {-0.5f, -0.5f, -1.5f}, {0.5f, 0.5f, 1.5f}},
      {"#sphere 1 8 4", 45, 48, {-1, -1, -1}, {1, 1, 1}},
      {"#sphere 2", 17 * 9, 16 * 8 * 2 - 32, {-2, -2, -2}, {2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    VBaseMesh mesh;
    VString error;
    ASSERT_TRUE(mesh.CreateFromPrimitiveDescription(c.description, error)) << error.AsChar();
    EXPECT_EQ(mesh.GetVertexCount(), c.vertices);
    EXPECT_EQ(mesh.GetTriangleCount(), c.triangles);
    expectNear(mesh.GetBoundingBox().m_vMin, c.min);
    expectNear(mesh.GetBoundingBox().m_vMax, c.max);
    EXPECT_STREQ(mesh.GetFilename(), c.description);
    expectOutwardFacing(mesh);
  }
}

TEST(Meshes, BadPrimitiveDescriptionsAreRefused) {
  // These fail for a missing size, a negative size, a non-number, an unknown shape, nan, an empty
  // name and a missing '#'.
  const char* bad[] = {"#box 1 2", "#box 1 2 -3", "#box 1 2 x", "#cone 1", "#sphere nan", "#", "box 1 1 1"};
  for (const char* d : bad) {
    SCOPED_TRACE(d);
    VBaseMesh mesh;
    VString error;
    EXPECT_FALSE(mesh.CreateFromPrimitiveDescription(d, error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(mesh.GetVertexCount(), 0);
  }
}

TEST(Meshes, ObjFilesBecomeIndexedTriangles) {
  // Negative face indices count back from the last vertex, so -4..-1 name vertices 1..4. The
  // four-corner face fans into (0,1,2) and (0,2,3), and the \r\n line ending is accepted.
  const char obj[] = "# a unit quad, counter-clockwise from above\n"
                     "o quad\n"
                     "v 0 0 0\nv 1 0 0\nv 1 1 0\r\nv 0 1 0\n"
                     "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                     "usemtl stone\n"
                     "f -4/1 -3/2 -2/3 -1/4\n";
  VBaseMesh mesh;
  VString error;
  ASSERT_TRUE(mesh.LoadObj(obj, sizeof obj - 1, error)) << error.AsChar();
  EXPECT_EQ(mesh.GetVertexCount(), 4);
  EXPECT_EQ(mesh.GetTriangleCount(), 2);
  EXPECT_EQ(mesh.GetIndices(), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  for (const hkvVec3& n : mesh.GetNormals())
    expectNear(n, hkvVec3(0, 0, 1));
  // vt (1,1) on the third corner is stored as (1,0), because v is flipped.
  EXPECT_TRUE(mesh.GetTexCoords()[2] == hkvVec2(1, 0)) << "v runs downwards in our texture space";
  expectNear(mesh.GetBoundingBox().m_vMax, hkvVec3(1, 1, 0));

  // The normal (0,0,2) comes out unit length. The second face reuses the same corner triples, so
  // it adds no vertices.
  const char shared[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 2\nf 1//1 2//1 3//1\nf 1//1 3//1 2//1\n";
  ASSERT_TRUE(mesh.LoadObj(shared, sizeof shared - 1, error));
  EXPECT_EQ(mesh.GetVertexCount(), 3) << "corners with the same indices are one vertex";
  expectNear(mesh.GetNormals()[0], hkvVec3(0, 0, 1));
}

TEST(Meshes, ObjCornersAreOneVertexOnlyWhenAllTheirIndicesAgree) {
  // One position used with two texture coordinates and two normals; the
  // first number is longer than the usual token.
  const char obj[] = "v 1.000000000000000000000000000000000000000000000000000000000000000000000000 0 0\n"
                     "v 0 1 0\nv 0 0 0\n"
                     "vt 0 0\nvt 1 1\nvn 0 0 1\nvn 0 0 -1\n"
                     "f 1/1/1 2/1/1 3/1/1\n"
                     "f 3/2/1 2/1/1 1/1/1\n"
                     "f 1/1/2 3/1/2 2/1/2\n"
                     "f\t3/2/1   1/1/1 2/1/1 \n";
  VBaseMesh mesh;
  VString error;
  ASSERT_TRUE(mesh.LoadObj(obj, sizeof obj - 1, error)) << error.AsChar();
  // Face 2's corner 3/2/1 differs from 3/1/1 only in its texture coordinate, so it becomes new
  // vertex 3. Face 3's normal 2 makes vertices 4-6, and face 4 reuses 3, 0 and 1, giving 7
  // vertices in all.
  EXPECT_EQ(mesh.GetIndices(), (std::vector<std::uint32_t>{0, 1, 2, 3, 1, 0, 4, 5, 6, 3, 0, 1}));
  ASSERT_EQ(mesh.GetVertexCount(), 7);
  expectNear(mesh.GetPositions()[0], hkvVec3(1, 0, 0));
  expectNear(mesh.GetPositions()[3], hkvVec3(0, 0, 0));
  EXPECT_TRUE(mesh.GetTexCoords()[3] == hkvVec2(1, 0));
  expectNear(mesh.GetNormals()[4], hkvVec3(0, 0, -1));
}

TEST(Meshes, BadObjFilesKeepTheOldMesh) {
  struct Case {
    const char* text;
    const char* errorPart;
  };
  // The cases cover two coordinates on a v line, an index past the single vertex, four parts in a
  // corner, a texture index with no vt, index 0, which OBJ never uses, a float overflow, and files
  // with no face.
  const Case cases[] = {
      {"v 1 2\nf 1 1 1\n", "line 1"},
      {"v 0 0 0\nf 1 2 3\n", "bad face corner '2'"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", "three corners"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1/1/1 2 3\n", "bad face corner"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/2 2 3\n", "bad face corner '1/2'"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 2 3\n", "bad face corner '0'"},
      {"v 1e40 0 0\n", "line 1"},
      {"v 0 0 0\n", "no faces"},
      {"", "no faces"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VBaseMesh mesh;
    mesh.CreateBox(hkvVec3(1, 1, 1));
    VString error;
    EXPECT_FALSE(mesh.LoadObj(c.text, std::strlen(c.text), error));
    EXPECT_NE(error.Find(c.errorPart), -1) << error.AsChar();
    EXPECT_EQ(mesh.GetVertexCount(), 24);
  }
}

TEST_F(SceneFixture, MeshManagerSharesMeshesByName) {
  std::string obj = "v 0 0 0\nv 2 0 0\nv 0 2 0\nf 1 2 3\n";
  writeFile("meshes/Rock.obj", std::vector<unsigned char>(obj.begin(), obj.end()));
  VMeshManager& meshes = VMeshManager::GlobalManager();
  VDynamicMesh* rock = meshes.LoadDynamicMesh("meshes/rock.obj");
  ASSERT_NE(rock, nullptr);
  // A name differing only in case and slash direction returns the same mesh object.
  EXPECT_EQ(meshes.LoadDynamicMesh("MESHES\\ROCK.OBJ"), rock);
  EXPECT_EQ(rock->GetTriangleCount(), 1);
  VDynamicMesh* box = meshes.LoadDynamicMesh("#box 1 1 1");
  EXPECT_EQ(meshes.LoadDynamicMesh("#BOX 1 1 1"), box);

  WarningCatcher warnings;
  EXPECT_EQ(meshes.LoadDynamicMesh("meshes/missing.obj"), nullptr);
  EXPECT_EQ(meshes.LoadDynamicMesh("#box 0 1 1"), nullptr);
  EXPECT_EQ(warnings.warnings.size(), 2u);

  // The smart pointer holds a reference to the rock, so the purge keeps it; the box is held only
  // by a raw pointer and is dropped.
  VSmartPtr<VDynamicMesh> keep = rock;
  meshes.PurgeUnusedMeshes();
  EXPECT_TRUE(meshes.IsLoaded("meshes/rock.obj"));
  EXPECT_FALSE(meshes.IsLoaded("#box 1 1 1"));
}
