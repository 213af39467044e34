// Breakable obstacles: the trigger volume records who drove in, the next
// game callback breaks the obstacle once, flings its pieces and brakes the
// driver.
#include <gtest/gtest.h>

#include <cmath>

#include "VehicleWorld.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelServices.h"
#include "framework/VantelOnDieInterface.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "physics/kit/hkpTriggerVolume.h"
#include "vehicles/VantelHavokTrigger.h"
#include "vehicles/VantelTriggerVolume.h"

namespace {

struct DieLog : VantelOnDieInterface {
  std::vector<std::pair<int, int>> heard;
  void onDie(int dieType, int source) override { heard.emplace_back(dieType, source); }
};

// A gate: a keyframed (explosions reach it) 4 x 1 x 3 m trigger body at the origin with pieces as
// child entities (10 kg boxes without gravity), and a 1000 kg driver.
class HavokTriggerTest : public VehicleWorld {
protected:
  void SetUp() override {
    VehicleWorld::SetUp();
    gate = entity(hkvVec3(0, 0, 1.5f));
    gate->SetObjectKey("gate_1");
    body(gate, hkvVec3(4, 1, 3), hkpMotion::MOTION_KEYFRAMED, 1.0f, CollisionLayer::StaticDestructable);
    trigger = new VantelHavokTrigger();
    ASSERT_EQ(gate->AddComponent(trigger), 1);
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(gate->getCompoundInterface())
        ->listeners.AppendOnce(&deaths);
  }
  hkpRigidBody* piece(const hkvVec3& at) {
    VantelBaseEntity* e = entity(at, gate);
    VantelHavokRigidBody* rb = body(e, hkvVec3(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_DYNAMIC, 10.0f,
                                    CollisionLayer::Debris);
    rb->GetHkRigidBody()->setGravityFactor(0.0f);
    return rb->GetHkRigidBody();
  }
  hkpRigidBody* driver(const hkvVec3& at, const hkvVec3& velocity) {
    VantelBaseEntity* e = entity(at);
    VantelHavokRigidBody* rb =
        body(e, hkvVec3(1.6f, 2.6f, 0.6f), hkpMotion::MOTION_DYNAMIC, 1000.0f, CollisionLayer::PlayerVehicle);
    rb->GetHkRigidBody()->setGravityFactor(0.0f);
    rb->GetHkRigidBody()->setLinearVelocity(hkVector4(velocity.x, velocity.y, velocity.z));
    return rb->GetHkRigidBody();
  }
  // What the volume hears when `b` drives in, without stepping the world.
  void enters(hkpRigidBody* b) { trigger->getVolume()->triggerEventCallback(b, hkpTriggerVolume::ENTERED_EVENT); }
  static void callback2() { Vantel::fireWithoutData(Vantel::VantelCallback2); }
  static hkvVec3 velocityOf(const hkpRigidBody* b) {
    const hkVector4 v = b->getLinearVelocity();
    return hkvVec3(v.x, v.y, v.z);
  }

  VantelBaseEntity* gate = nullptr;
  VantelHavokTrigger* trigger = nullptr;
  DieLog deaths;
  VMessageCapture capture;
};

} // namespace

// Driving through at 30 km/h: the gate dies once, the pieces fly along the
// path, the driver loses (1 + 0.5 x 40 x 10) x 1000 x 0.002 N s.
TEST_F(HavokTriggerTest, DrivingThroughBreaksOnce) {
  ASSERT_NE(trigger->getVolume(), nullptr);
  hkpRigidBody* ahead = piece(hkvVec3(0, 2, 1.5f));
  hkpRigidBody* car = driver(hkvVec3(0, -6, 1.0f), hkvVec3(0, 30.0f / 3.6f, 0));
  float before = 0.0f;
  int frames = 0;
  while (!trigger->getVolume()->entered() && frames < 120) {
    before = velocityOf(car).y;
    frame();
    ++frames;
  }
  ASSERT_TRUE(trigger->getVolume()->entered()) << "the driver never entered";
  EXPECT_TRUE(deaths.heard.empty()) << "nothing breaks inside the physics step";
  before = velocityOf(car).y;
  const float r = 2.0f - car->getPosition().y; // from the entry point to the piece
  callback2();
  ASSERT_EQ(deaths.heard, (std::vector<std::pair<int, int>>{{5, 2}}));
  EXPECT_FALSE(trigger->isArmed());
  EXPECT_NEAR(before - velocityOf(car).y, 201.0f * 1000.0f * 0.002f / 1000.0f, 1e-3f);
  ASSERT_EQ(capture.messages.size(), 1u);
  EXPECT_EQ(capture.messages[0].rfind("gate_1 broken through at 30.0 km/h: the driver slowed from 8.33 to 7.93", 0),
            0u)
      << capture.messages[0];
  // The piece ahead takes n x f x E x m with E = s: straight along the
  // path, no spin.
  ASSERT_GT(r, 3.0f);
  ASSERT_LT(r, 13.0f);
  EXPECT_NEAR(velocityOf(ahead).y, (1.001f - (r - 3.0f) * 0.1f) * (30.0f / 3.6f), 1e-3f);
  EXPECT_NEAR(velocityOf(ahead).x, 0.0f, 1e-3f);

  // Further entries and callbacks change nothing.
  enters(car);
  callback2();
  EXPECT_EQ(deaths.heard.size(), 1u);
  // A new start arms a fresh volume.
  trigger->onStop();
  trigger->onStart();
  EXPECT_TRUE(trigger->isArmed());
  EXPECT_FALSE(trigger->getVolume()->entered());
}

// The push of a piece falls off with its distance from the entry point and
// turns towards its own side; one straight above the entry point goes along
// the path.
TEST_F(HavokTriggerTest, PiecesFlyByDistanceFromTheEntry) {
  struct Case {
    hkvVec3 at;       // relative to the entry point (0, -1, 0)
    float falloff;    // 1.001 - t
    hkvVec3 direction; // normalised push
  };
  const float diag = std::sqrt(0.5f);
  const Case cases[] = {
      {{0, 2, 0}, 1.001f, {0, 1, 0}},
      {{0, 8, 0}, 0.501f, {0, 1, 0}},
      {{0, 20, 0}, 0.001f, {0, 1, 0}},
      {{0, 0, 2}, 1.001f, {0, 1, 0}}, // straight above
      // Sideways: h = (1, 0), k = 0, n = h.
      {{4, 0, 0}, 0.901f, {1, 0, 0}},
      // 45 degrees: k = diag, n = 3 k d + h normalised.
      {{-4, 4, 0}, 1.001f - (std::sqrt(32.0f) - 3.0f) * 0.1f,
       hkvVec3(-diag, 3 * diag + diag, 0).getNormalized()},
  };
  const hkvVec3 entry(0, -1, 0);
  std::vector<hkpRigidBody*> pieces;
  for (const Case& c : cases)
    pieces.push_back(piece(entry + c.at + hkvVec3(0, 0, 1.5f)));
  const float speed = 10.0f;
  hkpRigidBody* car = driver(entry + hkvVec3(0, 0, 1.5f), hkvVec3(0, speed, 0));
  enters(car);
  callback2();
  ASSERT_FALSE(trigger->isArmed());
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const hkvVec3 expected = cases[i].direction * (cases[i].falloff * speed);
    const hkvVec3 v = velocityOf(pieces[i]);
    EXPECT_NEAR(v.x, expected.x, 0.01f) << "case " << i;
    EXPECT_NEAR(v.y, expected.y, 0.01f) << "case " << i;
    EXPECT_NEAR(v.z, 0.0f, 0.01f) << "case " << i;
  }
  // Spin: (1 - k) x 15 x min(E / 30, 1); the sideways piece on the right of
  // the path turns clockwise.
  EXPECT_NEAR(pieces[4]->getAngularVelocity().z, -15.0f * speed / 30.0f, 0.01f);
  EXPECT_NEAR(pieces[0]->getAngularVelocity().z, 0.0f, 0.01f);
}

