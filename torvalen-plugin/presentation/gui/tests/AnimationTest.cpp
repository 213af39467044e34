// Tweens, fades, state blends, offset animators and action timelines, all on
// the menu clock.
#include <gtest/gtest.h>

#include "GUITestSupport.h"
#include "presentation/gui/VantelActionTimeline.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelGUIObjectOffsetPolicy.h"
#include "presentation/gui/VantelGUIObjectStateAnimationPolicy.h"
#include "presentation/gui/VantelGUIOffsetAnimators.h"

TEST(FactorBlender, StopsWrapsOrTurnsBackAtItsTarget) {
  struct Case {
    VantelBlenderMode::Enum mode;
    float factors[3];
    float directionAfter;
  };
  // Each blend runs 0.5 s in steps of 0.2 s, so the factor goes 0.4, 0.8 and then would reach 1.2:
  // Stop holds it at 1 and ends the blend, Wrap takes off 1 to give 0.2 and keeps going up, and
  // PingPong reflects it to 2 - 1.2 = 0.8 and turns the direction to -1.
  const Case cases[] = {
      {VantelBlenderMode::Stop, {0.4f, 0.8f, 1.0f}, 0.0f},
      {VantelBlenderMode::Wrap, {0.4f, 0.8f, 0.2f}, 1.0f},
      {VantelBlenderMode::PingPong, {0.4f, 0.8f, 0.8f}, -1.0f},
  };
  for (const Case& c : cases) {
    VantelFactorBlenderOverTime b;
    b.setTime(0.5f);
    b.setMode(c.mode);
    b.blendToOne();
    for (float expected : c.factors) {
      b.update(0.2f);
      EXPECT_NEAR(b.getFactor(), expected, 1e-5) << c.mode;
    }
    EXPECT_EQ(b.getBlendDirection(), c.directionAfter) << c.mode;
  }
  VantelFactorBlenderOverTime b;
  // Blending below the current factor turns the direction down, and blending to the factor it
  // already has sets no direction and counts as finished.
  b.setTo(0.5f);
  b.blendTo(0.3f);
  EXPECT_EQ(b.direction, -1.0f);
  b.blendTo(0.5f);
  EXPECT_EQ(b.direction, 0.0f);
  EXPECT_TRUE(b.isFinishedBlending());
  // A zero time is raised to 1e-5, so one frame of 1/60 s carries a blend from zero straight to
  // one.
  b.setTime(0.0f);
  EXPECT_FLOAT_EQ(b.time, 1e-5f);
  b.setToZero();
  b.blendToOne();
  b.update(1.0f / 60.0f);
  EXPECT_EQ(b.getFactor(), 1.0f);
  // Landing exactly on the target keeps it running until it passes.
  VantelFactorBlenderOverTime exact;
  exact.setTime(1.0f);
  exact.blendToOne();
  exact.update(1.0f);
  EXPECT_EQ(exact.direction, 1.0f);
  exact.update(0.1f);
  EXPECT_EQ(exact.direction, 0.0f);
}

TEST(FactorBlender, CubicAndExponentialShapes) {
  VantelFactorBlenderOverTime b;
  for (float f : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
    b.setTo(f);
    // With the arguments 0 and 1 the curve returns the factor unchanged, and with 1 and 0 it gives
    // the smoothstep 3f² - 2f³; at f = 0.5 both give 0.5.
    EXPECT_NEAR(b.getFactorCubic(0, 1), f, 1e-6);
    EXPECT_NEAR(b.getFactorCubic(1, 0), 3 * f * f - 2 * f * f * f, 1e-6);
  }
  b.setTo(0.5f);
  EXPECT_NEAR(b.getFactorExp(2), 1.25f, 1e-6);   // (-0.5)^2 + 1
  EXPECT_NEAR(b.getFactorExp(3), 0.875f, 1e-6);  // (-0.5)^3 + 1
  EXPECT_NEAR(b.getFactorExp(-1), -1.0f, 1e-6);  // 1 / (-0.5) + 1
  // An exponent of zero gives (-0.5)^0 + 1 = 2.
  EXPECT_NEAR(b.getFactorExp(0), 2.0f, 1e-6);
}

