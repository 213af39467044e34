/*
 * Creates and deletes the game's global managers when the engine loads and unloads the plug-in,
 * and exposes the module and the plug-in object. Init builds each manager into its static pointer
 * in a set order, then installs the application, registers the module, fills it with the console
 * commands and hands it to the action manager. De-init deletes the managers in its own order,
 * clears the application and unregisters the module. Managers that have a createGlobalManager
 * function are built through it and logged by hand, but de-init deletes all of them the same way
 * through their pointers.
 */
#include "framework/TorvalenEnginePlugin.h"

#include "combat/VantelBulletPool.h"
#include "combat/VantelHazardManager.h"
#include "engine/Vision.h"
#include "engine/actions/VActionManager.h"
#include "engine/core/VSmartPtr.h"
#include "framework/DebugConsoleActions.h"
#include "framework/DebugManager.h"
#include "framework/VantelApp.h"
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
#include "presentation/gui/VantelInGameGUI.h"
#include "presentation/gui/VantelScreenManager.h"
#include "scripting/VantelLUACallbackHelper.h"
#include "vehicles/HavokManager.h"

namespace {
// The single plug-in object that both entry points return and the module refers to.
TorvalenEnginePlugin g_plugin;
// The plug-in object's reference to the application.
VSmartPtr<VantelApp> g_app;

void logCreated(const char* name) {
  Vision::Error.SystemMessage("TorvalenEnginePlugin: created %s", name);
}

// Stores a new manager in its global pointer at once: constructors register
// callbacks, so this order is also the order in which the managers join the
// game-wide events.
template <class T> void create(T*& global, const char* name) {
  global = new T();
  logCreated(name);
}

// Deletes a manager that exists and clears its pointer; the message lets a
// test follow the order of the de-init.
template <class T> void destroy(T*& global, const char* name) {
  // A manager that was never created, or is already gone, is skipped without a message.
  if (!global)
    return;
  delete global;
  global = nullptr;
  Vision::Error.SystemMessage("TorvalenEnginePlugin: deleted %s", name);
}
} // namespace

VModule gTorvalenModule(0x10100, "Torvalen Engine Plugin", "Torvalen developers", "Das Herz von Torvalen",
                        &g_plugin);

// Both exported names hand back the same static object.
IVisPlugin_cl* GetEnginePlugin() {
  return &g_plugin;
}
IVisPlugin_cl* GetEnginePlugin_TorvalenEnginePlugin() {
  return &g_plugin;
}

void TorvalenEnginePlugin::initPlugin() {
  create(VantelStateMachine::sGlobalManager, "VantelStateMachine");
  create(VantelSectorMapper::sGlobalManager, "VantelSectorMapper");
  create(DebugManager::sGlobalManager, "DebugManager");
  create(VantelCameraManager::sGlobalManager, "VantelCameraManager");
  create(GUIManager::sGlobalManager, "GUIManager");
  VantelInventoryManager::createGlobalManager();
  logCreated("VantelInventoryManager");
  create(VantelLevelInfoManager::sGlobalManager, "VantelLevelInfoManager");
  create(VantelPlayerManager::sGlobalManager, "VantelPlayerManager");
  create(HavokManager::sGlobalManager, "HavokManager");
  VantelLUACallbackHelper::createGlobalManager();
  logCreated("VantelLUACallbackHelper");
  create(VantelSoundManager::sGlobalManager, "VantelSoundManager");
  create(VantelInGameGUI::sGlobalManager, "VantelInGameGUI");
  create(VantelStateMusic::sGlobalManager, "VantelStateMusic");
  create(VantelStringLocalizationManager::sGlobalManager, "VantelStringLocalizationManager");
  VantelRumbleManager::createGlobalManager();
  logCreated("VantelRumbleManager");
  create(VantelScreenManager::sGlobalManager, "VantelScreenManager");
  create(VantelNetworkManager::sGlobalManager, "VantelNetworkManager");
  create(VantelUserSettingsManager::sGlobalManager, "VantelUserSettingsManager");
  create(VantelWallmarkManager::sGlobalManager, "VantelWallmarkManager");
  create(VantelCollectableManager::sGlobalManager, "VantelCollectableManager");
  create(VantelBulletPool, "VantelBulletPool");
  VantelHazardManager::createGlobalManager();
  logCreated("VantelHazardManager");

  // The application is created only after every manager exists, and the smart pointer keeps it
  // alive while the engine uses it.
  g_app = new VantelApp();
  logCreated("VantelApp");
  Vision::SetApplication(g_app);
  Vision::RegisterModule(&gTorvalenModule);
  // The module needs its commands before the action manager receives it, so the action manager
  // sees the full set.
  registerDebugConsoleActions();
  Vision::GetActionManager()->RegisterModule(&gTorvalenModule);
}

void TorvalenEnginePlugin::deInitPlugin() {
  // This order differs from init. For example, the debug manager goes first here although it was
  // created third.
  destroy(DebugManager::sGlobalManager, "DebugManager");
  destroy(VantelUserSettingsManager::sGlobalManager, "VantelUserSettingsManager");
  destroy(VantelCameraManager::sGlobalManager, "VantelCameraManager");
  destroy(VantelPlayerManager::sGlobalManager, "VantelPlayerManager");
  destroy(VantelInventoryManager::sGlobalManager, "VantelInventoryManager");
  destroy(VantelSectorMapper::sGlobalManager, "VantelSectorMapper");
  destroy(HavokManager::sGlobalManager, "HavokManager");
  destroy(VantelLUACallbackHelper::sGlobalManager, "VantelLUACallbackHelper");
  destroy(GUIManager::sGlobalManager, "GUIManager");
  destroy(VantelStateMusic::sGlobalManager, "VantelStateMusic");
  destroy(VantelLevelInfoManager::sGlobalManager, "VantelLevelInfoManager");
  destroy(VantelStringLocalizationManager::sGlobalManager, "VantelStringLocalizationManager");
  destroy(VantelRumbleManager::sGlobalManager, "VantelRumbleManager");
  destroy(VantelSoundManager::sGlobalManager, "VantelSoundManager");
  destroy(VantelWallmarkManager::sGlobalManager, "VantelWallmarkManager");
  destroy(VantelCollectableManager::sGlobalManager, "VantelCollectableManager");
  // The pool's element array is freed and its size fields are cleared before the pool object
  // itself is deleted.
  if (VantelBulletPool) {
    delete[] VantelBulletPool->elements;
    VantelBulletPool->elements = nullptr;
    VantelBulletPool->count = 0;
    VantelBulletPool->capacity = 0;
    destroy(VantelBulletPool, "VantelBulletPool");
  }
  destroy(VantelHazardManager::sGlobalManager, "VantelHazardManager");
  destroy(VantelStateMachine::sGlobalManager, "VantelStateMachine");
  // Drops the plug-in's reference before the engine's application is cleared.
  g_app = nullptr;
  Vision::SetApplication(nullptr);
  Vision::UnregisterModule(&gTorvalenModule);
}
