// Easy transforms: key tracks played once, looped or bounced, Hermite and
// linear values, and platforms moved through their body's target action.
#include <gtest/gtest.h>

#include <cmath>

#include "VehicleWorld.h"
#include "vehicles/VantelEasyTransform.h"
#include "vehicles/VantelHavokTargetAction.h"

namespace {

class EasyTransformTest : public VehicleWorld {
protected:
  // An easy transform on an entity without a body (placed directly).
  VantelEasyTransform* mover(VantelBaseEntity* e, int repeat, bool interpolate = false) {
    auto* t = new VantelEasyTransform();
    t->mRepeatMode = repeat;
    t->mUseInterpolation = interpolate ? TRUE : FALSE;
    EXPECT_EQ(e->AddComponent(t), 1);
    return t;
  }
  static void run(VantelEasyTransform* t, float seconds) {
    const int steps = static_cast<int>(std::lround(seconds * 60.0f));
    for (int i = 0; i < steps; ++i)
      t->step(1.0f / 60.0f);
  }
  VMessageCapture capture;
};

} // namespace

TEST(EasyTransformHermite, Values) {
  struct Case {
    float y0, y1, y2, y3, u, tension, bias, expected;
  };
  const Case cases[] = {
      {0, 0, 1, 1, 0.5f, 0, 0, 0.5f},
      {0, 0, 1, 1, 0.0f, 0, 0, 0.0f},
      {0, 0, 1, 1, 1.0f, 0, 0, 1.0f},
      {0, 1, 2, 3, 0.25f, 0, 0, 1.25f},             // straight keys stay straight
      {0, 1, 2, 3, 0.25f, 1, 0, 1.15625f},          // full tension: 3u^2 - 2u^3
      {1, 0, 1, 0, 0.25f, 0, 0, 0.15625f},          // the rotation fraction
      {0, 0, 1, 3, 0.5f, 0, 1, 0.375f},           // full bias: the first segment only
  };
  for (const Case& c : cases)
    EXPECT_NEAR(VantelEasyTransform::hermite(c.y0, c.y1, c.y2, c.y3, c.u, c.tension, c.bias), c.expected, 1e-5f)
        << c.y0 << " " << c.y1 << " " << c.y2 << " " << c.y3 << " u " << c.u << " t " << c.tension << " b "
        << c.bias;
}

// Keys at 0 and 2 s: after 2.5 s a bounce is on its way back at 1.5 s, a
// loop at 0.5 s again, a one-time run holds the end.
TEST_F(EasyTransformTest, RepeatModes) {
  struct Case {
    int mode;
    float x;
    bool finished;
  };
  const Case cases[] = {{EasyTransformRepeat::OneTime, 2.0f, true},
                        {EasyTransformRepeat::Loop, 0.5f, false},
                        {EasyTransformRepeat::Bounce, 1.5f, false}};
  for (const Case& c : cases) {
    VantelBaseEntity* e = entity(hkvVec3());
    VantelEasyTransform* t = mover(e, c.mode);
    t->addPositionKey(0.0f, hkvVec3(0, 0, 0));
    t->addPositionKey(2.0f, hkvVec3(2, 0, 0));
    t->onStart();
    t->play();
    run(t, 2.5f);
    EXPECT_NEAR(e->GetPosition().x, c.x, 1e-3f) << "mode " << c.mode;
    EXPECT_EQ(t->isFinished(), c.finished) << "mode " << c.mode;
  }
}

// Three keys, Hermite: the path passes through every key and leaves it
// smoothly; the loop comes back to the first key's value.
TEST_F(EasyTransformTest, InterpolatedLoopPassesItsKeys) {
  VantelBaseEntity* e = entity(hkvVec3());
  VantelEasyTransform* t = mover(e, EasyTransformRepeat::Loop, true);
  t->addPositionKey(0.0f, hkvVec3(0, 0, 0));
  t->addPositionKey(1.0f, hkvVec3(0, 10, 0));
  t->addPositionKey(2.0f, hkvVec3(0, 10, 5));
  t->play();
  run(t, 1.0f);
  EXPECT_NEAR(e->GetPosition().y, 10.0f, 1e-3f);
  run(t, 1.0f);
  EXPECT_NEAR(e->GetPosition().z, 5.0f, 1e-3f);
  // Half-way from the first key to the second again; across the wrap the
  // last key is the one before the first.
  run(t, 0.5f);
  EXPECT_NEAR(e->GetPosition().y, VantelEasyTransform::hermite(10, 0, 10, 10, 0.5f, 0, 0), 1e-3f);
  EXPECT_NEAR(e->GetPosition().z, VantelEasyTransform::hermite(5, 0, 0, 5, 0.5f, 0, 0), 1e-3f);
}

