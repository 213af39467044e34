// A headless run of the real plug-in through the engine layer: loaded by name
// through the plug-in loader, engine initialised, frames run with a fixed
// 1/60 s clock, engine and plug-in shut down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "combat/VantelBulletPool.h"
#include "combat/VantelHazardManager.h"
#include "engine/Vision.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/core/VTypeManager.h"
#include "engine/file/VisFile_cl.h"
#include "engine/input/VInputBackendVirtual.h"
#include "engine/input/VInputService.h"
#include "engine/input/VMousePC.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/render/VisShaderManager_cl.h"
#include "engine/time/VClock.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/DebugManager.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelApp.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelHelper.h"
#include "framework/VantelLevelManager.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "framework/VantelUserSettingsManager.h"
#include "multiplayer/VantelNetworkManager.h"
#include "players/VantelCollectableManager.h"
#include "players/VantelInventoryManager.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"
#include "presentation/VantelWallmarkManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/audio/VantelStateMusic.h"
#include "presentation/camera/VantelCameraManager.h"
#include "presentation/camera/VantelRumbleManager.h"
#include "presentation/gui/GUIManager.h"
#include "presentation/gui/VantelFontManager.h"
#include "presentation/gui/VantelInGameGUI.h"
#include "presentation/gui/VantelScreenManager.h"
#include "scripting/VantelLUACallbackHelper.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelInputManager.h"

namespace {
// Records the game-wide events by name, in firing order.
struct GameEventRecorder : EventRecorder {
  GameEventRecorder()
      : EventRecorder(frameStepsAnd({{&Vantel::VantelOnInitDatabase, "InitDB"},
                                     {&Vantel::VantelOnInitEngine, "InitEngine"},
                                     {&Vantel::VantelOnDeInitDatabase, "DeInitDB"}})) {}
};

std::vector<std::string> createdManagers(const std::vector<std::string>& messages) {
  const std::string prefix = "TorvalenEnginePlugin: created ";
  std::vector<std::string> out;
  for (const std::string& m : messages) {
    if (m.rfind(prefix, 0) == 0)
      out.push_back(m.substr(prefix.size()));
  }
  return out;
}
} // namespace

// A data directory with the game database "bin/torvalen" built from the
// fixtures: languages and texts, levels, loading screens, cut-scenes and the
// inventory.
class GameData {
public:
  GameData() {
    const std::string sql = readTextFile(fixturePath("localization.sql")) +
                            readTextFile(std::string(TORVALEN_PLAYERS_FIXTURES) + "/levels_schema.sql") +
                            readTextFile(std::string(TORVALEN_PLAYERS_FIXTURES) + "/levels_chain.sql") +
                            readTextFile(std::string(TORVALEN_PLAYERS_FIXTURES) + "/inventory.sql");
    std::string error;
    EXPECT_TRUE(buildDatabase(m_dir.file("bin/torvalen"), sql, &error)) << error;
    Vision::File.AddDataDirectory(m_dir.path().c_str());
    // The build's textures and fonts, which the GUI loads, and the shader library.
    Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR);
  }
  ~GameData() {
    Vision::File.RemoveDataDirectory(m_dir.path().c_str());
    Vision::File.RemoveDataDirectory(TORVALEN_BUILD_DATA_DIR);
  }

private:
  TempFolder m_dir;
};

