#pragma once
// A headless run of the real game plug-in with the build's data (database,
// textures, models, scenes): the shop hub scene loaded, the hub and world
// map screens built, frames run on a fixed clock. Input goes straight into
// the input manager's blocks, which the screens read, while the input
// manager's own device update is held off.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PlayersTestSupport.h"
#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/input/VInputService.h"
#include "engine/scene/VSceneLoader.h"
#include "engine/time/VClock.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "screens/ShopHubLinks.h"
#include "screens/ShopKeeperLevelMenu.h"
#include "screens/TorvalenWorldMapScreen.h"
#include "vehicles/VantelInputManager.h"

// Counts the shop's sounds by name.
class HubRun : public ::testing::Test {
public:
  // A real window (the screenshot program) instead of the null video.
  static inline bool sWindowed = false;

protected:
  static void SetUpTestSuite() {
    Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR);
    for (const char* name : {"TorvalenEnginePlugin", "vHavok", "VisionEnginePlugin", "ReplicaBridgePlugin"})
      ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin(name)) << name;
    Vision::Video.SetBackendChoice(sWindowed ? VisVideo_cl::Backend::Sdl : VisVideo_cl::Backend::Null);
    VInputService::selectBackend(VInputService::Backend::Virtual);
    sClock = new VManualClock();
    sClock->install();
    VisAppConfig_cl config;
    config.m_iWidth = 1280;
    config.m_iHeight = 720;
    config.m_bFullScreen = false;
    config.m_bWaitVRetrace = false;
    ASSERT_TRUE(Vision::GetApplication()->InitEngine(config));
  }
  static void TearDownTestSuite() {
    Vision::Shutdown();
    VisPluginManager_cl::UnloadAllEnginePlugins();
    Vision::File.RemoveDataDirectory(TORVALEN_BUILD_DATA_DIR);
    // The next suite of the process installs a clock of its own.
    VManualClock::uninstall();
    delete sClock;
    sClock = nullptr;
  }

  void SetUp() override {
    VantelStateMachine::GlobalManager().resetStates({});
    frames(1);
    pm().setGameMode(GameMode::Storymode);
    pm().setCurrentLevelID(1);
    pm().resetGlobalState();
    VSceneLoader loader;
    ASSERT_TRUE(loader.LoadScene("levels/shop_riverbed.vscene"));
    hub = std::make_unique<ShopKeeperLevelMenu>();
    map = std::make_unique<TorvalenWorldMapScreen>();
    Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
    VantelInputManager::GlobalManager().inputBlocked = true;
    HubProfiles::install(&profiles);
  }
  void TearDown() override {
    HubProfiles::install(nullptr);
    VantelStateMachine::GlobalManager().resetStates({});
    frames(1);
    map.reset();
    hub.reset();
    frames(1);
    VantelInputManager::GlobalManager().inputBlocked = false;
  }

  static VantelPlayerManager& pm() { return VantelPlayerManager::GlobalManager(); }
  static VantelStateMachine& sm() { return VantelStateMachine::GlobalManager(); }

  // Runs frames of 1/60 s; the screens see the states on the next one.
  static void frames(int n) {
    for (int i = 0; i < n; ++i) {
      sClock->advance(1.0 / 60.0);
      Vision::GetApplication()->Run();
      clearPresses();
    }
  }
  // A press of an input index for one frame (player 1's block and the
  // combined one).
  static void press(int index, PlayerNumber::Enum player = PlayerNumber::Player1) {
    VantelInputManager& input = VantelInputManager::GlobalManager();
    setValue(input.getInputState(player), index, 1.0f);
    setValue(input.getInputState(PlayerNumber::Both), index, 1.0f);
    frames(1);
    frames(12); // the menus' repeat delay
  }
  static void clearPresses() {
    VantelInputManager& input = VantelInputManager::GlobalManager();
    for (PlayerInputState& block : input.blocks)
      block = PlayerInputState();
  }
  static void setValue(PlayerInputState& block, int index, float value) {
    reinterpret_cast<float*>(&block)[index] = value;
  }
  void setGold(int gold, PlayerNumber::Enum p = PlayerNumber::Player1) {
    PlayerGlobalState s = pm().getPlayerGlobalState(p);
    s.gold = gold;
    pm().setPlayerGlobalState(p, s);
  }
  int gold(PlayerNumber::Enum p = PlayerNumber::Player1) { return pm().getPlayerGlobalState(p).gold; }
  // Walks into the shop and waits until the walk and the first flip end.
  void enterShop() {
    sm().setStates({VantelStates::ShopKeeperLevel, VantelStates::ChillOutArea});
    frames(2);
    sm().setStates({VantelStates::Shop, VantelStates::Transitioning});
    frames(int(60 * 1.5f) + 70);
  }

  // What the shop's back button does: leave the category layer and walk
  // back to the chill-out area.
  void leaveShop() {
    sm().unSetLayer(VantelStateLayer::ShopCategoryLayer);
    sm().setStates({VantelStates::ChillOutArea, VantelStates::Transitioning});
    frames(int(60 * 1.5f) + 10);
  }

  static inline VManualClock* sClock = nullptr;

  MessageCapture capture;
  HubProfiles profiles;
  std::unique_ptr<ShopKeeperLevelMenu> hub;
  std::unique_ptr<TorvalenWorldMapScreen> map;
};