TEST_F(EasyTransformTest, KeysAndFinishing) {
  VantelBaseEntity* e = entity(hkvVec3());
  VantelEasyTransform* t = mover(e, EasyTransformRepeat::OneTime);
  // No keys at all: finished at once, at the origin.
  t->play();
  t->step(1.0f / 60.0f);
  EXPECT_TRUE(t->isFinished());

  VantelEasyTransform* single = mover(entity(hkvVec3()), EasyTransformRepeat::OneTime);
  single->addPositionKey(1.0f, hkvVec3(4, 0, 0));
  single->play();
  run(single, 5.0f);
  EXPECT_FALSE(single->isFinished()) << "one key never reaches its time";
  EXPECT_EQ(static_cast<VisObject3D_cl*>(single->GetOwner())->GetPosition(), hkvVec3(4, 0, 0));

  // A key at the last key's time is ignored; a new key starts the track over.
  single->addPositionKey(1.0f, hkvVec3(9, 9, 9));
  EXPECT_EQ(single->positionTrack().keys.size(), 1u);
  single->addPositionKey(3.0f, hkvVec3(0, 0, 0));
  EXPECT_EQ(single->positionTrack().time, 0.0f);
  EXPECT_EQ(single->positionTrack().keys.size(), 2u);
}

// A step longer than several keys passes one key only.
TEST_F(EasyTransformTest, OneKeyPerStep) {
  VantelBaseEntity* e = entity(hkvVec3());
  VantelEasyTransform* t = mover(e, EasyTransformRepeat::OneTime);
  for (int i = 0; i < 5; ++i)
    t->addPositionKey(float(i), hkvVec3(float(i), 0, 0));
  t->play();
  t->step(3.5f);
  EXPECT_EQ(t->positionTrack().current, 1);
  EXPECT_EQ(t->positionTrack().next, 2);
  t->step(0.0f);
  EXPECT_EQ(t->positionTrack().current, 2);
}

TEST_F(EasyTransformTest, RefusedSettings) {
  VantelEasyTransform* t = mover(entity(hkvVec3()), EasyTransformRepeat::OneTime);
  for (int bad : {-1, 3, 100}) {
    t->setRepeatMode(bad);
    EXPECT_EQ(t->positionTrack().repeatMode, EasyTransformRepeat::OneTime) << bad;
  }
  t->setRepeatMode(EasyTransformRepeat::Bounce);
  EXPECT_EQ(t->rotationTrack().repeatMode, EasyTransformRepeat::Bounce);
  EXPECT_EQ(capture.warnings.size(), 3u);

  t->setUseInterpolation(true, 0.5f, -0.5f);
  EXPECT_EQ(t->mInterpolationTension, 0.5f);
  t->play();
  t->setUseInterpolation(false, 0.0f, 0.0f);
  EXPECT_TRUE(t->mUseInterpolation);
  EXPECT_EQ(capture.warnings.back(),
            "VantelEasyTransform::setUseInterpolation kann nicht aufgerufen werden während abgespielt wird!");
}

// A platform keyframed by its easy transform carries what is parked on it
// and reaches its keys.
TEST_F(EasyTransformTest, PlatformCarriesWhatStandsOnIt) {
  ground();
  VantelBaseEntity* platform = entity(hkvVec3(0, 0, 2));
  body(platform, hkvVec3(8, 8, 1), hkpMotion::MOTION_DYNAMIC, 500.0f, CollisionLayer::All);
  VantelBaseEntity* crate = entity(hkvVec3(0, 0, 3.1f));
  VantelHavokRigidBody* crateBody =
      body(crate, hkvVec3(1.6f, 2.6f, 0.6f), hkpMotion::MOTION_DYNAMIC, 1000.0f, CollisionLayer::PlayerVehicle);
  auto* t = new VantelEasyTransform();
  t->mUseInterpolation = TRUE;
  t->addPositionKey(0.0f, hkvVec3(0, 0, 2));
  t->addPositionKey(4.0f, hkvVec3(0, 12, 2));
  t->setPlayOnInit(true);
  ASSERT_EQ(platform->AddComponent(t), 1);
  ASSERT_NE(t->getTargetAction(), nullptr);
  hkpRigidBody* hk = platform->Components().GetComponentOfType<VantelHavokRigidBody>()->GetHkRigidBody();
  EXPECT_TRUE(hk->isKeyframed());
  EXPECT_EQ(t->getTargetAction()->mMode, VantelHavokTargetAction::Keyframe);
  frame(300);
  EXPECT_NEAR(hk->getPosition().y, 12.0f, 0.1f);
  EXPECT_NEAR(hk->getPosition().z, 2.0f, 0.1f);
  EXPECT_GT(crateBody->GetHkRigidBody()->getPosition().y, 10.0f);
  EXPECT_TRUE(t->isFinished());

  // A second base mover on the body warns and takes the shared action over.
  auto* second = new VantelEasyTransform();
  ASSERT_EQ(platform->AddComponent(second), 1);
  EXPECT_EQ(second->getTargetAction(), t->getTargetAction());
  EXPECT_EQ(capture.warnings.back(),
            "Es kann auf einer Entity nur EIN VantelEasyTransform mit additive=FALSE oder EIN VantelSimpleMovement "
            "geben!!");
}