TEST(PluginRun, LoadInitRunFramesAndShutDown) {
  MessageCapture capture;
  VManualClock clock;
  clock.install();
  GameData data;

  // The main program's order: the game, the physics binding, the engine's
  // standard plug-in, the replication plug-in.
  for (const char* name : {"TorvalenEnginePlugin", "vHavok", "VisionEnginePlugin", "ReplicaBridgePlugin"})
    ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin(name))
        << name << ": " << VisPluginManager_cl::getLastError();
  EXPECT_EQ(GetEnginePlugin(), GetEnginePlugin_TorvalenEnginePlugin());
  EXPECT_STREQ(GetEnginePlugin()->getPluginName(), "TorvalenEnginePlugin");
  EXPECT_EQ(GetEnginePlugin()->getInterfaceVersion(), 1);
  EXPECT_EQ(createdManagers(capture.messages), (std::vector<std::string>{"VantelStateMachine",
                                                                         "VantelSectorMapper",
                                                                         "DebugManager",
                                                                         "VantelCameraManager",
                                                                         "GUIManager",
                                                                         "VantelInventoryManager",
                                                                         "VantelLevelInfoManager",
                                                                         "VantelPlayerManager",
                                                                         "HavokManager",
                                                                         "VantelLUACallbackHelper",
                                                                         "VantelSoundManager",
                                                                         "VantelInGameGUI",
                                                                         "VantelStateMusic",
                                                                         "VantelStringLocalizationManager",
                                                                         "VantelRumbleManager",
                                                                         "VantelScreenManager",
                                                                         "VantelNetworkManager",
                                                                         "VantelUserSettingsManager",
                                                                         "VantelWallmarkManager",
                                                                         "VantelCollectableManager",
                                                                         "VantelBulletPool",
                                                                         "VantelHazardManager",
                                                                         "VantelApp"}));
  EXPECT_TRUE(Vision::GetTypeManager()->isModuleRegistered(&gTorvalenModule));
  // The state machine is the first listener of the main game tick.
  EXPECT_TRUE(Vantel::VantelCallback3.IsRegistered(VantelStateMachine::sGlobalManager));

  VSmartPtr<VisionApp_cl> app = Vision::GetApplication();
  ASSERT_NE(dynamic_cast<VantelApp*>(app.GetPtr()), nullptr);

  // Headless: null video with the recording renderer, virtual input.
  Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
  VInputService::selectBackend(VInputService::Backend::Virtual);
  GameEventRecorder recorder;
  ASSERT_TRUE(app->InitEngine(VisAppConfig_cl()));
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"InitDB", "InitEngine"}));
  EXPECT_NE(app->GetPhysicsModule(), nullptr); // the synchronous physics path runs
  EXPECT_NE(VantelFontManager::sGlobalManager, nullptr);
  EXPECT_NE(VantelInputManager::sGlobalManager, nullptr);
  // The input maps are set up with the manager: the pad's icon sheet shows.
  EXPECT_NE(VantelInputManager::sLastUsedInputTexture, nullptr);
  EXPECT_EQ(Vision::GetUITimer(), static_cast<IVTimer*>(Vantel::MenuTimer));
  // The shader library is loaded last; models find its effects.
  EXPECT_NE(Vision::Shaders.FindEffect("asset_diff_deferred"), nullptr);
  // The database is open and the managers read their tables from it.
  EXPECT_TRUE(static_cast<VantelApp*>(app.GetPtr())->getDatabase().isOpen());
  EXPECT_EQ(VantelStringLocalizationManager::GlobalManager().getCurrentLanguage(), VantelLanguages::German);
  EXPECT_STREQ(VantelStringLocalizationManager::GlobalManager()
                   .getLocalizedString(VantelLocalizedStrings::Common_Back)
                   .getLine(0),
               "Zurück");
  EXPECT_EQ(VantelLevelInfoManager::GlobalManager().getLastLevelID(), 3);

  recorder.log.clear();
  int fixedSteps = 0;
  for (int frame = 0; frame < 600; ++frame) {
    clock.advance(1.0 / 60.0);
    std::size_t first = recorder.log.size();
    // Entities stopped during a frame are forgotten before the next one.
    auto* stopped = reinterpret_cast<VisBaseEntity_cl*>(0x1000 + frame);
    VantelLevelInfoManager::GlobalManager().addStoppedEntity(stopped);
    ASSERT_TRUE(app->Run());
    ASSERT_FALSE(VantelLevelInfoManager::GlobalManager().isStoppedEntity(stopped)) << frame;
    std::vector<std::string> frameLog(recorder.log.begin() + static_cast<long>(first), recorder.log.end());
    ASSERT_GE(frameLog.size(), 5u) << frame;
    ASSERT_EQ(std::vector<std::string>(frameLog.begin(), frameLog.begin() + 5),
              (std::vector<std::string>{"1", "2", "3", "4", "5"}))
        << frame;
    for (std::size_t i = 5; i < frameLog.size(); ++i)
      ASSERT_EQ(frameLog[i], "F") << frame;
    fixedSteps += static_cast<int>(frameLog.size() - 5);
  }
  EXPECT_EQ(Vision::Renderer.getPresentedFrameCount(), 600);
  // 600 frames of 1/60 s, the first one with no time yet: the fixed step
  // catches up to within one step.
  EXPECT_GE(fixedSteps, 597);
  EXPECT_LE(fixedSteps, 599);
  EXPECT_FLOAT_EQ(Vision::GetTimer()->GetTimeDifference(), 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(Vantel::LastFrameTime, 1.0f / 60.0f);

  // An uneven clock: the frame time the next frame reads is snapped to
  // exactly 1/60 s while the frames jitter around it, then to 1/30 s once
  // they have settled around that; a frame far from both keeps its time.
  for (double jitter : {0.0172, 0.0161, 0.0171, 0.0162, 0.0170}) {
    clock.advance(jitter);
    ASSERT_TRUE(app->Run());
    EXPECT_EQ(Vision::GetTimer()->GetTimeDifference(), 1.0f / 60.0f) << jitter;
  }
  const double settling[] = {0.030, 0.036, 0.031, 0.035, 0.032};
  for (double t : settling) {
    clock.advance(t);
    ASSERT_TRUE(app->Run());
  }
  EXPECT_EQ(Vision::GetTimer()->GetTimeDifference(), 1.0f / 30.0f);
  clock.advance(0.05);
  ASSERT_TRUE(app->Run());
  EXPECT_NEAR(Vision::GetTimer()->GetTimeDifference(), 0.05f, 1e-5f);

  // Input comes first in a frame: the game's own callbacks see a mouse
  // button that went down since the last frame as a fresh press, once,
  // while it is held.
  struct ClickWatch : IVisCallbackHandler_cl {
    std::vector<int> fresh;
    int frame = 0;
    void OnHandleCallback(IVisCallbackDataObject_cl*) override {
      if (Vision::Mouse.IsLeftButtonPressed() && !VantelHelper::LeftMouseDownLastFrame)
        fresh.push_back(frame);
    }
  } watch;
  Vantel::VantelCallback2.RegisterCallback(&watch);
  for (watch.frame = 0; watch.frame < 6; ++watch.frame) {
    VInputService::virtualInput().setMouseButton(31, watch.frame >= 2 && watch.frame < 5);
    clock.advance(1.0 / 60.0);
    ASSERT_TRUE(app->Run());
  }
  Vantel::VantelCallback2.DeregisterCallback(&watch);
  EXPECT_EQ(watch.fresh, std::vector<int>{2});

  recorder.log.clear();
  capture.messages.clear();
  Vision::Shutdown();
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"DeInitDB"}));
  // The engine de-init hook deletes five managers (and takes the physics
  // down between them), then the plug-in's de-init deletes the rest, each in
  // its fixed order.
  std::vector<std::string> deInit;
  for (const std::string& m : capture.messages) {
    for (const std::string prefix : {"VantelApp: deleted ", "TorvalenEnginePlugin: deleted "})
      if (m.rfind(prefix, 0) == 0)
        deInit.push_back(m.substr(prefix.size()));
    if (m == "HavokManager::deInit")
      deInit.push_back(m);
  }
  EXPECT_EQ(deInit, (std::vector<std::string>{"VantelScreenManager",
                                              "VantelInputManager",
                                              "HavokManager::deInit",
                                              "VantelInGameGUI",
                                              "VantelNetworkManager",
                                              "VantelFontManager",
                                              "DebugManager",
                                              "VantelUserSettingsManager",
                                              "VantelCameraManager",
                                              "VantelPlayerManager",
                                              "VantelInventoryManager",
                                              "VantelSectorMapper",
                                              "HavokManager",
                                              "VantelLUACallbackHelper",
                                              "GUIManager",
                                              "VantelStateMusic",
                                              "VantelLevelInfoManager",
                                              "VantelStringLocalizationManager",
                                              "VantelRumbleManager",
                                              "VantelSoundManager",
                                              "VantelWallmarkManager",
                                              "VantelCollectableManager",
                                              "VantelBulletPool",
                                              "VantelHazardManager",
                                              "VantelStateMachine"}));
  EXPECT_FALSE(static_cast<VantelApp*>(app.GetPtr())->getDatabase().isOpen());
  EXPECT_TRUE(MessageCapture::contains(capture.messages, "HavokManager::deInit"));

  EXPECT_EQ(VantelStateMachine::sGlobalManager, nullptr);
  EXPECT_EQ(VantelSectorMapper::sGlobalManager, nullptr);
  EXPECT_EQ(DebugManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelCameraManager::sGlobalManager, nullptr);
  EXPECT_EQ(GUIManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelInventoryManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelLevelInfoManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelPlayerManager::sGlobalManager, nullptr);
  EXPECT_EQ(HavokManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelLUACallbackHelper::sGlobalManager, nullptr);
  EXPECT_EQ(VantelSoundManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelInGameGUI::sGlobalManager, nullptr);
  EXPECT_EQ(VantelStateMusic::sGlobalManager, nullptr);
  EXPECT_EQ(VantelStringLocalizationManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelRumbleManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelScreenManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelNetworkManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelUserSettingsManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelWallmarkManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelCollectableManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelBulletPool, nullptr);
  EXPECT_EQ(VantelHazardManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelFontManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelInputManager::sGlobalManager, nullptr);
  EXPECT_EQ(Vision::GetApplication(), nullptr);
  EXPECT_FALSE(Vision::GetTypeManager()->isModuleRegistered(&gTorvalenModule));
  // Only this test still holds the application.
  EXPECT_EQ(app->GetRefCount(), 1);
  for (const std::string& f : capture.fatals)
    ADD_FAILURE() << "fatal: " << f;
  // The fixture's one broken language row.
  EXPECT_EQ(capture.warnings,
            (std::vector<std::string>{"VantelStringLocalizationManager: language id 42 in the "
                                      "database is outside 0 to 8 and is ignored"}));
  VManualClock::uninstall();
}

