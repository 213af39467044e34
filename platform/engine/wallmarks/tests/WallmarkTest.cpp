// Projected wallmarks on static geometry: where they land, how the texture
// lies, how they fade and when they go.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/VSimpleRenderState_t.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VisSceneManager_cl.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "engine/testing/VFixedStepWorld.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/wallmarks/VWallmarkManager.h"

namespace {
// Each test starts from a fixed-step world with one static plate, a 2 x 2 texture and a camera set
// up by lookFrom.
class WallmarkWorld : public VFixedStepWorld {
protected:
  void SetUp() override {
    VFixedStepWorld::SetUp();
    // A 20 x 20 m plate whose top is the plane z = 0.
    VSmartPtr<VisStaticMeshInstance_cl> ground = new VisStaticMeshInstance_cl();
    ASSERT_TRUE(ground->SetMeshFile("#box 20 20 1"));
    // The 1 m thick box is centred half a metre down, so its underside lies at z = -1.
    ground->SetPosition(hkvVec3(0, 0, -0.5f));
    Vision::Game.registerSceneObject(ground);
    const std::uint8_t black[16] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    m_texture = Vision::TextureManager.createTexture("textures/effects/scorch_test.dds", 2, 2, black);
    lookFrom(hkvVec3(0, -12, 12), hkvVec3(0, 1, -1));
  }
  VWallmarkManager& manager() { return VWallmarkManager::GlobalManager(); }
  // Projects straight down from 2 m above: radius 1 and depth 2 make a 2 x 2 m footprint whose box
  // runs from z = -1 to 1 around a point on the plate.
  VProjectedWallmark* stamp(const hkvVec3& at, float rotation = 0.0f, float lifetime = 1.0f,
                            float fade = 1.0f) {
    return manager().CreateProjectedWallmark(at, at + hkvVec3(0, 0, 2), 1.0f, 2.0f, m_texture,
                                             VIS_TRANSP_ALPHA, VColorRef(255, 255, 255, 255), rotation,
                                             lifetime, fade);
  }
  static float area(const VProjectedWallmark& mark) {
    float sum = 0.0f;
    const auto& v = mark.GetVertices();
    for (std::size_t i = 0; i + 2 < v.size(); i += 3)
      sum += 0.5f * (v[i + 1].pos - v[i].pos).cross(v[i + 2].pos - v[i].pos).getLength();
    return sum;
  }
  VSmartPtr<VTextureObject> m_texture;
};
} // namespace

TEST_F(WallmarkWorld, AWallmarkCoversTheSurfaceInsideItsProjectionBox) {
  VProjectedWallmark* mark = stamp(hkvVec3(2, 3, 0));
  ASSERT_TRUE(mark);
  EXPECT_EQ(manager().GetWallmarkCount(), 1);
  EXPECT_NEAR(area(*mark), 4.0f, 1e-3f) << "the 2 x 2 m square on the plate's top, nothing of its sides";
  for (const VSimpleVertex& v : mark->GetVertices()) {
    EXPECT_NEAR(v.pos.z, 0.0f, 1e-4f);
    EXPECT_LE(std::fabs(v.pos.x - 2.0f), 1.0f + 1e-4f);
    EXPECT_LE(std::fabs(v.pos.y - 3.0f), 1.0f + 1e-4f);
    EXPECT_GE(v.uv.x, -1e-4f);
    EXPECT_LE(v.uv.x, 1.0f + 1e-4f);
    EXPECT_GE(v.uv.y, -1e-4f);
    EXPECT_LE(v.uv.y, 1.0f + 1e-4f);
  }
  // Over the plate's edge only the part on the plate is kept.
  VProjectedWallmark* edge = stamp(hkvVec3(10, 0, 0));
  ASSERT_TRUE(edge);
  // The box spans x 9..11 and the plate ends at x 10, which leaves 1 x 2 m.
  EXPECT_NEAR(area(*edge), 2.0f, 1e-3f);
}

