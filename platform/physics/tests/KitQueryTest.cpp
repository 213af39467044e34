#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "KitFixture.h"
#include "physics/kit/hkpAllCdBodyPairCollector.h"
#include "physics/kit/hkpAllCdPointCollector.h"
#include "physics/kit/hkpAllRayHitCollector.h"
#include "physics/kit/hkpCachingShapePhantom.h"
#include "physics/kit/hkpSimpleShapePhantom.h"
#include "physics/kit/hkpTriangleMeshShape.h"
#include "physics/kit/hkpWorldRayCastInput.h"
#include "physics/kit/hkpWorldRayCastOutput.h"

namespace {

// Layers of the fixture: the phantoms and rays of layer 9 do not see layer 4.
constexpr int Ground = 2, Crates = 3, Hidden = 4, Query = 9;

} // namespace

// Ground mesh, three crates in a row along x (at x = 0, 3, 6) and a hidden
// crate (at x = 9), nothing stepped.
class KitQuery : public KitWorld {
protected:
  void SetUp() override {
    KitWorld::SetUp();
    hkpGroupFilter f;
    f.disableCollisionsBetween(Query, Hidden);
    m_world->setCollisionFilter(f);
    std::vector<hkVector4> v = {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}};
    ground = addBody(new hkpTriangleMeshShape(v, {0, 1, 2, 0, 2, 3}), hkVector4(), hkpMotion::MOTION_FIXED,
                     Ground);
    for (int i = 0; i < 3; ++i)
      crates.push_back(
          addBox(hkVector4(3.0f * i, 0, 1), hkVector4(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_DYNAMIC, Crates));
    hidden = addBox(hkVector4(9, 0, 1), hkVector4(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_DYNAMIC, Hidden);
  }

  hkpShapePhantom* addSpherePhantom(const hkVector4& at, float radius, hkUint32 info, bool caching = false) {
    auto* shape = new hkpSphereShape(radius);
    hkpShapePhantom* p = caching ? static_cast<hkpShapePhantom*>(new hkpCachingShapePhantom(
                                       shape, hkTransform(hkQuaternion(), at), info))
                                 : new hkpSimpleShapePhantom(shape, hkTransform(hkQuaternion(), at), info);
    shape->removeReference();
    m_world->addPhantom(p);
    p->removeReference();
    return p;
  }

  static std::vector<const hkpRigidBody*> bodiesOf(const hkpAllCdBodyPairCollector& c) {
    std::vector<const hkpRigidBody*> out;
    for (const hkpRootCdBodyPair& p : c.getHits())
      out.push_back(hkpGetRigidBody(p.m_rootCollidableB));
    return out;
  }

  hkpRigidBody* ground = nullptr;
  std::vector<hkpRigidBody*> crates;
  hkpRigidBody* hidden = nullptr;
};

// Penetrations: each penetrating body once, the filter applied, the phantom
// as body A; moving the phantom changes the answer.
TEST_F(KitQuery, PhantomPenetrations) {
  struct Case {
    hkVector4 at;
    float radius;
    int layer;
    std::vector<int> crates; // indices into `crates`; 3 = hidden
    bool ground;
    const char* what;
  } cases[] = {
      {{1.5f, 0, 1.6f}, 1.5f, Query, {0, 1}, false, "between two crates"},
      {{0, 0, 0.5f}, 1.0f, Query, {0}, true, "crate and ground"},
      {{9, 0, 1}, 1.0f, Query, {}, false, "filter hides the crate"},
      {{9, 0, 1}, 1.0f, 0, {3}, false, "another layer sees it"},
      {{20, 20, 5}, 1.0f, Query, {}, false, "nothing there"},
  };
  for (const Case& c : cases) {
    hkpShapePhantom* phantom =
        addSpherePhantom(hkVector4(), c.radius, hkpGroupFilter::calcFilterInfo(c.layer));
    phantom->setPosition(c.at);
    hkpAllCdBodyPairCollector collector;
    phantom->getPenetrations(collector);
    std::vector<const hkpRigidBody*> expected;
    for (int i : c.crates)
      expected.push_back(i == 3 ? hidden : crates[i]);
    if (c.ground)
      expected.push_back(ground);
    std::vector<const hkpRigidBody*> found = bodiesOf(collector);
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << c.what;
    for (const hkpRootCdBodyPair& p : collector.getHits())
      EXPECT_EQ(p.m_rootCollidableA, phantom->getCollidable()) << c.what;
    m_world->removePhantom(phantom);
  }
}

// A box phantom that overlaps a crate with several contact points still
// reports it once; a caching phantom answers like a simple one.
TEST_F(KitQuery, EachBodyOnce) {
  for (bool caching : {false, true}) {
    auto* shape = new hkpBoxShape(hkVector4(2, 2, 0.25f));
    const hkTransform at(hkQuaternion(), hkVector4(0, 0, 0.2f));
    hkpShapePhantom* phantom = caching
                                   ? static_cast<hkpShapePhantom*>(new hkpCachingShapePhantom(shape, at, 0))
                                   : new hkpSimpleShapePhantom(shape, at, 0);
    shape->removeReference();
    m_world->addPhantom(phantom);
    hkpAllCdBodyPairCollector collector;
    phantom->getPenetrations(collector);
    std::vector<const hkpRigidBody*> found = bodiesOf(collector);
    EXPECT_EQ(std::count(found.begin(), found.end(), crates[0]), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), ground), 1);
    m_world->removePhantom(phantom);
    phantom->removeReference();
  }
}

