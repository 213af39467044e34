// The story's levels as the build made them load into the physics whole:
// the physics takes every triangle of their road, ground and walls, and
// drops none for having no area.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "BuiltDataWorld.h"
#include "engine/scene/VSceneLoader.h"

namespace {
class LevelPhysics : public BuiltDataWorld {
protected:
  LevelPhysics() : BuiltDataWorld("levels/castle_01.vscene") {}

  VMessageCapture capture{true};
};
} // namespace

TEST_F(LevelPhysics, EveryStoryLevelsGeometryLoadsWhole) {
  if (!built)
    GTEST_SKIP() << "the game's data is not built in this build";
  for (const char* act : {"riverbed", "castle", "underground"}) {
    for (int n = 1; n <= 10; ++n) {
      char scene[64];
      std::snprintf(scene, sizeof scene, "levels/%s_%02d.vscene", act, n);
      SCOPED_TRACE(scene);
      Vision::DeInitWorld();
      capture.warnings.clear();
      VSceneLoader loader;
      ASSERT_TRUE(loader.LoadScene(scene)) << loader.GetLastError();
      EXPECT_GE(module->getNumStaticMeshes(), 2) << "the road and the ground";
      EXPECT_FALSE(capture.saw("have no area")) << capture.warnings.front();
    }
  }
}
