// The follow camera on the test track, drawn in a real window (software
// OpenGL under a private X server): the buggy shows in the middle third of
// the picture. The buggy is found in the picture itself, as the pixels that
// change when it is hidden. Set TORVALEN_CAMERA_SCREENSHOTS to a folder to
// keep the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "CameraManagers.h"
#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/IVRenderBackend.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/scene/VPrefab.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/scene/VPrefabManager.h"
#include "engine/scene/VSceneLoader.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/testing/VPresentedPicture.h"
#include "engine/time/IVTimer.h"
#include "engine/time/VDefaultTimer.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelStateMachine.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"
#include "presentation/camera/VantelCameraManager.h"
#include "vehicles/HavokManager.h"

// The software GL driver keeps allocations until the process ends that the
// leak checker cannot name; it is off for this program.
extern "C" int __lsan_is_turned_off() {
  // LeakSanitizer calls this hook at startup, and a nonzero result disables its leak report for
  // the whole process.
  return 1;
}

namespace {
VantelCameraManager& cameras() {
  return VantelCameraManager::GlobalManager();
}

// Clears the visible bitmask of every entity in the object's subtree, so the child meshes of a
// prefab instance disappear too; nodes that are not entities are only walked through, and null
// children are skipped.
void hide(VisObject3D_cl* object) {
  if (auto* entity = dynamic_cast<VisBaseEntity_cl*>(object))
    entity->SetVisibleBitmask(0);
  for (int i = 0; i < object->GetNumChildren(); ++i)
    if (VisObject3D_cl* child = object->GetChild(i))
      hide(child);
}

class FollowCameraScreenshot : public ::testing::Test {
protected:
  // The overwrite flag 0 keeps a LIBGL_ALWAYS_SOFTWARE value the caller already set. If
  // Vision::Init fails, `skipped` is set before GTEST_SKIP leaves SetUp, so TearDown does not shut
  // down an engine that never started.
  void SetUp() override {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    app = new VisionApp_cl("camera screenshot");
    Vision::SetApplication(app);
    HavokManager::sGlobalManager = &havok;
    ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("vHavok")) << VisPluginManager_cl::getLastError();
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Sdl);
    VisAppConfig_cl config;
    // The test later asserts that the presented picture is exactly this size.
    config.m_iWidth = 1280;
    config.m_iHeight = 720;
    config.m_bFullScreen = false;
    config.m_bWaitVRetrace = false;
    if (!Vision::Init(config)) {
      skipped = true;
      GTEST_SKIP() << "the video could not start: " << Vision::Error.getLastMessage();
    }
    HavokManager::setupCollisionGroups();
    // Lets the loader find levels/test_track.vscene and the buggy prefab under the build's data
    // folder.
    Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR);
    installCameraManagers(timer, states, sectors, players);
  }
  // Shutdown runs only when Init succeeded, but the plugin, the Havok pointer, the backend choice
  // and the application are reset in every case, because SetUp sets them before Init.
  void TearDown() override {
    if (!skipped) {
      Vision::DeInitWorld();
      uninstallCameraManagers(timer);
      Vision::File.RemoveDataDirectory(TORVALEN_BUILD_DATA_DIR);
      Vision::DeInit();
    }
    VisPluginManager_cl::UnloadAllEnginePlugins();
    HavokManager::sGlobalManager = nullptr;
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Auto);
    Vision::SetApplication(nullptr);
  }

  // Renders and presents one frame, then reads back the presented pixels; `keep` stores the
  // picture under `name` in the folder that TORVALEN_CAMERA_SCREENSHOTS names.
  VPresentedPicture shoot(const char* name) {
    Vision::Renderer.renderFrame(nullptr);
    Vision::Video.Present();
    VPresentedPicture p;
    VPresentedPicture::read(p);
    VPresentedPicture::keep("TORVALEN_CAMERA_SCREENSHOTS", name);
    return p;
  }

  VMessageCapture capture{true};
  VisionApp_cl* app = nullptr;
  HavokManager havok;
  bool skipped = false;
  VSmartPtr<VDefaultTimer> timer;
  VantelStateMachine states;
  VantelSectorMapper sectors;
  VantelPlayerManager players;
};
} // namespace