// Closest points: penetrating bodies give negative distances, bodies just
// outside the phantom (within the world's tolerance) positive ones; the
// normal points from the body to the phantom.
TEST_F(KitQuery, ClosestPointsSortedByDistance) {
  // Crate 0 spans x -0.55..0.55 (with its rounding); the sphere at x = 2.05
  // with radius 1.45 reaches x = 0.6: 0.05 short of crate 0. It penetrates
  // crate 1 (x 2.45..3.55) by 1.05.
  hkpShapePhantom* phantom =
      addSpherePhantom(hkVector4(2.05f, 0, 1), 1.45f, hkpGroupFilter::calcFilterInfo(Query));
  hkpAllCdPointCollector collector;
  phantom->getClosestPoints(collector);
  collector.sortHits();
  ASSERT_TRUE(collector.hasHit());
  const hkpRootCdPoint& nearest = collector.getHits().front();
  EXPECT_EQ(hkpGetRigidBody(nearest.m_rootCollidableB), crates[1]);
  EXPECT_NEAR(nearest.m_contact.getDistance(), -1.05f, 0.05f);
  EXPECT_LT(nearest.m_contact.getNormal().x, -0.9f); // from crate 1 back towards the sphere
  bool sawCrate0 = false;
  for (const hkpRootCdPoint& p : collector.getHits()) {
    if (hkpGetRigidBody(p.m_rootCollidableB) == crates[0]) {
      sawCrate0 = true;
      EXPECT_NEAR(p.m_contact.getDistance(), 0.05f, 0.02f);
      EXPECT_GT(p.m_contact.getNormal().x, 0.9f);
    }
    EXPECT_NE(hkpGetRigidBody(p.m_rootCollidableB), hidden);
  }
  EXPECT_TRUE(sawCrate0);
  for (std::size_t i = 1; i < collector.getHits().size(); ++i)
    EXPECT_LE(collector.getHits()[i - 1].m_contact.getDistance(),
              collector.getHits()[i].m_contact.getDistance());
}

TEST_F(KitQuery, PhantomOutsideAWorldFindsNothing) {
  auto* shape = new hkpSphereShape(5);
  hkpSimpleShapePhantom phantomOutside(shape, hkTransform(), 0);
  shape->removeReference();
  hkpAllCdBodyPairCollector pairs;
  phantomOutside.getPenetrations(pairs);
  EXPECT_EQ(pairs.getNumHits(), 0);
  phantomOutside.addReference(); // keep the stack object from deleting itself
}

// Rays along the row of crates: the nearest hit, all hits in order, the
// filter applied.
TEST_F(KitQuery, RayCasts) {
  hkpWorldRayCastInput input;
  input.m_from.set(-5, 0, 1);
  input.m_to.set(15, 0, 1);
  input.m_filterInfo = hkpGroupFilter::calcFilterInfo(Query);

  hkpWorldRayCastOutput closest;
  m_world->castRay(input, closest);
  ASSERT_TRUE(closest.hasHit());
  EXPECT_EQ(hkpGetRigidBody(closest.m_rootCollidable), crates[0]);
  EXPECT_NEAR(closest.m_hitFraction, (5.0f - 0.55f) / 20.0f, 0.005f);
  EXPECT_NEAR(closest.m_normal.x, -1.0f, 1e-3f);

  hkpAllRayHitCollector all;
  m_world->castRay(input, all);
  all.sortHits();
  ASSERT_EQ(all.getNumHits(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(hkpGetRigidBody(all.getHits()[i].m_rootCollidable), crates[i]);

  input.m_filterInfo = hkpGroupFilter::calcFilterInfo(0);
  all.reset();
  m_world->castRay(input, all);
  EXPECT_EQ(all.getNumHits(), 4);

  // Straight down onto the mesh.
  input.m_from.set(20, 20, 5);
  input.m_to.set(20, 20, -5);
  m_world->castRay(input, closest);
  ASSERT_TRUE(closest.hasHit());
  EXPECT_EQ(hkpGetRigidBody(closest.m_rootCollidable), ground);
  EXPECT_NEAR(closest.m_hitFraction, 0.5f, 1e-4f);
  EXPECT_NEAR(std::fabs(closest.m_normal.z), 1.0f, 1e-4f);
}

TEST_F(KitQuery, DegenerateRays) {
  WarningCounter warnings;
  hkpWorldRayCastInput input;
  input.m_from.set(0, 0, 1);
  input.m_to = input.m_from;
  hkpWorldRayCastOutput out;
  m_world->castRay(input, out);
  EXPECT_FALSE(out.hasHit());
  input.m_to.set(std::nanf(""), 0, 0);
  m_world->castRay(input, out);
  EXPECT_FALSE(out.hasHit());
  EXPECT_EQ(warnings.count(), 1);
}

// Queries see a body where it was teleported, before any step.
TEST_F(KitQuery, QueriesSeeTeleportedBodies) {
  crates[2]->setPosition(hkVector4(30, 30, 1));
  hkpShapePhantom* phantom = addSpherePhantom(hkVector4(30, 30, 1), 1.0f, 0);
  hkpAllCdBodyPairCollector collector;
  phantom->getPenetrations(collector);
  EXPECT_EQ(bodiesOf(collector), std::vector<const hkpRigidBody*>{crates[2]});
}
