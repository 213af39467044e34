#pragma once
// A headless engine with the GUI toolkit's managers, the game's data folder
// (textures, fonts) and a menu clock the test steps by hand, with the real
// time that the waits on another machine read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/time/VClock.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelDatabaseCallbackDataObject.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "framework/VantelTorvalenDB.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/VantelActionBase.h"
#include "presentation/gui/GUIManager.h"
#include "presentation/gui/VantelFontManager.h"
#include "presentation/gui/VantelScreenManager.h"
#include "vehicles/VantelInputManager.h"

// An action that counts how often it ran.
struct CountAction : VantelActionBase {
  int* count;
  explicit CountAction(int* c) : count(c) {}
  void executeAction() override { ++*count; }
};

class GUITest : public ::testing::Test {
protected:
  // Width and height of the video mode the engine starts in.
  virtual int startWidth() const { return 1920; }
  virtual int startHeight() const { return 1080; }
  virtual VisVideo_cl::Backend videoBackend() const { return VisVideo_cl::Backend::Null; }

  void SetUp() override {
    capture = std::make_unique<VMessageCapture>(true);
    Vision::Video.SetBackendChoice(videoBackend());
    VisAppConfig_cl config;
    config.m_iWidth = startWidth();
    config.m_iHeight = startHeight();
    config.m_bFullScreen = false;
    config.m_bWaitVRetrace = false;
    if (!Vision::Init(config)) {
      skipped = true;
      GTEST_SKIP() << "the video could not start: " << Vision::Error.getLastMessage();
    }
    Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR);
    timer = new VDefaultTimer(true);
    Vantel::MenuTimer = timer;
    realTime.installAsRealTime();
    VantelStateMachine::sGlobalManager = new VantelStateMachine();
    GUIManager::sGlobalManager = new GUIManager();
    VantelStringLocalizationManager::sGlobalManager = new VantelStringLocalizationManager();
    VantelSoundManager::sGlobalManager = new VantelSoundManager();
    VantelScreenManager::sGlobalManager = new VantelScreenManager();
    VantelInputManager::sGlobalManager = new VantelInputManager();
    // The tests write the menu block themselves: the manager must not fill
    // it from the (idle) devices.
    Vantel::VantelCallback1.DeregisterCallback(VantelInputManager::sGlobalManager);
    VantelFontManager::sGlobalManager = new VantelFontManager();
    Vantel::fireWithoutData(Vantel::VantelOnInitEngine);
  }

  void TearDown() override {
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Auto);
    if (skipped)
      return;
    destroy(VantelFontManager::sGlobalManager);
    destroy(VantelInputManager::sGlobalManager);
    destroy(VantelScreenManager::sGlobalManager);
    destroy(VantelSoundManager::sGlobalManager);
    destroy(VantelStringLocalizationManager::sGlobalManager);
    destroy(GUIManager::sGlobalManager);
    destroy(VantelStateMachine::sGlobalManager);
    Vantel::MenuTimer = nullptr;
    timer = nullptr;
    VManualClock::uninstallRealTime();
    Vision::File.RemoveDataDirectory(TORVALEN_BUILD_DATA_DIR);
    Vision::DeInit();
    VantelScreenManager::sXResolutionFactor = VantelScreenManager::sYResolutionFactor = 1.0f;
    VantelScreenManager::sYOffset = 0.0f;
    capture.reset();
  }

  template <class T> static void destroy(T*& p) {
    delete p;
    p = nullptr;
  }

  // One game frame of `dt` seconds on the menu clock and in real time (as in
  // a windowed game): the three GUI phases.
  void step(float dt = 1.0f / 60.0f) { step(dt, dt); }
  // One game frame of `dt` seconds on the menu clock while `realDt` seconds
  // of real time pass (a headless game's frames go faster or slower).
  void step(float dt, float realDt) {
    realTime.advance(realDt);
    timer->SetTimeDifference(dt);
    Vantel::fireWithoutData(Vantel::VantelCallback1);
    Vantel::fireWithoutData(Vantel::VantelCallback2);
    Vantel::fireWithoutData(Vantel::VantelCallback3);
  }
  void steps(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i)
      step(dt);
  }

  // Renders and presents a frame; returns its record.
  const VDrawList& frame() {
    Vision::Renderer.renderFrame(nullptr);
    Vision::Video.Present();
    return Vision::Renderer.getLastFrame();
  }

  void setStates(std::initializer_list<VantelStates::Enum> states) {
    VantelStateMachine::GlobalManager().resetStates(VantelGlobalStates(states));
  }

  PlayerInputState& menuInput() { return VantelInputManager::GlobalManager().getInputState(4); }

  // Opens the game's database `db` and hands it to the managers, as the
  // game does when it starts.
  static void loadGameDatabase(VantelTorvalenDB& db) {
    ASSERT_TRUE(db.openDatabase());
    VantelDatabaseCallbackDataObject data(&Vantel::VantelOnInitDatabase, &db);
    Vantel::VantelOnInitDatabase.TriggerCallbacks(&data);
  }

  std::unique_ptr<VMessageCapture> capture;
  bool skipped = false;
  VSmartPtr<VDefaultTimer> timer;
  VManualClock realTime;
};

// A GUI test (`Base`: GUITest or a fixture made from it) in a real window
// of 1280 x 720 with software OpenGL, under the private X server the test
// program runs in.
template <class Base = GUITest> class WindowedGUITest : public Base {
protected:
  VisVideo_cl::Backend videoBackend() const override { return VisVideo_cl::Backend::Sdl; }
  int startWidth() const override { return 1280; }
  int startHeight() const override { return 720; }
  void SetUp() override {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    Base::SetUp();
  }
};
