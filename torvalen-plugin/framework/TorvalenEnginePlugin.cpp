#include "framework/TorvalenEnginePlugin.h"

#include "engine/Vision.h"
#include "engine/actions/VActionManager.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"

namespace {
TorvalenEnginePlugin g_plugin;

// Stores a new manager in its global pointer at once (constructors register
// callbacks, so this order is also the order in which the managers join the
// game-wide events) and logs it.
template <class T> void create(T*& global, const char* name) {
  global = new T();
  Vision::Error.SystemMessage("TorvalenEnginePlugin: created %s", name);
}

template <class T> void destroy(T*& global) {
  delete global;
  global = nullptr;
}
} // namespace

VModule gTorvalenModule(0x10100, "Torvalen Engine Plugin", "Torvalen developers", "Das Herz von Torvalen",
                        &g_plugin);

IVisPlugin_cl* GetEnginePlugin() {
  return &g_plugin;
}
IVisPlugin_cl* GetEnginePlugin_TorvalenEnginePlugin() {
  return &g_plugin;
}

void TorvalenEnginePlugin::initPlugin() {
  create(VantelStateMachine::sGlobalManager, "VantelStateMachine");
  create(VantelStringLocalizationManager::sGlobalManager, "VantelStringLocalizationManager");
  Vision::RegisterModule(&gTorvalenModule);
  Vision::GetActionManager()->RegisterModule(&gTorvalenModule);
}

void TorvalenEnginePlugin::deInitPlugin() {
  destroy(VantelStringLocalizationManager::sGlobalManager);
  destroy(VantelStateMachine::sGlobalManager);
  Vision::UnregisterModule(&gTorvalenModule);
}
