// A body that comes down fast on the level's ground, a triangle mesh: a
// buggy's chassis that fell into a ravine 30 m below the road lands at
// about 50 m/s, and one that fell further at up to its speed limit of
// 111 m/s, at any tilt, a wreck perhaps tumbling. It lands on the ground and
// stays there: it neither passes through the ground within one step nor
// sinks so deep into it that its contacts push it out below. One that comes
// down while it moves along the ground slides on over it; one that tips over
// an end it lies on lands its other end on the ground.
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
// cut by its diagonal, faces up, at z = 0; wide enough that a chassis that
// bounces off it sideways stays over it for the two seconds.
hkpTriangleMeshShape* groundMesh() {
  constexpr int Cells = 60;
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
  float speed;    // straight down, m/s
  float pitch;    // nose down, degrees
  float roll;     // degrees
  hkVector4 spin; // about the chassis's own axes (x across, y along), rad/s
};

constexpr float Degrees = 3.14159265f / 180.0f;

hkVector4 corner(int k) {
  return hkVector4((k & 1 ? 1 : -1) * ChassisHalf.x, (k & 2 ? 1 : -1) * ChassisHalf.y,
                   (k & 4 ? 1 : -1) * ChassisHalf.z);
}

// How far the chassis reaches below its middle, turned as it is.
float reachBelow(const hkQuaternion& rotation) {
  float reach = 0.0f;
  for (int k = 0; k < 8; ++k)
    reach = std::max(reach, -rotation.rotate(corner(k)).z);
  return reach;
}

// A world with chassis in it.
class KitFastBody : public KitWorld {
protected:
  hkpRigidBody* addChassis(const hkVector4& position, const hkQuaternion& rotation, const hkVector4& velocity,
                           const hkVector4& spin, float friction = 0.8f, float gravityFactor = 1.0f) {
    hkpRigidBodyCinfo ci;
    ci.m_shape = new hkpBoxShape(ChassisHalf);
    ci.m_position = position;
    ci.m_rotation = rotation;
    ci.m_linearVelocity = velocity;
    ci.m_angularVelocity = rotation.rotate(spin);
    ci.m_motionType = hkpMotion::MOTION_BOX_INERTIA;
    ci.m_mass = ChassisMass;
    ci.m_friction = friction;
    ci.m_restitution = 0.1f;
    ci.m_gravityFactor = gravityFactor;
    auto* body = new hkpRigidBody(ci);
    ci.m_shape->removeReference();
    m_world->addEntity(body);
    m_bodies.push_back(body);
    return body;
  }
  // Two seconds on, the chassis rests on top of the ground (at z = 0); at no
  // step does it sink into the ground by more than a third of its height, nor
  // its middle below the ground. Then it leaves the world.
  void expectItComesToRestOnTheGround(hkpRigidBody* chassis) {
    constexpr float Deepest = 0.2f;
    float deepest = 0.0f, lowestMiddle = chassis->getPosition().z;
    for (int i = 0; i < 120; ++i) {
      step();
      const float z = chassis->getPosition().z;
      lowestMiddle = std::min(lowestMiddle, z);
      deepest = std::max(deepest, reachBelow(chassis->getRotation()) - z);
    }
    const float z = chassis->getPosition().z;
    EXPECT_GT(lowestMiddle, 0.0f) << "the chassis's middle went below the ground";
    EXPECT_LT(deepest, Deepest) << "the chassis sank into the ground";
    EXPECT_GT(z, 0.0f) << "the chassis lies below the ground";
    EXPECT_LT(z, 2.0f) << "the chassis did not come to rest on the ground";
    m_world->removeEntity(chassis);
  }
};

class KitFastLanding : public KitFastBody, public ::testing::WithParamInterface<Case> {};
class KitFastSliding : public KitFastBody {};
class KitFastTipping : public KitFastBody {};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

} // namespace