// The plug-in loaded again in one process (as after a shut-down engine) knows
// no levels until its engine reads the database again: a level start before
// then is a warning, not a look into the last run's tables.
TEST(PluginRun, ALaterRunOfThePlugInKnowsNoLevelsOfTheLastOne) {
  MessageCapture capture;
  VManualClock clock;
  clock.install();
  GameData data;
  for (const char* name : {"TorvalenEnginePlugin", "vHavok", "VisionEnginePlugin", "ReplicaBridgePlugin"})
    ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin(name)) << name;
  Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
  VInputService::selectBackend(VInputService::Backend::Virtual);
  ASSERT_TRUE(Vision::GetApplication()->InitEngine(VisAppConfig_cl()));
  // The fixture's levels 1 to 4 and cut-scenes up to 4.
  EXPECT_EQ(VantelLevelInfoManager::NUMBER_OF_LEVELS, 5);
  EXPECT_EQ(VantelLevelInfoManager::NUMBER_OF_CUTSCENES, 5);
  Vision::Shutdown();
  EXPECT_EQ(VantelLevelInfoManager::NUMBER_OF_LEVELS, 0);
  EXPECT_EQ(VantelLevelInfoManager::NUMBER_OF_CUTSCENES, 0);

  // The game plug-in again, its engine not started: a level's start.
  ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("TorvalenEnginePlugin"));
  VantelPlayerManager::GlobalManager().setCurrentLevelID(2);
  {
    VantelLevelManager levels("");
    capture.warnings.clear();
    VantelStateMachine::GlobalManager().resetStates(
        {VantelStates::InGame, VantelStates::SinglePlayer, VantelStates::Loading, VantelStates::Storymode});
    Vantel::fireWithoutData(Vantel::VantelCallback3);
    EXPECT_EQ(capture.warnings,
              (std::vector<std::string>{"VantelLevelManager: the current level 2 is no level of the game"}));
  }
  VisPluginManager_cl::UnloadAllEnginePlugins();
  for (const std::string& f : capture.fatals)
    ADD_FAILURE() << "fatal: " << f;
  VManualClock::uninstall();
}

