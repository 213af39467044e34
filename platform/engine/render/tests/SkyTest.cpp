#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "HeadlessEngine.h"
#include "engine/render/VisContextCamera_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisSky_cl.h"

namespace {
using Sky = HeadlessEngine;

// The vertex of a sky command that lies highest (or lowest) above the camera.
VColorRef colourAtHeight(const VDrawCommand& c, bool highest) {
  auto it = std::max_element(c.geometry.begin(), c.geometry.end(), [&](const VSimpleVertex& a, const VSimpleVertex& b) {
    return highest ? a.pos.z < b.pos.z : a.pos.z > b.pos.z;
  });
  return it->color;
}
} // namespace

TEST_F(Sky, FillsTheViewBehindTheWorldFromZenithToGround) {
  VSmartPtr<VisSky_cl> sky = new VisSky_cl();
  sky->SetColors(VColorRef(10, 20, 200), VColorRef(200, 210, 220), VColorRef(60, 50, 40));
  sky->SetSunGlow(0.0f);
  const VDrawList& f = frame();
  std::vector<const VDrawCommand*> drawn = f.getGeometry("sky");
  ASSERT_EQ(drawn.size(), 1u);
  const VDrawCommand& c = *drawn[0];
  ASSERT_FALSE(c.geometryIndices.empty());
  EXPECT_EQ(c.geometryIndices.size() % 3, 0u);
  for (std::uint32_t i : c.geometryIndices)
    ASSERT_LT(i, c.geometry.size());
  // It never writes depth, so effects drawn later blend over it, and it lies
  // well inside the far plane around the camera.
  EXPECT_TRUE(c.state.GetFlags() & RENDERSTATEFLAG_NODEPTHWRITE);
  const VRenderView& view = f.views.at(std::size_t(c.view));
  for (const VSimpleVertex& v : c.geometry)
    ASSERT_LT((v.pos - view.cameraPos).getLength(), view.farClip);
  EXPECT_EQ(colourAtHeight(c, true), VColorRef(10, 20, 200));
  EXPECT_EQ(colourAtHeight(c, false), VColorRef(60, 50, 40));

  // The next frames follow the sky's new colours and the camera's new place.
  sky->SetColors(VColorRef(0, 0, 90), VColorRef(200, 210, 220), VColorRef(30, 90, 30));
  VisRenderContext_cl::GetMainRenderContext()->GetCamera()->SetPosition(hkvVec3(500, -200, 40));
  for (int n = 0; n < 2; ++n) {
    const VDrawList& next = frame();
    drawn = next.getGeometry("sky");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(colourAtHeight(*drawn[0], true), VColorRef(0, 0, 90));
    EXPECT_EQ(colourAtHeight(*drawn[0], false), VColorRef(30, 90, 30));
    const hkvVec3 camera = next.views.at(std::size_t(drawn[0]->view)).cameraPos;
    EXPECT_EQ(camera, hkvVec3(500, -200, 40));
    // Every vertex lies at the dome's radius from the camera.
    float nearest = 1e30f, farthest = 0.0f;
    for (const VSimpleVertex& v : drawn[0]->geometry) {
      nearest = std::min(nearest, (v.pos - camera).getLength());
      farthest = std::max(farthest, (v.pos - camera).getLength());
    }
    EXPECT_LT(farthest - nearest, 0.01f * farthest) << "the dome stays around the camera";
  }
}

TEST_F(Sky, GlowsTowardsTheLightAndTheNewestEnabledSkyShows) {
  VSmartPtr<VisSky_cl> older = new VisSky_cl();
  VSmartPtr<VisSky_cl> newer = new VisSky_cl();
  EXPECT_EQ(VisSky_cl::GetActiveSky(), newer.GetPtr());
  newer->SetEnabled(false);
  EXPECT_EQ(VisSky_cl::GetActiveSky(), older.GetPtr());
  EXPECT_EQ(frame().getGeometry("sky").size(), 1u);

  const hkvVec3 light(0, -0.6f, -0.8f); // travels down and along -y: the sun stands in +y
  hkvVec3 towardsSun(0, 0.6f, 0.8f), away(0, -0.6f, 0.8f);
  VColorRef lit = older->colorAt(towardsSun, light), unlit = older->colorAt(away, light);
  EXPECT_GT(lit.r + lit.g + lit.b, unlit.r + unlit.g + unlit.b);
  older->SetSunGlow(0.0f);
  EXPECT_EQ(older->colorAt(towardsSun, light), older->colorAt(away, light));
  older->SetSunGlow(std::nanf(""));
  EXPECT_EQ(older->GetSunGlow(), 0.0f);

  older = nullptr;
  EXPECT_TRUE(frame().getGeometry("sky").empty());
  newer = nullptr;
  EXPECT_EQ(VisSky_cl::GetActiveSky(), nullptr);
}
