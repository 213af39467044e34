// The game's clock and its physics on slow machines: a buggy of the
// developer start under full throttle on the straight road of the flat test
// ground, run by the game's own frame in this process on a clock that moves
// by a fixed frame time per frame. Whatever frame time the game timer lets
// through, the world keeps up with the level's clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/input/VInputBackendVirtual.h"
#include "engine/input/VInputCodeTable.h"
#include "engine/input/VInputService.h"
#include "engine/time/IVTimer.h"
#include "engine/time/VClock.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelEvents.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"
#include "shell/DriveStart.h"

namespace {

bool groundBuilt() {
  const std::filesystem::path data = TORVALEN_BUILD_DATA_DIR;
  return std::filesystem::exists(data / "bin/torvalen") &&
         std::filesystem::exists(data / "levels/test_ground.vscene") &&
         std::filesystem::exists(data / "prefabs/buggy/buggy.vprefab");
}

// The stretch of the road timed (metres along it; the buggy starts at 8 m).
constexpr float kFrom = 20.0f;
constexpr float kTo = 160.0f;
// A last resort: a run that never gets there ends after this much level time.
constexpr float kGiveUpAfter = 60.0f;

struct Timed {
  float levelTime = -1.0f; // over the stretch
  float timerLimit = 0.0f; // the longest frame the game timer lets through
  float frame = 0.0f;      // the frame time it handed over last
};

class DriveFrameTime : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!groundBuilt())
      return;
    Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR);
    for (const char* name : {"TorvalenEnginePlugin", "vHavok", "VisionEnginePlugin", "ReplicaBridgePlugin"})
      ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin(name)) << name;
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
    VInputService::selectBackend(VInputService::Backend::Virtual);
    sClock.install();
    VisAppConfig_cl config;
    config.m_iWidth = 1280;
    config.m_iHeight = 720;
    config.m_bFullScreen = false;
    config.m_bWaitVRetrace = false;
    ASSERT_TRUE(Vision::GetApplication()->InitEngine(config));
  }
  static void TearDownTestSuite() {
    if (!groundBuilt())
      return;
    Vision::Shutdown();
    VisPluginManager_cl::UnloadAllEnginePlugins();
    Vision::File.RemoveDataDirectory(TORVALEN_BUILD_DATA_DIR);
    VManualClock::uninstall();
  }

  // Drives the straight with the throttle held from the start, each frame
  // `frameTime` seconds long, and times the stretch by player 1's level
  // time, as the results screen counts it (each crossing placed inside its
  // frame by the distance covered).
  static Timed driveOver(double frameTime) {
    Timed timed;
    DriveStart drive("levels/test_ground");
    std::string error;
    EXPECT_TRUE(drive.start(error)) << error;
    const VInputCodeTable::Key* up = VInputCodeTable::findKey("Up");
    VInputService::virtualInput().setKey(up->code, true);
    const VantelPlayerManager& players = VantelPlayerManager::GlobalManager();
    float lastMetres = -1.0f, lastTime = 0.0f, from = -1.0f;
    while (players.getPlayerLevelState(PlayerNumber::Player1).levelTime < kGiveUpAfter) {
      sClock.advance(frameTime);
      Vision::GetApplication()->Run();
      const float metres = metresAlong(drive.getBuggy());
      const float time = players.getPlayerLevelState(PlayerNumber::Player1).levelTime;
      timed.timerLimit = Vision::GetTimer()->GetMaxTimeDifference();
      timed.frame = Vantel::frameTime();
      if (lastMetres >= 0.0f && metres > lastMetres) {
        auto crossing = [&](float at) {
          return lastTime + (time - lastTime) * (at - lastMetres) / (metres - lastMetres);
        };
        if (from < 0.0f && lastMetres < kFrom && metres >= kFrom)
          from = crossing(kFrom);
        if (from >= 0.0f && metres >= kTo) {
          timed.levelTime = crossing(kTo) - from;
          break;
        }
      }
      lastMetres = metres;
      lastTime = time;
    }
    VInputService::virtualInput().setKey(up->code, false);
    // As before every load of the game's.
    Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
    return timed;
  }

  static float metresAlong(const VisBaseEntity_cl* buggy) {
    const VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
    if (!buggy || !mapper || !(mapper->totalLength > 0.0f))
      return -1.0f;
    const hkvVec3 p = buggy->GetPosition();
    const SectorInterpolationParams where =
        mapper->getSectorInterpolationFromWorldPosExact(hkvVec2(p.x, p.y));
    return where.isOnTrack() ? where.progress * mapper->totalLength : -1.0f;
  }

  static inline VManualClock sClock;
};

} // namespace

// A machine that makes 60 frames a second, 10, or only 8 (the longest frame
// the game timer lets through after a scene loaded is 0.12 s); a still
// slower one gets frames of 0.12 s of game time all the same. The stretch
// takes the same level time on each, within one frame.
TEST_F(DriveFrameTime, TheSameStretchTakesTheSameLevelTimeAtEveryFrameTime) {
  if (!groundBuilt())
    GTEST_SKIP() << "the game's data (database, test ground, buggy) is not built in this build";
  const Timed reference = driveOver(1.0 / 60.0);
  ASSERT_GT(reference.levelTime, 0.0f) << "the buggy did not get from " << kFrom << " m to " << kTo << " m";
  EXPECT_FLOAT_EQ(reference.timerLimit, 0.12f);
  struct Case {
    double frameTime;
    float levelFrame; // the frame as the game timer hands it over
  };
  const Case cases[] = {{0.1, 0.1f}, {0.12, 0.12f}, {0.25, 0.12f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("frames of " + std::to_string(c.frameTime) + " s");
    const Timed timed = driveOver(c.frameTime);
    ASSERT_GT(timed.levelTime, 0.0f);
    EXPECT_FLOAT_EQ(timed.frame, c.levelFrame);
    EXPECT_NEAR(timed.levelTime, reference.levelTime, c.levelFrame)
        << "from " << kFrom << " m to " << kTo << " m: " << reference.levelTime << " s at 60 frames a second";
  }
}
