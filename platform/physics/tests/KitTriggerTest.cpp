#include <gtest/gtest.h>

#include "KitFixture.h"
#include "physics/kit/hkpTriggerVolume.h"

namespace {

struct Event {
  hkpRigidBody* body;
  hkpTriggerVolume::EventType type;
  bool operator==(const Event&) const = default;
};

class RecordingVolume : public hkpTriggerVolume {
public:
  using hkpTriggerVolume::hkpTriggerVolume;
  void triggerEventCallback(hkpRigidBody* body, EventType type) override { events.push_back({body, type}); }
  std::vector<Event> events;
};

} // namespace

// A fixed 2 m trigger box at the origin; bodies fly through it without
// gravity.
class KitTrigger : public KitWorld {
protected:
  void SetUp() override {
    KitWorld::SetUp();
    triggerBody = addBox(hkVector4(0, 0, 0), hkVector4(1, 1, 1), hkpMotion::MOTION_FIXED);
    volume = new RecordingVolume(triggerBody);
  }
  void TearDown() override {
    volume->removeReference();
    KitWorld::TearDown();
  }
  hkpRigidBody* flyer(const hkVector4& at, const hkVector4& velocity) {
    hkpRigidBody* b = addSphere(at, 0.25f);
    b->setGravityFactor(0);
    b->setLinearVelocity(velocity);
    return b;
  }

  hkpRigidBody* triggerBody = nullptr;
  RecordingVolume* volume = nullptr;
};

// Entering and leaving, one event each, in that order; the body passes
// through the trigger unhindered.
TEST_F(KitTrigger, EnterThenLeave) {
  // Inside from 0.675 s to 1.325 s.
  hkpRigidBody* b = flyer(hkVector4(-4, 0, 0), hkVector4(4, 0, 0));
  step(45);
  EXPECT_EQ(volume->events, (std::vector<Event>{{b, hkpTriggerVolume::ENTERED_EVENT}}));
  EXPECT_EQ(volume->getOverlappingBodies(), std::vector<hkpRigidBody*>{b});
  step(45);
  EXPECT_EQ(volume->events,
            (std::vector<Event>{{b, hkpTriggerVolume::ENTERED_EVENT}, {b, hkpTriggerVolume::LEFT_EVENT}}));
  EXPECT_NEAR(b->getLinearVelocity().x, 4.0f, 1e-4f);
  EXPECT_TRUE(volume->getOverlappingBodies().empty());
}

// A body removed while inside leaves at once; removing the trigger body
// tells about everybody still inside.
TEST_F(KitTrigger, RemovalsLeave) {
  hkpRigidBody* a = flyer(hkVector4(0, 0, 0), hkVector4());
  hkpRigidBody* b = flyer(hkVector4(0.5f, 0, 0), hkVector4());
  step();
  ASSERT_EQ(volume->events.size(), 2u);
  volume->events.clear();
  m_world->removeEntity(a);
  EXPECT_EQ(volume->events, (std::vector<Event>{{a, hkpTriggerVolume::LEFT_EVENT}}));
  volume->events.clear();
  m_world->removeEntity(triggerBody);
  EXPECT_EQ(volume->events, (std::vector<Event>{{b, hkpTriggerVolume::TRIGGER_BODY_LEFT_EVENT}}));
  volume->events.clear();
  step(10);
  EXPECT_TRUE(volume->events.empty());
}

// Put into the trigger between steps and gone by the end of the next one.
TEST_F(KitTrigger, EnteredAndLeftWithinOneStep) {
  hkpRigidBody* b = flyer(hkVector4(10, 0, 0), hkVector4());
  step();
  b->setPosition(hkVector4(0, 0, 0));
  b->setLinearVelocity(hkVector4(300, 0, 0));
  step();
  EXPECT_EQ(volume->events, (std::vector<Event>{{b, hkpTriggerVolume::ENTERED_AND_LEFT_EVENT}}));
}

// The collision filter decides which bodies a trigger notices.
TEST_F(KitTrigger, FilterApplies) {
  hkpGroupFilter f;
  f.disableCollisionsBetween(0, 7);
  m_world->setCollisionFilter(f);
  hkpRigidBody* seen = flyer(hkVector4(0, 0, 0), hkVector4());
  hkpRigidBody* unseen = flyer(hkVector4(0.5f, 0, 0), hkVector4());
  unseen->setCollisionFilterInfo(hkpGroupFilter::calcFilterInfo(7));
  step();
  EXPECT_EQ(volume->events, (std::vector<Event>{{seen, hkpTriggerVolume::ENTERED_EVENT}}));
}

// A body that falls asleep inside stays inside.
TEST_F(KitTrigger, SleepingBodyStaysInside) {
  hkpRigidBody* b = flyer(hkVector4(0, 0, 0), hkVector4());
  step();
  b->requestDeactivation();
  step(10);
  EXPECT_EQ(volume->events, (std::vector<Event>{{b, hkpTriggerVolume::ENTERED_EVENT}}));
}

// Releasing a volume from its own event is safe.
TEST_F(KitTrigger, VolumeReleasedFromItsEvent) {
  struct SelfReleasing : hkpTriggerVolume {
    using hkpTriggerVolume::hkpTriggerVolume;
    int calls = 0;
    void triggerEventCallback(hkpRigidBody*, EventType) override {
      if (++calls == 1)
        removeReference();
    }
  };
  hkpRigidBody* slab = addBox(hkVector4(10, 0, 0), hkVector4(1, 1, 1), hkpMotion::MOTION_FIXED);
  new SelfReleasing(slab);
  flyer(hkVector4(10, 0, 0), hkVector4());
  flyer(hkVector4(10.5f, 0, 0), hkVector4());
  step(3);
  EXPECT_EQ(slab->getTriggerVolume(), nullptr);
}
