// Particles and wallmarks drawn by OpenGL in a real window (a virtual X
// server with software GL), read back as pixels. Skipped when no GL context
// can be made.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/render/VSimpleRenderState_t.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "engine/testing/VFixedStepWorld.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/wallmarks/VWallmarkManager.h"

// The software GL driver keeps allocations made from its JIT-compiled code
// until the process ends; the leak checker can neither name nor suppress
// them, so it is off for this program (the headless particle tests run the
// same engine code with leak checking).
extern "C" int __lsan_is_turned_off() {
  return 1;
}

namespace {
class GLParticles : public VFixedStepWorld {
protected:
  void SetUp() override {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    VMessageCapture quiet;
    if (!start(VisVideo_cl::Backend::Sdl, 320, 240))
      GTEST_SKIP() << "no OpenGL 3.3 context could be created";
    Vision::Video.SetGamma(1.0f, 1.0f, 1.0f);
  }
  const std::uint8_t* pixel(int x, int y) { return &m_rgba[std::size_t((y * m_width + x) * 4)]; }
  void picture() {
    int h = 0;
    ASSERT_TRUE(Vision::Renderer.getBackend()->readPresentedPixels(m_width, h, m_rgba));
  }
  int m_width = 0;
  std::vector<std::uint8_t> m_rgba;
};
} // namespace

TEST_F(GLParticles, AnEffectLightsThePixelsWhereItsParticlesAre) {
  lookFrom(hkvVec3(-10, 0, 0), hkvVec3(1, 0, 0));
  writeData("particles/glow.xml", R"(<particleeffect>
    <emitter blend="additive" burst="1" lifetime="10" size="4"><color t="0" value="FF8000FF"/></emitter>
    <emitter burst="1" lifetime="10" size="2" offset="0 3 0"><color t="0" value="00FF00FF"/></emitter>
  </particleeffect>)");
  VisParticleEffectFile_cl* file =
      VisParticleGroupManager_cl::GlobalManager().LoadFromFile("particles/glow.xml");
  ASSERT_TRUE(file);
  file->CreateParticleEffectInstance(hkvVec3(), hkvVec3());
  run(2);
  picture();
  // The additive quad covers the middle; the green one lies to its left
  // (+y is left for a camera looking along +x).
  const std::uint8_t* centre = pixel(160, 120);
  EXPECT_NEAR(centre[0], 255, 3);
  EXPECT_NEAR(centre[1], 128, 3);
  EXPECT_NEAR(centre[2], 0, 3);
  const std::uint8_t* left = pixel(160 - 48, 120);
  EXPECT_NEAR(left[0], 0, 3);
  EXPECT_NEAR(left[1], 255, 3);
  const std::uint8_t* corner = pixel(5, 5);
  EXPECT_LT(corner[0] + corner[1] + corner[2], 10);
}

TEST_F(GLParticles, AWallmarkShowsOnTheGroundAndFades) {
  VSmartPtr<VisStaticMeshInstance_cl> ground = new VisStaticMeshInstance_cl();
  ASSERT_TRUE(ground->SetMeshFile("#box 20 20 1"));
  ground->SetPosition(hkvVec3(0, 0, -0.5f));
  Vision::Game.registerSceneObject(ground);
  lookFrom(hkvVec3(0, 0, 10), hkvVec3(0.001f, 0, -1));
  const std::uint8_t red[4] = {255, 0, 0, 255};
  VSmartPtr<VTextureObject> texture =
      Vision::TextureManager.createTexture("textures/effects/gl_red.dds", 1, 1, red);
  ASSERT_TRUE(VWallmarkManager::GlobalManager().CreateProjectedWallmark(
      hkvVec3(), hkvVec3(0, 0, 2), 2.0f, 2.0f, texture, VIS_TRANSP_ALPHA, VColorRef(255, 255, 255), 0, 1, 1));
  run();
  picture();
  const std::uint8_t* centre = pixel(160, 120);
  EXPECT_GT(centre[0], 200);
  EXPECT_LT(centre[1], 20);
  const std::uint8_t* ground1 = pixel(20, 120);
  EXPECT_NEAR(ground1[0], ground1[1], 40) << "grey ground beside the mark";

  run(64 + 32); // half faded
  picture();
  centre = pixel(160, 120);
  EXPECT_GT(centre[0], centre[1] + 40);
  EXPECT_GT(centre[1], 30) << "the ground shows through";
}
