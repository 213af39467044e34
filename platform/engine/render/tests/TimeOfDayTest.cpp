// The renderer's time of day: what it gives the views of a frame (light
// direction, light and ambient colours) and the sky's colours, read back
// from the frame's record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "HeadlessEngine.h"
#include "engine/render/VTimeOfDay.h"
#include "engine/render/VisSky_cl.h"
#include "engine/world/VisGame_cl.h"

namespace {
class TimeOfDay : public HeadlessEngine {
protected:
  void TearDown() override {
    Vision::Renderer.GetTimeOfDay().Reset();
    HeadlessEngine::TearDown();
  }
  // The main view of a new frame.
  const VRenderView& view() {
    const VDrawList& f = frame();
    EXPECT_FALSE(f.views.empty());
    return f.views.front();
  }
  // The sky's colour straight up in a new frame.
  VColorRef zenith() {
    const VDrawList& f = frame();
    std::vector<const VDrawCommand*> sky = f.getGeometry("sky");
    EXPECT_EQ(sky.size(), 1u);
    if (sky.empty())
      return VColorRef();
    auto top = std::max_element(sky[0]->geometry.begin(), sky[0]->geometry.end(),
                                [](const VSimpleVertex& a, const VSimpleVertex& b) { return a.pos.z < b.pos.z; });
    return top->color;
  }
  static int brightness(VColorRef c) { return c.r + c.g + c.b; }
};
} // namespace

TEST_F(TimeOfDay, WithoutADayTimeViewsKeepTheirFixedLightAndTheSkyItsColours) {
  VSmartPtr<VisSky_cl> sky = new VisSky_cl();
  sky->SetColors(VColorRef(70, 120, 200), VColorRef(190, 210, 230), VColorRef(120, 130, 120));
  sky->SetSunGlow(0.0f);
  EXPECT_FALSE(Vision::Renderer.GetTimeOfDay().IsActive());
  const VRenderView v = view();
  EXPECT_EQ(v.lightDir, VRenderView().lightDir);
  EXPECT_EQ(v.ambient, 0.35f);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(v.lightColor[c], 1.0f);
    EXPECT_EQ(v.ambientColor[c], 1.0f);
  }
  EXPECT_FALSE(v.timeOfDayActive);
  EXPECT_EQ(zenith(), VColorRef(70, 120, 200));
}

// Through the day: where the light comes from, its colour, the ambient share
// and how bright the sky is overhead.
TEST_F(TimeOfDay, TheDayTimeMovesAndColoursTheLightAndTheSky) {
  VSmartPtr<VisSky_cl> sky = new VisSky_cl();
  sky->SetColors(VColorRef(70, 120, 200), VColorRef(190, 210, 230), VColorRef(120, 130, 120));
  sky->SetSunGlow(0.0f);
  struct Case {
    const char* when;
    float dayTime;
    float lightDownAtLeast; // -lightDir.z
    float towardsEast;      // sign of the light's travel along x: + east, - west, 0 either
    bool warm;              // red clearly above blue
    bool moonlight;         // dim and blue
    float ambient;
  };
  const Case cases[] = {
      {"noon", 0.5f, 0.8f, 0.0f, false, false, 0.35f},
      {"morning", 0.32f, 0.3f, -1.0f, false, false, 0.35f},
      {"evening", 0.72f, 0.1f, 1.0f, true, false, 0.35f},
      {"midnight", 0.0f, 0.8f, 0.0f, false, true, 0.25f},
  };
  int noonSky = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    Vision::Renderer.GetTimeOfDay().SetDayTime(c.dayTime);
    const VRenderView v = view();
    EXPECT_TRUE(v.timeOfDayActive);
    EXPECT_FLOAT_EQ(v.dayTime, c.dayTime);
    EXPECT_NEAR(v.lightDir.getLength(), 1.0f, 1e-4f);
    EXPECT_GE(-v.lightDir.z, c.lightDownAtLeast);
    EXPECT_LT(v.lightDir.z, 0.0f) << "never lit from below";
    if (c.towardsEast != 0.0f)
      EXPECT_GT(v.lightDir.x * c.towardsEast, 0.3f);
    if (c.warm)
      EXPECT_GT(v.lightColor[0] - v.lightColor[2], 0.3f);
    if (c.moonlight) {
      EXPECT_LT(v.lightColor[0], 0.4f);
      EXPECT_GT(v.lightColor[2], v.lightColor[0]);
    } else {
      EXPECT_GT(v.lightColor[0], 0.9f);
    }
    if (c.ambient > 0.0f)
      EXPECT_NEAR(v.ambient, c.ambient, 1e-3f);
    const int sky = brightness(zenith());
    if (c.dayTime == 0.5f) {
      noonSky = sky;
      EXPECT_NEAR(sky, brightness(VColorRef(70, 120, 200)), 3);
    }
    if (c.moonlight)
      EXPECT_LT(sky, noonSky / 4);
  }
}

TEST_F(TimeOfDay, DayTimesWrapIntoOneDayAndTheWorldsEndResetsIt) {
  VTimeOfDay& day = Vision::Renderer.GetTimeOfDay();
  struct Case {
    float set;
    float kept;
  };
  for (Case c : {Case{1.25f, 0.25f}, Case{-0.25f, 0.75f}, Case{3.0f, 0.0f}, Case{std::nanf(""), 0.0f},
                 Case{INFINITY, 0.0f}}) {
    day.SetDayTime(c.set);
    EXPECT_FLOAT_EQ(day.GetDayTime(), c.kept) << c.set;
  }
  EXPECT_TRUE(day.IsActive());
  // The same day time lights the same way every day.
  const VTimeOfDay::Lighting a = VTimeOfDay::lightingAt(0.3f), b = VTimeOfDay::lightingAt(1.3f);
  EXPECT_TRUE(a.lightDir.isEqual(b.lightDir, 1e-4f));
  Vision::DeInitWorld();
  EXPECT_FALSE(day.IsActive());
  EXPECT_EQ(view().lightDir, VRenderView().lightDir);
}
