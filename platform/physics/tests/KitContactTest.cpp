#include <gtest/gtest.h>

#include <cmath>

#include "KitFixture.h"
#include "physics/kit/hkpContactListener.h"
#include "physics/kit/hkpContactPointEvent.h"
#include "physics/kit/hkpTriggerVolume.h"

namespace {

struct Recorded {
  hkpRigidBody* source;
  hkpRigidBody* other;
  hkVector4 position;
  hkVector4 normal;
  float separatingVelocity;
  float recomputed;
  float time;
};

class RecordingListener : public hkpContactListener {
public:
  explicit RecordingListener(const hkpWorld* world) : m_world(world) {}
  void contactPointCallback(const hkpContactPointEvent& e) override {
    const int s = e.m_source;
    m_events.push_back({e.m_bodies[s], e.m_bodies[1 - s], e.m_contactPoint->getPosition(),
                        e.m_contactPoint->getNormal(), *e.m_separatingVelocity, e.getSeparatingVelocity(),
                        m_world->getCurrentTime()});
  }
  const hkpWorld* m_world;
  std::vector<Recorded> m_events;
};

class NullVolume : public hkpTriggerVolume {
public:
  using hkpTriggerVolume::hkpTriggerVolume;
  void triggerEventCallback(hkpRigidBody*, EventType) override {}
};

} // namespace

using KitContact = KitWorld;

// A box dropped from 5 m hits the ground at v = sqrt(2 g h) = 10 m/s; the
// first contact point reports that as its separating velocity (negative:
// approaching), with the ground as the other body and a normal that points
// from the ground up to the box.
TEST_F(KitContact, FallingBoxReportsImpactVelocity) {
  hkpRigidBody* ground = addGround();
  hkpRigidBody* box = addBox(hkVector4(0, 0, 5.5f), hkVector4(0.5f, 0.5f, 0.45f));
  RecordingListener listener(m_world);
  box->addContactListener(&listener);
  step(120);
  ASSERT_FALSE(listener.m_events.empty());
  const Recorded& first = listener.m_events.front();
  EXPECT_EQ(first.source, box);
  EXPECT_EQ(first.other, ground);
  EXPECT_NEAR(first.separatingVelocity, -10.0f, 0.5f);
  EXPECT_FLOAT_EQ(first.separatingVelocity, first.recomputed);
  // The normal points from B to A; seen from the box it points up when the box
  // is body A and down when it is body B.
  EXPECT_NEAR(std::fabs(first.normal.z), 1.0f, 1e-3f);
  EXPECT_NEAR(first.position.z, 0.0f, 0.1f);
  EXPECT_NEAR(first.time, 1.0f, 0.1f); // it falls 5 m in 1 s
  // Resting contact brings no new strong impacts.
  for (const Recorded& r : listener.m_events) {
    if (r.time > first.time + 0.5f) {
      EXPECT_LT(std::fabs(r.separatingVelocity), 2.0f);
    }
  }
  box->removeContactListener(&listener);
}

// Both bodies' listeners hear about the same contact; each sees itself as the
// source.
TEST_F(KitContact, BothBodiesAreTold) {
  hkpRigidBody* a = addBox(hkVector4(0, 0, 0), hkVector4(0.5f, 0.5f, 0.5f));
  hkpRigidBody* b = addBox(hkVector4(2, 0, 0), hkVector4(0.5f, 0.5f, 0.5f));
  a->setGravityFactor(0);
  b->setGravityFactor(0);
  a->setLinearVelocity(hkVector4(3, 0, 0));
  RecordingListener la(m_world), lb(m_world);
  a->addContactListener(&la);
  b->addContactListener(&lb);
  step(60);
  ASSERT_FALSE(la.m_events.empty());
  ASSERT_EQ(la.m_events.size(), lb.m_events.size());
  EXPECT_EQ(la.m_events.front().source, a);
  EXPECT_EQ(lb.m_events.front().source, b);
  EXPECT_NEAR(la.m_events.front().separatingVelocity, -3.0f, 0.3f);
  EXPECT_FLOAT_EQ(la.m_events.front().separatingVelocity, lb.m_events.front().separatingVelocity);
  a->removeContactListener(&la);
  b->removeContactListener(&lb);
}

TEST_F(KitContact, NoCallbacksUnlessTheWorldFiresThem) {
  hkpWorldCinfo info;
  info.m_gravity.set(0, 0, -10);
  m_world->removeReference();
  m_world = new hkpWorld(info);
  addGround();
  hkpRigidBody* box = addBox(hkVector4(0, 0, 1), hkVector4(0.5f, 0.5f, 0.45f));
  RecordingListener listener(m_world);
  box->addContactListener(&listener);
  step(60);
  EXPECT_TRUE(listener.m_events.empty());
  box->removeContactListener(&listener);
}

// A keyframed body driven into fixed geometry still reports its contacts.
TEST_F(KitContact, KeyframedAgainstFixedReports) {
  hkpRigidBody* wall = addBox(hkVector4(3, 0, 0), hkVector4(0.5f, 5, 5), hkpMotion::MOTION_FIXED);
  hkpRigidBody* mover = addBox(hkVector4(0, 0, 0), hkVector4(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_KEYFRAMED);
  mover->setLinearVelocity(hkVector4(4, 0, 0));
  mover->activate();
  RecordingListener listener(m_world);
  mover->addContactListener(&listener);
  step(60);
  ASSERT_FALSE(listener.m_events.empty());
  EXPECT_EQ(listener.m_events.front().other, wall);
  EXPECT_NEAR(std::fabs(listener.m_events.front().separatingVelocity), 4.0f, 0.2f);
  mover->removeContactListener(&listener);
}

// A trigger volume's body has no contact points: bodies pass through it
// without callbacks; once the volume is released the body is solid again.
TEST_F(KitContact, TriggerBodiesHaveNoContacts) {
  hkpRigidBody* slab = addBox(hkVector4(0, 0, 0), hkVector4(3, 3, 0.2f), hkpMotion::MOTION_FIXED);
  auto* volume = new NullVolume(slab);
  hkpRigidBody* box = addBox(hkVector4(0, 0, 2), hkVector4(0.4f, 0.4f, 0.4f));
  RecordingListener listener(m_world);
  box->addContactListener(&listener);
  step(60);
  EXPECT_TRUE(listener.m_events.empty());
  EXPECT_LT(box->getPosition().z, -1.0f);

  volume->removeReference();
  box->setPosition(hkVector4(0, 0, 2));
  box->setLinearVelocity(hkVector4());
  step(60);
  EXPECT_GT(box->getPosition().z, 0.3f);
  EXPECT_FALSE(listener.m_events.empty());
  box->removeContactListener(&listener);
}

// A listener that removes its body from inside the callback: the removal
// waits for the end of the step and nothing breaks.
TEST_F(KitContact, RemovalFromCallbackWaitsForStepEnd) {
  struct Remover : hkpContactListener {
    hkpWorld* world;
    int calls = 0;
    void contactPointCallback(const hkpContactPointEvent& e) override {
      ++calls;
      world->removeEntity(e.m_bodies[e.m_source]);
      EXPECT_EQ(e.m_bodies[e.m_source]->getWorld(), world);
    }
  } remover;
  remover.world = m_world;
  addGround();
  hkpRigidBody* box = addBox(hkVector4(0, 0, 1), hkVector4(0.5f, 0.5f, 0.45f));
  box->addContactListener(&remover);
  step(60);
  EXPECT_GE(remover.calls, 1);
  EXPECT_EQ(box->getWorld(), nullptr);
  box->removeContactListener(&remover);
}