// Tests here step the menu clock through the GUITest fixture, and each step fires the three GUI
// callbacks.
class Animation : public GUITest {};

TEST_F(Animation, AlphaFadesFollowTheFadeTimeAndStopListening) {
  VantelGUIObjectAlphaBlenderPolicy p;
  EXPECT_EQ(p.color.a, 0);
  p.fadeIn();
  EXPECT_TRUE(Vantel::VantelCallback3.IsRegistered(&p));
  // 29 frames of 1/60 s make about 0.483 s of the 0.5 s fade, so the alpha sits just under 255;
  // the next two frames pass 0.5 s, which ends the fade and deregisters the policy.
  steps(29);
  EXPECT_LT(p.color.a, 255);
  EXPECT_GT(p.color.a, 240);
  steps(2); // 0.5 s have passed
  EXPECT_EQ(p.color.a, 255);
  EXPECT_FALSE(Vantel::VantelCallback3.IsRegistered(&p));

  VantelGUIObjectAlphaBlenderPolicy q;
  q.fadeTo(0.5f);
  // A fade to 0.5 gets a blend time of 0.25 s.
  EXPECT_FLOAT_EQ(q.alphaBlender.time, 0.25f);
  // 0.125 s lands exactly on 0.5, which keeps the blend running; the extra 0.001 s passes the
  // target, which ends it and deregisters the policy.
  step(0.125f);
  step(0.001f);
  EXPECT_FLOAT_EQ(q.getAlpha(), 0.5f);
  EXPECT_FALSE(Vantel::VantelCallback3.IsRegistered(&q));
  q.fadeTo(0.5f); // the current value: nothing
  EXPECT_FALSE(Vantel::VantelCallback3.IsRegistered(&q));
}

TEST_F(Animation, AnchorsFollowTheScreenEdgeTable) {
  struct Case {
    int w, h;
    ScreenEdge::Enum xEdge, yEdge;
    float vx, vy;
    bool scaled;
    float x, y;
  };
  // The centre case at 1920 x 1080 gives 960 + 10 = 970 and 540 - 40 = 500; the scaled case
  // multiplies both values by 1280 / 1920 before measuring from the right edge.
  const Case cases[] = {
      {1280, 720, ScreenEdge::Right, ScreenEdge::Absolute, 100, 5, false, 1180, 5},
      {1280, 720, ScreenEdge::Right, ScreenEdge::Absolute, 100, 5, true, 1280 - 100 * (1280.0f / 1920), 5 * (1280.0f / 1920)},
      {1024, 768, ScreenEdge::Absolute, ScreenEdge::Bottom, 0, 50, false, 0, 768 - 96 - 50},
      {1024, 768, ScreenEdge::Center, ScreenEdge::Top, -10, 20, false, 502, 116},
      {1920, 1080, ScreenEdge::Center, ScreenEdge::Center, 10, -40, false, 970, 500},
  };
  for (const Case& c : cases) {
    Vision::Video.ChangeScreenResolution(c.w, c.h, 0);
    VantelGUIObjectAlphaBlenderPolicy p;
    p.scaleWithResolution = c.scaled;
    p.setRelativeXPos(c.xEdge, c.vx);
    p.setRelativeYPos(c.yEdge, c.vy);
    EXPECT_NEAR(p.x, c.x, 0.01f) << c.w;
    EXPECT_NEAR(p.y, c.y, 0.01f) << c.w;
    // The offset policy gets its coordinates before its edges and must reach the same draw
    // position as the alpha policy.
    VantelGUIObjectOffsetPolicy o;
    o.x = c.vx;
    o.y = c.vy;
    o.scaleWithResolution = c.scaled;
    o.setRelativeXEdge(c.xEdge);
    o.setRelativeYEdge(c.yEdge);
    EXPECT_NEAR(o.getDrawX(), c.x, 0.01f) << c.w;
    EXPECT_NEAR(o.getDrawY(), c.y, 0.01f) << c.w;
  }
  // An unanchored axis keeps the coordinate set directly.
  VantelGUIObjectAlphaBlenderPolicy p;
  p.x = 33;
  p.setRelativeYPos(ScreenEdge::Top, 4);
  EXPECT_EQ(p.x, 33);
}