// The chassis starts a little above the ground, its lowest corner clear of
// it, at every tenth of a step's travel: whatever part of a step is left
// when it reaches the ground, it comes down on the ground and two seconds
// later rests on top of it. At no step does it sink into the ground by more
// than a third of its height, nor its middle below the ground.
TEST_P(KitFastLanding, AFastBodyLandsOnTheGroundAndStaysOnIt) {
  const Case& c = GetParam();
  addBody(groundMesh(), hkVector4(), hkpMotion::MOTION_FIXED);
  const hkQuaternion rotation = hkQuaternion(hkVector4(0, 1, 0), c.roll * Degrees) *
                                hkQuaternion(hkVector4(1, 0, 0), -c.pitch * Degrees);
  const float travel = c.speed * Step;
  for (int tenth = 0; tenth < 10; ++tenth) {
    SCOPED_TRACE("starting " + std::to_string(tenth) + " tenths of a step's travel higher");
    const float start = reachBelow(rotation) + 0.05f + travel * static_cast<float>(tenth) / 10.0f;
    hkpRigidBody* chassis = addChassis(hkVector4(0, 0, start), rotation, hkVector4(0, 0, -c.speed), c.spin);
    expectItComesToRestOnTheGround(chassis);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Landings, KitFastLanding,
    ::testing::Values(Case{"Flat50", 50.0f, 0.0f, 0.0f, {}}, Case{"NoseDown50", 50.0f, 30.0f, 0.0f, {}},
                      Case{"Rolled50", 50.0f, 10.0f, 25.0f, {}}, Case{"Flat111", 111.0f, 0.0f, 0.0f, {}},
                      Case{"NoseDown111", 111.0f, 30.0f, 0.0f, {}},
                      // Tilted by roll and pitch, still and spinning.
                      Case{"Rolled20", 50.0f, 0.0f, 20.0f, {}}, Case{"Rolled45", 50.0f, 0.0f, 45.0f, {}},
                      Case{"Rolled70", 50.0f, 0.0f, 70.0f, {}}, Case{"NoseDown45", 50.0f, 45.0f, 0.0f, {}},
                      Case{"NoseDown70", 50.0f, 70.0f, 0.0f, {}},
                      Case{"Pitched30Rolled60", 50.0f, 30.0f, 60.0f, {}},
                      Case{"Pitched60Rolled30", 50.0f, 60.0f, 30.0f, {}},
                      Case{"FlatTurning", 50.0f, 0.0f, 0.0f, {0.0f, 0.0f, 15.0f}},
                      Case{"Rolled45Rolling", 50.0f, 0.0f, 45.0f, {0.0f, 8.0f, 0.0f}},
                      Case{"NoseDown45Tumbling", 50.0f, 45.0f, 0.0f, {-8.0f, 0.0f, 0.0f}},
                      Case{"Pitched45Rolled45Tumbling", 50.0f, 45.0f, 45.0f, {6.0f, 6.0f, 3.0f}},
                      Case{"Pitched70Rolled20Tumbling", 50.0f, 70.0f, 20.0f, {10.0f, -4.0f, 0.0f}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A chassis that comes down fast onto the ground while it moves along it,
// under the game's gravity (40 m/s²) and with nothing to hold it back (no
// friction): it slides on over the ground's seams (the quads' edges and
// diagonals) as over one face, as its contacts there let it, a second on
// about as far along as it would have gone in the air. A seam that the
// chassis's sweep met head-on stopped it short of its step again and again.
TEST_F(KitFastSliding, AChassisThatComesDownSlidingSlidesOnOverTheGroundsSeams) {
  struct Landing {
    const char* name;
    float pitch, roll, down; // nose down and roll in degrees, m/s down
    hkVector4 spin;          // about the chassis's own axes, rad/s
  };
  const Landing landings[] = {
      {"flat", 0, 0, 8, {}},   {"tail first", -5, 0, 8, {}},        {"nose first", 5, 0, 8, {}},
      {"rolled", 0, 5, 8, {}}, {"tumbling", 8, -6, 9, {-4, -4, 0}}, {"fast", 0, 0, 20, {}}};
  addBody(groundMesh(), hkVector4(), hkpMotion::MOTION_FIXED);
  const hkVector4 along(30.0f, 20.0f, 0.0f);
  const hkVector4 start(-20.0f, -20.0f, 0.0f);
  for (const Landing& l : landings) {
    SCOPED_TRACE(l.name);
    const hkQuaternion rotation = hkQuaternion(hkVector4(0, 1, 0), l.roll * Degrees) *
                                  hkQuaternion(hkVector4(1, 0, 0), -l.pitch * Degrees);
    hkpRigidBody* chassis = addChassis(start + hkVector4(0, 0, reachBelow(rotation) + 0.05f), rotation,
                                       along + hkVector4(0, 0, -l.down), l.spin, 0.0f, 4.0f);
    step(60);
    const hkVector4 moved = chassis->getPosition() - start;
    EXPECT_GT(hkVector4(moved.x, moved.y, 0).length3(), 0.94f * along.length3());
    EXPECT_GT(chassis->getPosition().z, 0.0f) << "the chassis lies below the ground";
    m_world->removeEntity(chassis);
  }
}

// A chassis that bounced on one end of itself as it landed: that end lies a
// little deep in the ground (as deep as the contacts left it, more than a
// sweep lets a body in before it counts a hit) and rises slowly, while the
// chassis tips over it and its other end comes down fast, under the game's
// gravity. The other end lands on the same triangles the first one lies on,
// and the chassis comes to rest on top of them: at no step does it sink
// deeper than a third of its height, nor its middle below the ground. Swept
// from where it touched, the chassis's hit lay at the end that rose and was
// passed over, and the end that came down went 0.25-0.35 m into the ground
// within one step; in a ravine a wreck's middle then came below the floor,
// whose contacts pushed it on down through it.
TEST_F(KitFastTipping, AChassisTippingOverTheEndItLiesOnLandsOnTheGround) {
  struct Tipping {
    const char* name;
    float pitch, roll; // nose down and roll in degrees
    float down, along; // its middle's speed down and along its length, m/s
    hkVector4 spin;    // about the chassis's own axes, rad/s
  };
  const Tipping tippings[] = {{"over its tail", -2, 0, 6, 0, {-12, 0, 0}},
                              {"over its tail, moving on", -2, 0, 6, 4, {-12, 0, 0}},
                              {"over its tail, faster down", -2, 0, 11.4f, 7.5f, {-12, 0, 0}},
                              {"nearly level", -1, 0, 11.4f, 4, {-12, 0, 0}},
                              {"over its side", 0, -2, 6, 0, {0, 18, 0}}};
  constexpr float InTheGround = 0.06f; // how deep the end it lies on is in the ground
  addBody(groundMesh(), hkVector4(), hkpMotion::MOTION_FIXED);
  for (const Tipping& t : tippings) {
    SCOPED_TRACE(t.name);
    const hkQuaternion rotation = hkQuaternion(hkVector4(0, 1, 0), t.roll * Degrees) *
                                  hkQuaternion(hkVector4(1, 0, 0), -t.pitch * Degrees);
    const float start = reachBelow(rotation) - InTheGround;
    hkpRigidBody* chassis =
        addChassis(hkVector4(0, 0, start), rotation,
                   rotation.rotate(hkVector4(0, t.along, 0)) + hkVector4(0, 0, -t.down), t.spin, 0.8f, 4.0f);
    expectItComesToRestOnTheGround(chassis);
  }
}