TEST_F(WallmarkWorld, TheTextureTurnsWithTheRotation) {
  // Unturned, the corner (3, 4, 0) lies at q = (1, 1) from the centre (2, 3, 0), giving uv (1, 0);
  // after a quarter turn u = +x and v = -y, so q = (1, -1) and uv (1, 1).
  struct Case {
    float rotation;
    hkvVec3 corner;
    float u, v;
  };
  // Projected straight down, the picture's u runs along +y and v along +x
  // unturned; a quarter turn moves u onto +x.
  const Case cases[] = {
      {0.0f, {3, 4, 0}, 1.0f, 0.0f},
      {0.0f, {1, 2, 0}, 0.0f, 1.0f},
      {90.0f, {3, 4, 0}, 1.0f, 1.0f},
      {90.0f, {1, 4, 0}, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    VProjectedWallmark* mark = stamp(hkvVec3(2, 3, 0), c.rotation);
    ASSERT_TRUE(mark);
    bool found = false;
    for (const VSimpleVertex& v : mark->GetVertices()) {
      if (!v.pos.isEqual(c.corner, 1e-3f))
        continue;
      found = true;
      EXPECT_NEAR(v.uv.x, c.u, 1e-3f) << c.rotation;
      EXPECT_NEAR(v.uv.y, c.v, 1e-3f) << c.rotation;
    }
    EXPECT_TRUE(found) << c.rotation;
  }
}

TEST_F(WallmarkWorld, NothingIsStampedWhereTheProjectionHitsNoFacingSurface) {
  VMessageCapture log;
  // At x = 40 no instance's box overlaps the decal box.
  EXPECT_EQ(stamp(hkvVec3(40, 0, 0)), nullptr) << "beside the plate";
  // The projection points up here, so the top's normal runs along it and the top is rejected as
  // facing away.
  EXPECT_EQ(manager().CreateProjectedWallmark(hkvVec3(0, 0, 0.5f), hkvVec3(0, 0, -1.5f), 1, 2, m_texture,
                                              VIS_TRANSP_ALPHA, VColorRef(255, 255, 255), 0, 1, 1),
            nullptr)
      << "from below: the plate's top faces away, its underside lies outside the box";
  // A NaN radius fails the finite checks and logs the warning.
  EXPECT_EQ(manager().CreateProjectedWallmark(hkvVec3(), hkvVec3(0, 0, 2), std::nanf(""), 2, m_texture,
                                              VIS_TRANSP_ALPHA, VColorRef(255, 255, 255), 0, 1, 1),
            nullptr);
  EXPECT_TRUE(log.saw("not usable"));
  // Refused stamps are never stored.
  EXPECT_EQ(manager().GetWallmarkCount(), 0);
}

TEST_F(WallmarkWorld, WallmarksShowForTheirLifetimeThenFadeAndGo) {
  // 0.4 and 0.6 of a lifetime value of 5, as explosions leave them.
  VProjectedWallmark* mark = stamp(hkvVec3(0, 0, 0), 0.0f, 2.0f, 3.0f);
  ASSERT_TRUE(mark);
  struct Step {
    int frames; // 64 to a second
    int alpha;  // of the drawn vertices; -1: nothing drawn
  };
  // Lifetime 2 s with a 3 s fade: full alpha up to 2 s; at 3.5 s, 1.5 s into the fade, 255 x 0.5
  // rounds to 128; at 3.5 + 95/64 = 4.984 s almost nothing is left; after 2 more frames it passes
  // 5 s and is removed.
  const Step steps[] = {{64, 255}, {64, 255}, {96, 128}, {95, 1}, {2, -1}};
  for (const Step& s : steps) {
    const VDrawList& frame = run(s.frames);
    std::vector<const VDrawCommand*> commands = frame.getGeometry("textures/effects/scorch_test.dds");
    const VDrawCommand* drawn = commands.empty() ? nullptr : commands.front();
    if (s.alpha < 0) {
      EXPECT_EQ(drawn, nullptr);
      EXPECT_EQ(manager().GetWallmarkCount(), 0);
      continue;
    }
    ASSERT_TRUE(drawn) << s.frames;
    // Only the first vertex is checked, since all vertices of one mark get the same fade.
    EXPECT_NEAR(drawn->geometry.front().color.a, s.alpha, 1) << s.frames;
    EXPECT_GT(drawn->depthBias, 0.0f);
    EXPECT_EQ(drawn->itemCount, 1);
  }
}

TEST_F(WallmarkWorld, OneBatchPerTextureTheOldestGoFirstAndUnloadingClearsThem) {
  // Lifetime and fade of 0 keep the mark until unload; this one sits at the front of the list.
  VProjectedWallmark* first = stamp(hkvVec3(-5, 0, 0), 0.0f, 0.0f, 0.0f);
  ASSERT_TRUE(first);
  for (int i = 1; i < VWallmarkManager::MAX_WALLMARKS; ++i)
    ASSERT_TRUE(stamp(hkvVec3(float(i % 16) - 8.0f, float(i / 16) - 8.0f, 0), 0.0f, 0.0f, 0.0f));
  const VDrawList& frame = run(64);
  EXPECT_EQ(manager().GetWallmarkCount(), VWallmarkManager::MAX_WALLMARKS)
      << "lifetime 0 and no fade: they stay";
  // Every mark has the same texture and alpha blending, so a single geometry command holds them
  // all.
  ASSERT_EQ(frame.getGeometry().size(), 1u);
  EXPECT_EQ(frame.getGeometry().front()->label, "textures/effects/scorch_test.dds");
  EXPECT_EQ(frame.getGeometry().front()->itemCount, VWallmarkManager::MAX_WALLMARKS);
  EXPECT_EQ(manager().GetWallmark(0), first);
  // One more beyond the limit evicts the first, and the count stays at MAX_WALLMARKS.
  ASSERT_TRUE(stamp(hkvVec3(0, 0, 0)));
  EXPECT_EQ(manager().GetWallmarkCount(), VWallmarkManager::MAX_WALLMARKS);
  EXPECT_NE(manager().GetWallmark(0), first);

  // Unloading fires OnBeforeSceneUnloaded, whose hook empties the manager.
  Vision::GetSceneManager().UnloadScene();
  EXPECT_EQ(manager().GetWallmarkCount(), 0);
}