// Nothing breaks while the driver stands still; the break waits for it to
// move and uses its velocity then. An explosion without push leaves it armed.
TEST_F(HavokTriggerTest, BreaksOnlyWithMotion) {
  hkpRigidBody* car = driver(hkvVec3(0, 0, 1.0f), hkvVec3(0, 0, 3));
  enters(car);
  callback2();
  EXPECT_TRUE(trigger->isArmed()) << "vertical motion is no motion through the gate";
  EXPECT_TRUE(deaths.heard.empty());

  car->setLinearVelocity(hkVector4(5, 0, 0));
  callback2();
  EXPECT_EQ(deaths.heard.size(), 1u);
  EXPECT_NEAR(velocityOf(car).x, 5.0f - (1.0f + (5.0f / (60.0f / 3.6f)) * 400.0f) * 0.002f, 1e-3f);
}

TEST_F(HavokTriggerTest, ExplosionBreaksWithItsPush) {
  hkpRigidBody* p = piece(hkvVec3(3, 0, 1.5f));
  trigger->breakThrough(hkvVec3(0, 0, 0), hkvVec3(0, 0, 0));
  EXPECT_TRUE(trigger->isArmed());
  EXPECT_TRUE(deaths.heard.empty());

  trigger->breakThrough(hkvVec3(20, 0, 0), hkvVec3(0, 0, 1.5f));
  EXPECT_FALSE(trigger->isArmed());
  EXPECT_EQ(deaths.heard.size(), 1u);
  // No energy: the explosion's own push moves the pieces.
  EXPECT_NEAR(velocityOf(p).getLength(), 0.0f, 1e-4f);
  trigger->breakThrough(hkvVec3(20, 0, 0), hkvVec3(0, 0, 1.5f));
  EXPECT_EQ(deaths.heard.size(), 1u);
}

// An explosion in reach breaks the gate after it has pushed every body.
TEST_F(HavokTriggerTest, ExplosionsInReachBreakIt) {
  Vantel::spawnExplosion(hkvVec3(20, 0, 1.5f), 5.0f, 100.0f, 5.0f, 10.0f, 0, false);
  EXPECT_TRUE(trigger->isArmed());
  Vantel::spawnExplosion(hkvVec3(3, 0, 1.5f), 5.0f, 100.0f, 5.0f, 10.0f, 0, false);
  EXPECT_FALSE(trigger->isArmed());
  EXPECT_EQ(deaths.heard, (std::vector<std::pair<int, int>>{{5, 2}}));
}

TEST_F(HavokTriggerTest, NeedsARigidBody) {
  VString error;
  VantelBaseEntity* bare = entity(hkvVec3(10, 0, 0));
  VSmartPtr<VantelHavokTrigger> other = new VantelHavokTrigger();
  EXPECT_FALSE(other->CanAttachToObject(bare, error));
  EXPECT_STREQ(error.AsChar(), "VantelHavokTrigger needs a VantelHavokRigidBody on the same Entity");
  EXPECT_FALSE(other->CanAttachToObject(gate, error));
  EXPECT_STREQ(error.AsChar(), "Only one VantelHavokTrigger can be attached to a VantelBaseEntity");
}
