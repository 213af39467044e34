// A body that comes down fast on the level's ground, a triangle mesh: a
// buggy's chassis that fell into a ravine 30 m below the road lands at
// about 50 m/s, and one that fell further at up to its speed limit of
// 111 m/s. It lands on the ground and stays there: it neither passes through
// the ground within one step nor sinks so deep into it that its contacts
// push it out below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "physics/kit/hkpTriangleMeshShape.h"

namespace {

// A buggy's chassis: 1.6 m wide, 2.8 m long, 0.6 m high, 1000 kg.
const hkVector4 ChassisHalf(0.8f, 1.4f, 0.3f);
constexpr float ChassisMass = 1000.0f;

// The ground as the track builder makes it: a grid of 4 m cells, each a quad
// cut by its diagonal, faces up, at z = 0.
hkpTriangleMeshShape* groundMesh() {
  constexpr int Cells = 20;
  constexpr float Cell = 4.0f;
  std::vector<hkVector4> vertices;
  std::vector<int> indices;
  for (int j = 0; j <= Cells; ++j)
    for (int i = 0; i <= Cells; ++i)
      vertices.emplace_back((i - Cells / 2) * Cell, (j - Cells / 2) * Cell, 0.0f);
  for (int j = 0; j < Cells; ++j)
    for (int i = 0; i < Cells; ++i) {
      const int a = j * (Cells + 1) + i, b = a + 1, c = a + Cells + 2, d = a + Cells + 1;
      indices.insert(indices.end(), {a, b, c, a, c, d});
    }
  return new hkpTriangleMeshShape(vertices, indices);
}

struct Case {
  const char* name;
  float speed; // straight down, m/s
  float pitch; // nose down, degrees
  float roll;  // degrees
};

class KitFastLanding : public KitWorld, public ::testing::WithParamInterface<Case> {
protected:
  hkpRigidBody* addChassis(const hkVector4& position, const hkQuaternion& rotation, float speed) {
    hkpRigidBodyCinfo ci;
    ci.m_shape = new hkpBoxShape(ChassisHalf);
    ci.m_position = position;
    ci.m_rotation = rotation;
    ci.m_linearVelocity.set(0, 0, -speed);
    ci.m_motionType = hkpMotion::MOTION_BOX_INERTIA;
    ci.m_mass = ChassisMass;
    ci.m_friction = 0.8f;
    ci.m_restitution = 0.1f;
    auto* body = new hkpRigidBody(ci);
    ci.m_shape->removeReference();
    m_world->addEntity(body);
    m_bodies.push_back(body);
    return body;
  }
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

constexpr float Degrees = 3.14159265f / 180.0f;

} // namespace

// The chassis starts a little above the ground, its lowest corner clear of
// it, at every tenth of a step's travel: whatever part of a step is left
// when it reaches the ground, two seconds later it rests on top of the
// ground, its middle above it.
TEST_P(KitFastLanding, AFastBodyLandsOnTheGroundAndStaysOnIt) {
  const Case& c = GetParam();
  addBody(groundMesh(), hkVector4(), hkpMotion::MOTION_FIXED);
  const hkQuaternion rotation = hkQuaternion(hkVector4(0, 1, 0), c.roll * Degrees) *
                                hkQuaternion(hkVector4(1, 0, 0), -c.pitch * Degrees);
  // How far the chassis reaches below its middle, turned as it is.
  float reach = 0.0f;
  for (int corner = 0; corner < 8; ++corner) {
    const hkVector4 offset((corner & 1 ? 1 : -1) * ChassisHalf.x, (corner & 2 ? 1 : -1) * ChassisHalf.y,
                           (corner & 4 ? 1 : -1) * ChassisHalf.z);
    reach = std::max(reach, -rotation.rotate(offset).z);
  }
  const float travel = c.speed * Step;
  for (int tenth = 0; tenth < 10; ++tenth) {
    SCOPED_TRACE("starting " + std::to_string(tenth) + " tenths of a step's travel higher");
    const float start = reach + 0.05f + travel * static_cast<float>(tenth) / 10.0f;
    hkpRigidBody* chassis = addChassis(hkVector4(0, 0, start), rotation, c.speed);
    step(120);
    const float z = chassis->getPosition().z;
    EXPECT_GT(z, 0.0f) << "the chassis lies below the ground";
    EXPECT_LT(z, 2.0f) << "the chassis did not come to rest on the ground";
    m_world->removeEntity(chassis);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Landings, KitFastLanding,
    ::testing::Values(Case{"Flat50", 50.0f, 0.0f, 0.0f}, Case{"NoseDown50", 50.0f, 30.0f, 0.0f},
                      Case{"Rolled50", 50.0f, 10.0f, 25.0f}, Case{"Flat111", 111.0f, 0.0f, 0.0f},
                      Case{"NoseDown111", 111.0f, 30.0f, 0.0f}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
