/*
 * Tests the group collision filter's layer matrix and its system-group rule. It checks the matrix
 * in a live world by dropping, for every ordered pair of layers, a box onto a fixed slab and
 * seeing whether it rests or falls through. A filter built the way the game builds it is compared
 * against a separately written table of excluded layers. Further tests cover the system-group and
 * sub-system-id rule, layers outside 0..31, and filter changes that take effect on bodies already
 * resting.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "KitFixture.h"

namespace {

// The game's layers 11..26 with its collision matrix, plus layer 2 (static
// level geometry) and layers 0 and 31 (untouched by the explicit pairs).
// The matrix is built the way the game builds it; the expectation is the
// game's own table of "collides with none of", written independently.
hkpGroupFilter gameFilter() {
  // A new filter lets every pair of layers collide, so layer 0, which no call below touches, keeps
  // an empty row.
  hkpGroupFilter f;
  // Each disable works both ways, so the table lists {18, 12} under both 12 and 18.
  const int pairs[][2] = {{12, 14}, {12, 12}, {14, 14}, {14, 15}, {15, 15}, {15, 13}, {15, 16},
                          {15, 23}, {18, 12}, {18, 14}, {18, 13}, {18, 15}, {18, 16}, {18, 17},
                          {18, 19}, {18, 23}, {19, 14}, {19, 15}, {19, 16}, {19, 19}, {2, 19},
                          {16, 16}, {23, 13}, {23, 23}, {23, 16}};
  for (const auto& p : pairs)
    f.disableCollisionsBetween(p[0], p[1]);
  // Layer 20 is cut from every layer 1..31 except 12, including itself, and the same pattern holds
  // for 21, 22, 24 and 25 with their own kept layers. Layer 0 is never touched.
  for (int i = 1; i <= 31; ++i) {
    if (i != 12)
      f.disableCollisionsBetween(20, i);
    if (i != 13 && i != 23)
      f.disableCollisionsBetween(21, i);
    if (i != 12 && i != 13 && i != 23)
      f.disableCollisionsBetween(22, i);
    if (i != 13 && i != 15)
      f.disableCollisionsBetween(24, i);
    if (i != 13 && i != 23)
      f.disableCollisionsBetween(25, i);
  }
  return f;
}

// Returns every layer from 1 to 31 that is not in `keep`. Layer 0 is never included, which matches
// the loop in `gameFilter`.
std::set<int> allBut(std::set<int> keep) {
  std::set<int> s;
  for (int i = 1; i <= 31; ++i)
    if (!keep.count(i))
      s.insert(i);
  return s;
}

// The table is built on first use and shared by all later calls.
const std::map<int, std::set<int>>& collidesWithNoneOf() {
  static const std::map<int, std::set<int>> table = {
      {0, {}},
      {2, {19, 20, 21, 22, 24, 25}},
      {11, {20, 21, 22, 24, 25}},
      {12, {12, 14, 18, 21, 24, 25}},
      {13, {15, 18, 20, 23}},
      {14, {12, 14, 15, 18, 19, 20, 21, 22, 24, 25}},
      {15, {13, 14, 15, 16, 18, 19, 20, 21, 22, 23, 25}},
      {16, {15, 16, 18, 19, 20, 21, 22, 23, 24, 25}},
      {17, {18, 20, 21, 22, 24, 25}},
      {18, {12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25}},
      {19, {2, 14, 15, 16, 18, 19, 20, 21, 22, 24, 25}},
      {20, allBut({12})},
      {21, allBut({13, 23})},
      {22, allBut({12, 13, 23})},
      {23, {13, 15, 16, 18, 20, 23, 24}},
      {24, allBut({13, 15})},
      {25, allBut({13, 23})},
      {26, {20, 21, 22, 24, 25}},
      {31, {20, 21, 22, 24, 25}},
  };
  return table;
}

} // namespace

using KitCollisionFilter = KitWorld;

// Every ordered pair of layers: a box of layer `upper` dropped onto a fixed
// slab of layer `lower` either comes to rest on it or falls through.
TEST_F(KitCollisionFilter, GameMatrixThroughBulletContacts) {
  m_world->setCollisionFilter(gameFilter());
  struct Case {
    int lower, upper;
    hkpRigidBody* falling;
  };
  std::vector<Case> cases;
  int cell = 0;
  // The table has 19 layers, so the nested loops make 361 cells, one per ordered pair.
  for (const auto& [lower, unused] : collidesWithNoneOf()) {
    for (const auto& [upper, unused2] : collidesWithNoneOf()) {
      // Cells lie 20 to a row, 6 m apart. Cell 21, for example, is at (6, 6), and the 2 m slabs
      // keep 4 m gaps between neighbours.
      const float x = float(cell % 20) * 6.0f, y = float(cell / 20) * 6.0f;
      addBox(hkVector4(x, y, 0), hkVector4(1, 1, 0.45f), hkpMotion::MOTION_FIXED, lower);
      cases.push_back(
          {lower, upper,
           addBox(hkVector4(x, y, 1.5f), hkVector4(0.4f, 0.4f, 0.4f), hkpMotion::MOTION_DYNAMIC, upper)});
      ++cell;
    }
  }
  step(60);
  for (const Case& c : cases) {
    const bool expected = !collidesWithNoneOf().at(c.lower).count(c.upper);
    // A box resting on a slab has its centre near 0.85, above 0.5, while one that passed through
    // has fallen well below.
    const bool rests = c.falling->getPosition().z > 0.5f;
    EXPECT_EQ(rests, expected) << "layer " << c.upper << " dropped onto layer " << c.lower;
  }
}

TEST(KitGroupFilter, SystemGroupRule) {
  // A default filter enables every layer pair, so only the system-group rule decides these cases.
  const hkpGroupFilter f;
  struct Case {
    hkUint32 a, b;
    bool collides;
    const char* what;
  } cases[] = {
      {hkpGroupFilter::calcFilterInfo(1), hkpGroupFilter::calcFilterInfo(1), true, "no system group"},
      {hkpGroupFilter::calcFilterInfo(1, 7), hkpGroupFilter::calcFilterInfo(1, 7), false,
       "same group, default ids"},
      {hkpGroupFilter::calcFilterInfo(1, 7), hkpGroupFilter::calcFilterInfo(1, 8), true, "different groups"},
      {hkpGroupFilter::calcFilterInfo(1, 7, 1, 0), hkpGroupFilter::calcFilterInfo(1, 7, 2, 1), false,
       "b ignores a's id"},
      {hkpGroupFilter::calcFilterInfo(1, 7, 2, 1), hkpGroupFilter::calcFilterInfo(1, 7, 1, 0), false,
       "a ignores b's id"},
      {hkpGroupFilter::calcFilterInfo(1, 7, 1, 3), hkpGroupFilter::calcFilterInfo(1, 7, 2, 3), true,
       "same group, ids not excluded"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.isCollisionEnabled(c.a, c.b), c.collides) << c.what;
}

TEST(KitGroupFilter, LayerOutsideRangeIsReportedAndIgnored) {
  WarningCounter warnings;
  hkpGroupFilter f;
  // Layers 32 and -1 fall outside 0..31, so each call warns and changes nothing, which leaves
  // layer 3 colliding with itself and with 0.
  f.disableCollisionsBetween(3, 32);
  f.disableCollisionsBetween(-1, 3);
  EXPECT_EQ(warnings.count(), 2);
  EXPECT_TRUE(f.isLayerCollisionEnabled(3, 3));
  EXPECT_TRUE(f.isCollisionEnabled(hkpGroupFilter::calcFilterInfo(3), hkpGroupFilter::calcFilterInfo(0)));
}

// A body resting on the ground falls through once its filter information, or
// the world's filter, stops the pair.
TEST_F(KitCollisionFilter, ChangesApplyToLiveBodies) {
  addGround(2);
  hkpRigidBody* a = addBox(hkVector4(0, 0, 0.5f), hkVector4(0.4f, 0.4f, 0.4f), hkpMotion::MOTION_DYNAMIC, 5);
  hkpRigidBody* b = addBox(hkVector4(5, 0, 0.5f), hkVector4(0.4f, 0.4f, 0.4f), hkpMotion::MOTION_DYNAMIC, 6);
  step(30);
  // Assertions stop the test if the boxes did not first come to rest, since otherwise falling
  // through later would prove nothing.
  ASSERT_GT(a->getPosition().z, 0.3f);
  ASSERT_GT(b->getPosition().z, 0.3f);

  hkpGroupFilter f;
  f.disableCollisionsBetween(2, 7);
  f.disableCollisionsBetween(2, 6);
  // Installing a new filter affects `b` without any change to the body itself, while `a` is moved
  // onto layer 7 below.
  m_world->setCollisionFilter(f);
  a->setCollisionFilterInfo(hkpGroupFilter::calcFilterInfo(7));
  step(30);
  // Both boxes fall below -0.5, so both changes apply to bodies that were already in contact.
  EXPECT_LT(a->getPosition().z, -0.5f);
  EXPECT_LT(b->getPosition().z, -0.5f);
}