TEST_F(Animation, OffsetPolicyClampsTheSummedOpacity) {
  VantelGUIObjectOffsetPolicy o;
  o.alpha = 0.5f;
  struct Case {
    float offset;
    int byte;
  };
  // The byte is the clamped sum of alpha and offset times 255, cut down to a whole number: 1.2
  // clamps to 255, 0 gives 0, 0.5 gives 127.5 → 127 and 0.25 gives 63.75 → 63.
  for (Case c : {Case{0.7f, 255}, Case{-0.5f, 0}, Case{0.0f, 127}, Case{-0.25f, 63}}) {
    o.alphaOffset = c.offset;
    EXPECT_EQ(o.getDrawColor().a, c.byte) << c.offset;
  }
  step(); // a new frame clears the offsets
  EXPECT_EQ(o.alphaOffset, 0.0f);
}

TEST_F(Animation, StatePolicyBlendsBetweenTargetsOfTheGlobalStates) {
  VantelGUIObjectStateAnimationPolicy p;
  p.setDefaultState(0, 0, 1, 1, 0.5f, 0);
  p.addState({VantelStates::Shop}, 100, 0, 1, 1, 2.0f, 0, 0);
  setStates({VantelStates::Mainmenu});
  step();
  step();
  EXPECT_FLOAT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.color.a, 255);
  setStates({VantelStates::Shop});
  step(); // the state machine tells the holders here
  // The Shop target x = 100 is reached over 2 s, so each 0.5 s adds 25.
  for (float expected : {25.0f, 50.0f, 75.0f, 100.0f}) {
    step(0.5f);
    EXPECT_NEAR(p.x, expected, 1e-3);
  }
  step(0.1f);
  EXPECT_FALSE(p.animating);
  setStates({VantelStates::Mainmenu});
  step();
  // Going back uses the default state's 0.5 s, so 0.25 s covers half of the way from 100.
  step(0.25f); // back over the default target's 0.5 s
  EXPECT_NEAR(p.x, 50.0f, 1e-3);
  p.setLocalState(p.currentLocalState); // the same state restarts nothing
  step(0.25f);
  EXPECT_NEAR(p.x, 0.0f, 1e-3);
}

TEST_F(Animation, OffsetBlenderContinuesFromWhereItIs) {
  VantelGUIObjectOffsetPolicy o;
  VantelGUIOffsetBlender b;
  b.addOffsetObject(&o);
  b.setOffset(1, 0, 0, 0);
  EXPECT_EQ(o.getDrawColor().a, 255); // in the same frame
  b.fadeToOffset(1.0f, false, 0, 100, 0, 0);
  step(0.5f);
  EXPECT_NEAR(o.xOffset, 50.0f, 1e-3);
  // The new blend starts from the current 50 and runs its full 1 s, so 0.5 s later it stands at
  // 25.
  b.fadeToOffset(1.0f, false, 0, 0, 0, 0); // turns back from 50
  step(0.5f);
  EXPECT_NEAR(o.xOffset, 25.0f, 1e-3);
  step(2.0f);
  EXPECT_NEAR(o.xOffset, 0.0f, 1e-3);
  step();
  EXPECT_NEAR(o.alphaOffset, 0.0f, 1e-3); // held every frame
}