TEST_F(FollowCameraScreenshot, TheBuggyIsInTheMiddleThirdOfThePicture) {
  VSceneLoader loader;
  ASSERT_TRUE(loader.LoadScene("levels/test_track.vscene")) << Vision::Error.getLastMessage();
  ASSERT_TRUE(sectors.isSectormapperReady());
  ASSERT_FALSE(cameras().getFollowTargetCamera().getZones().empty()) << "the track's orientation points";

  // The buggy at the start, as the drive start puts it: 8 m in, mid-road,
  // facing along the track.
  hkvVec3 position, direction;
  // The first argument is a fraction of the track length: on a 400 m track, 8 / 400 = 0.02. The
  // lateral value 0.5 puts the buggy mid-road.
  sectors.getWorldPosAndDirection(8.0f / sectors.totalLength, 0.5f, position, direction);
  VisBaseEntity_cl* start = Vision::Game.SearchEntity("navmesh_L_START");
  ASSERT_TRUE(start);
  VPrefab* prefab = VPrefabManager::GlobalManager().LoadPrefab("prefabs/buggy/buggy.vprefab");
  ASSERT_TRUE(prefab);
  VPrefabInstanceInfo info;
  // x and y come from the track point, while the height is the start marker's height raised by
  // 0.6.
  info.m_vInstancePos = hkvVec3(position.x, position.y, start->GetPosition().z + 0.6f);
  // The track heading in degrees is turned into yaw. A direction of (0, 1) gives atan2 = 90, so
  // yaw 0; a direction of (1, 0) gives yaw -90.
  info.m_vInstanceEuler =
      hkvVec3(hkvMath::radToDeg(std::atan2(direction.y, direction.x)) - 90.0f, 0.0f, 0.0f);
  ASSERT_TRUE(prefab->Instantiate(info));
  ASSERT_FALSE(info.m_Instances.empty());
  VisObject3D_cl* buggy = info.m_Instances.front();
  // Instantiating the buggy must register exactly one target point with the follow camera.
  ASSERT_EQ(cameras().getFollowTargetCamera().getTargetPoints().size(), 1u) << "the buggy's camera target";

  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  cameras().activateCamera(CameraType::FollowTarget);
  // Two seconds of frames on both clocks: the buggy's track target settles on it.
  timer->SetTimeDifference(1.0f / 60.0f);
  // The test timer and the engine timer both step 1/60 s, so the 120 rounds of the two frame
  // events cover 2 s.
  Vision::GetTimer()->SetTimeDifference(1.0f / 60.0f);
  for (int i = 0; i < 120; ++i) {
    Vantel::fireWithoutData(Vantel::VantelCallback4);
    Vantel::fireWithoutData(Vantel::VantelCallback5);
  }
  const VPresentedPicture with = shoot("follow_camera");
  ASSERT_EQ(with.width, 1280);
  ASSERT_EQ(with.height, 720);
  // No event fires between the two shots, so the camera stays where it was and only the buggy's
  // pixels differ.
  hide(buggy);
  const VPresentedPicture without = shoot("follow_camera_without_buggy");
  ASSERT_EQ(without.rgba.size(), with.rgba.size());

  // The bounding box starts empty (min past the far edge, max at -1), so the first changed pixel
  // sets all four bounds.
  int minX = with.width, maxX = -1, minY = with.height, maxY = -1, changed = 0;
  for (int y = 0; y < with.height; ++y) {
    for (int x = 0; x < with.width; ++x) {
      // Pixels are stored row by row with 4 bytes each; alpha is never compared. For example,
      // pixel (10, 2) starts at (2·1280 + 10)·4 = 10280.
      const std::size_t i = (std::size_t(y) * std::size_t(with.width) + std::size_t(x)) * 4;
      const int d = std::abs(with.rgba[i] - without.rgba[i]) +
                    std::abs(with.rgba[i + 1] - without.rgba[i + 1]) +
                    std::abs(with.rgba[i + 2] - without.rgba[i + 2]);
      // The summed RGB difference must exceed 24. Channel differences of 10, 10 and 4 add up to
      // exactly 24, so that pixel is not counted as part of the buggy.
      if (d <= 24)
        continue;
      ++changed;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  ASSERT_GT(changed, 200) << "the buggy shows";
  // The centre of the box must lie between 426.7 and 853.3 in x, and between 240 and 480 in y.
  const float cx = 0.5f * float(minX + maxX), cy = 0.5f * float(minY + maxY);
  EXPECT_GT(cx, with.width / 3.0f);
  EXPECT_LT(cx, with.width * 2.0f / 3.0f);
  EXPECT_GT(cy, with.height / 3.0f);
  EXPECT_LT(cy, with.height * 2.0f / 3.0f);
  // Not a speck, not the whole picture.
  EXPECT_LT(maxX - minX, with.width / 2);
  EXPECT_LT(maxY - minY, with.height / 2);
}