TEST(PluginRun, MissingDatabaseIsFatal) {
  MessageCapture capture;
  ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("TorvalenEnginePlugin"))
      << VisPluginManager_cl::getLastError();
  ASSERT_TRUE(Vision::GetApplication()->InitEngine(VisAppConfig_cl()));
  ASSERT_FALSE(capture.fatals.empty());
  EXPECT_EQ(capture.fatals[0], "Konnte die Datenbank nicht öffnen! Datei: bin/torvalen");
  Vision::Shutdown();
  EXPECT_EQ(VantelStateMachine::sGlobalManager, nullptr);
}

TEST(PluginRun, DeInitSkipsManagersThatAreGone) {
  MessageCapture capture;
  IVisPlugin_cl* plugin = GetEnginePlugin();
  EXPECT_EQ(plugin, GetEnginePlugin()); // the same object every time
  plugin->initPlugin();
  ASSERT_NE(HavokManager::sGlobalManager, nullptr);
  delete HavokManager::sGlobalManager;
  HavokManager::sGlobalManager = nullptr;
  delete VantelCollectableManager::sGlobalManager;
  VantelCollectableManager::sGlobalManager = nullptr;
  plugin->deInitPlugin();
  EXPECT_EQ(VantelStateMachine::sGlobalManager, nullptr);
  EXPECT_EQ(VantelPlayerManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelHazardManager::sGlobalManager, nullptr);
  EXPECT_EQ(VantelBulletPool, nullptr);
  EXPECT_EQ(Vision::GetApplication(), nullptr);
  // Managers deleted by the engine de-init hook are not the plug-in's to delete.
  EXPECT_NE(VantelScreenManager::sGlobalManager, nullptr);
  EXPECT_NE(VantelNetworkManager::sGlobalManager, nullptr);
  delete VantelScreenManager::sGlobalManager;
  VantelScreenManager::sGlobalManager = nullptr;
  delete VantelNetworkManager::sGlobalManager;
  VantelNetworkManager::sGlobalManager = nullptr;
  delete VantelInGameGUI::sGlobalManager;
  VantelInGameGUI::sGlobalManager = nullptr;
}
