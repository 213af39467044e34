// A box pressed a few centimetres into a triangle mesh while it sweeps over
// it fast (a buggy's chassis once its suspension gives way on a landing or a
// kicker): where the mesh's triangles meet, its contacts push as the faces
// do, never back against the edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "physics/kit/hkContactPoint.h"
#include "physics/kit/hkpContactListener.h"
#include "physics/kit/hkpContactPointEvent.h"
#include "physics/kit/hkpTriangleMeshShape.h"

namespace {

// A buggy's chassis: 2.8 m long along x, 1.6 m wide, 0.6 m high.
const hkVector4 ChassisHalf(1.4f, 0.8f, 0.3f);
constexpr float RoadWidth = 10.5f;
constexpr float Row = 4.0f; // the track builder's rows on a straight

// A kicker 10 m long rising 2.1 m from x = 0, steepest at its lip (the track
// builder's shape).
constexpr float KickerLength = 10.0f;
constexpr float KickerHeight = 2.1f;
float kickerHeight(float x) {
  return x <= 0.0f ? 0.0f : KickerHeight * std::pow(std::min(x / KickerLength, 1.0f), 1.6f);
}

struct Mesh {
  std::vector<hkVector4> vertices;
  std::vector<int> indices;
  void quad(const hkVector4& a, const hkVector4& b, const hkVector4& c, const hkVector4& d) {
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  // Rows of the road from x0 to x1 along x, `row` long, each a quad cut by
  // its diagonal, at the height z(x) (wound as the track builder winds them:
  // faces up).
  void road(float x0, float x1, float row, float (*z)(float)) {
    const float h = RoadWidth * 0.5f;
    for (float x = x0; x < x1 - 1e-3f; x += row) {
      const float b = std::min(x + row, x1);
      quad({x, h, z(x)}, {x, -h, z(x)}, {b, -h, z(b)}, {b, h, z(b)});
    }
  }
};

float flat(float) {
  return 0.0f;
}

// The road of a straight.
Mesh straightRoad() {
  Mesh m;
  m.road(-20.0f, 40.0f, Row, flat);
  return m;
}

// A kicker on the road ending in its lip, a face straight down to the road,
// which goes on beyond it.
Mesh kickerRoad() {
  Mesh m;
  m.road(-20.0f, 0.0f, Row, flat);
  m.road(0.0f, KickerLength, 1.0f, kickerHeight);
  const float h = RoadWidth * 0.5f, top = kickerHeight(KickerLength);
  m.quad({KickerLength, h, top}, {KickerLength, -h, top}, {KickerLength, -h, 0.0f}, {KickerLength, h, 0.0f});
  m.road(KickerLength, 40.0f, Row, flat);
  return m;
}

// Every new contact point of the box, its normal turned to point from the
// mesh towards the box.
class Normals : public hkpContactListener {
public:
  explicit Normals(const hkpRigidBody* box) : m_box(box) {}
  void contactPointCallback(const hkpContactPointEvent& e) override {
    hkVector4 n = e.m_contactPoint->getNormal();
    if (e.m_bodies[0] != m_box)
      n = -n;
    m_normals.push_back(n);
  }
  const hkpRigidBody* m_box;
  std::vector<hkVector4> m_normals;
};

struct Case {
  const char* name;
  Mesh (*mesh)();
  float (*surface)(float x); // the height the box is pressed into
  float sink;                // how far the box's bottom lies below it
  float from, to;            // the box's centre along x
  // The most a contact normal may lean back (its -x part): the surface's
  // slope where it is steepest.
  float mostBackward;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class KitMeshEdges : public KitWorld, public ::testing::WithParamInterface<Case> {};

// The box is keyframed along the surface at 35 m/s (a buggy at 126 km/h), its
// bottom `sink` below it, level; every contact it makes with the mesh pushes
// it out upwards, as the face under it does.
TEST_P(KitMeshEdges, ContactsOnSharedEdgesPushAsTheFacesDo) {
  const Case& c = GetParam();
  const Mesh mesh = c.mesh();
  addBody(new hkpTriangleMeshShape(mesh.vertices, mesh.indices), hkVector4(), hkpMotion::MOTION_FIXED);
  const float y = 0.3f; // off the road's middle, over the rows' diagonals
  auto place = [&](float x) {
    const float below = std::max(c.surface(x - ChassisHalf.x), c.surface(x + ChassisHalf.x));
    return hkVector4(x, y, below + ChassisHalf.z - c.sink);
  };
  hkpRigidBody* box = addBox(place(c.from), ChassisHalf, hkpMotion::MOTION_KEYFRAMED);
  Normals normals(box);
  box->addContactListener(&normals);
  const float speed = 35.0f;
  for (float x = c.from; x < c.to; x += speed * Step) {
    m_world->markForWrite();
    box->setPosition(place(x));
    m_world->unmarkForWrite();
    step();
  }
  box->removeContactListener(&normals);

  ASSERT_FALSE(normals.m_normals.empty()) << "the box never touched the mesh";
  for (const hkVector4& n : normals.m_normals) {
    EXPECT_GT(n.z, 0.9f) << "normal " << n.x << " " << n.y << " " << n.z;
    EXPECT_GE(n.x, c.mostBackward - 0.02f) << "normal " << n.x << " " << n.y << " " << n.z;
    EXPECT_LT(std::fabs(n.y), 0.05f) << "normal " << n.x << " " << n.y << " " << n.z;
  }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, KitMeshEdges,
                         ::testing::Values(
                             // Across the seams between rows and the diagonals inside them.
                             Case{"StraightRoad", straightRoad, flat, 0.06f, -10.0f, 30.0f, 0.0f},
                             // Up the kicker and over its lip.
                             Case{"KickerLip", kickerRoad, kickerHeight, 0.03f, -6.0f, KickerLength + 1.0f,
                                  -1.6f * KickerHeight / KickerLength}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

} // namespace