TEST_F(Animation, OffsetTimelineStartsEachObjectAfterItsDelay) {
  VantelGUIObjectOffsetPolicy first, second;
  VantelGUIOffsetAnimationTimeline t;
  t.addOffsetAnimationObject(&first, 0.0f);
  t.addOffsetAnimationObject(&second, 0.25f);
  t.addKey(0.0f, 0, 0, 0, 0, false);
  t.addKey(0.5f, 100, 0, 0, 0, false);
  t.playAnimation(false);
  struct Sample {
    float dt;
    float first, second;
    bool finished;
  };
  // The keys move from 0 to 100 over 0.5 s. At 0.125 s the first object is at 25 and the second is
  // still in its delay. At 0.375 s the first is at 75 and the second at 25, at 0.625 s they are at
  // 100 and 75, and at 0.75 s the second ends and the timeline reports that it has finished.
  const Sample samples[] = {{0.125f, 25, 0, false}, {0.25f, 75, 25, false}, {0.25f, 100, 75, false},
                            {0.125f, 100, 100, true}, {0.5f, 100, 100, true}};
  for (const Sample& s : samples) {
    step(s.dt);
    EXPECT_NEAR(first.xOffset, s.first, 1e-3);
    EXPECT_NEAR(second.xOffset, s.second, 1e-3);
    EXPECT_EQ(t.isAnimationFinished(), s.finished);
  }
  EXPECT_FALSE(t.isPlaying());
}

TEST_F(Animation, OffsetWithStatesBlendsItsGroupOnStateChanges) {
  VantelGUIObjectOffsetPolicy o;
  VSmartPtr<VantelGUIOffsetWithStates> group = new VantelGUIOffsetWithStates();
  group->addOffsetAnimationObject(&o);
  group->setDefaultState(-300, 0, 0, 0, 1.0f, 0);
  group->addState({VantelStates::InGame}, 0, 0, 0, 1, 1.0f, 0);
  step();
  EXPECT_EQ(o.xOffset, 0.0f); // nothing until the first change
  // Shop has no state of its own, so the group blends to the default state: x -300 and alpha 0
  // over 1 s.
  setStates({VantelStates::Shop}); // the default: slides out
  step();
  step(1.1f);
  EXPECT_NEAR(o.xOffset, -300.0f, 1e-3);
  EXPECT_NEAR(o.alphaOffset, 0.0f, 1e-3);
  setStates({VantelStates::InGame});
  step();
  // From -300 towards the InGame target of 0 over 1 s, half a second gives -150 and an alpha of
  // 0.5.
  step(0.5f);
  EXPECT_NEAR(o.xOffset, -150.0f, 1e-3);
  EXPECT_NEAR(o.alphaOffset, 0.5f, 1e-3);
  step(1.0f);
  EXPECT_NEAR(o.xOffset, 0.0f, 1e-3);
}

namespace {
// Records its name in the shared log each time the timeline runs it, so the order of runs can be
// checked.
struct Counted : VantelActionBase {
  std::vector<std::string>* log;
  std::string name;
  Counted(std::vector<std::string>* l, const char* n) : log(l), name(n) {}
  void executeAction() override { log->push_back(name); }
};
} // namespace

TEST_F(Animation, ActionTimelineRunsActionsWhenTheirTimeComes) {
  std::vector<std::string> log;
  VantelActionTimeline t;
  t.addAction(0.5f, new Counted(&log, "a"));
  t.addAction(1.0f, new Counted(&log, "b"));
  t.play();
  step(0.4f);
  EXPECT_TRUE(log.empty());
  step(0.2f);
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  step(0.4f); // reaches 1.0 exactly: runs b, stops and rewinds
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(t.isPlaying());
  EXPECT_EQ(t.playTime, 0.0f);
  t.play();
  // At double speed, 0.5 s of menu time covers the whole 1 s timeline, so both actions run again
  // in one frame.
  t.setTimeFactor(2.0f);
  step(0.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a", "b"}));
  t.clear();
  // A cleared timeline that is played stops in its first frame.
  t.play();
  step();
  EXPECT_FALSE(t.isPlaying());
}
