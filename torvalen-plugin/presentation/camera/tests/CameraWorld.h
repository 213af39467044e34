#pragma once
// The engine with physics (the vehicle tests' world), the camera manager, the
// state machine, the player manager and a straight track on the sector map:
// 200 m along +y from the origin, 12 m wide, its left edge (lateral 0) at
// x = -6.
#include <gtest/gtest.h>

#include <cmath>

#include "CameraManagers.h"
#include "VehicleWorld.h"
#include "engine/render/VisContextCamera_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/time/VDefaultTimer.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"
#include "presentation/camera/VantelCameraManager.h"

class CameraWorld : public VehicleWorld {
protected:
  static constexpr float kTrackLength = 200.0f;
  static constexpr float kTrackWidth = 12.0f;

  void SetUp() override {
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
    VehicleWorld::SetUp();
    installCameraManagers(timer, states, sectors, players);
    // Straight along +y in 10 m sectors; the left edge (lateral 0) at x = -6.
    for (int i = 0; i < int(kTrackLength / 10.0f); ++i) {
      const float y0 = 10.0f * float(i), y1 = y0 + 10.0f;
      const float l = -kTrackWidth * 0.5f, r = kTrackWidth * 0.5f;
      sectors.appendSector(hkvVec2(l, y0), hkvVec2(l, y1), hkvVec2(r, y1), hkvVec2(r, y0));
    }
  }
  void TearDown() override {
    uninstallCameraManagers(timer);
    Vision::GetTimer()->SetTimeDifference(0.0f);
    VehicleWorld::TearDown();
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Auto);
  }

  static VantelCameraManager& cameras() { return VantelCameraManager::GlobalManager(); }
  static VisContextCamera_cl* mainCamera() {
    return VisRenderContext_cl::GetMainRenderContext()->GetCamera();
  }

  // Game frames of `dt` seconds on the game's timer (the menu timer runs
  // 1/60 s a frame as in the game): targets (4), then cameras (5).
  void frames(int count, float dt = 1.0f / 60.0f) {
    Vision::GetTimer()->SetTimeDifference(dt);
    timer->SetTimeDifference(1.0f / 60.0f);
    for (int i = 0; i < count; ++i) {
      Vantel::fireWithoutData(Vantel::VantelCallback4);
      Vantel::fireWithoutData(Vantel::VantelCallback5);
    }
  }
  // Frames of a paused game: the game's timer stands, the menu timer runs.
  void pausedFrames(int count) { frames(count, 0.0f); }

  static bool finite(const hkvVec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  }

  VMessageCapture capture{true};
  VSmartPtr<VDefaultTimer> timer;
  VantelStateMachine states;
  VantelSectorMapper sectors;
  VantelPlayerManager players;
};
