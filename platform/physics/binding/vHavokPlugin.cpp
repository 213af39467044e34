/*
 * Makes the physics binding a built-in engine plug-in. A static registration object, built when
 * the library loads, hands the engine a getter for the single plugin object. initPlugin creates
 * the physics module and adds it as an engine service. deInitPlugin removes the service, shuts the
 * world down and deletes the module, in that order.
 */
#include "physics/binding/vHavokPlugin.h"

#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "physics/binding/vHavokPhysicsModule.h"

VModule g_vHavokModule(0x10100, "vHavok", "Torvalen developers", "Physics binding",
                       &vHavokPlugin::instance());

namespace {

vHavokPhysicsModule* g_module = nullptr;

IVisPlugin_cl* getPlugin() {
  return &vHavokPlugin::instance();
}

struct BuiltInRegistration {
  BuiltInRegistration() { VisPluginManager_cl::registerBuiltInPlugin("vHavok", &getPlugin); }
} g_registration;

} // namespace

vHavokPlugin& vHavokPlugin::instance() {
  static vHavokPlugin plugin;
  return plugin;
}

void vHavokPlugin::initPlugin() {
  // While a module exists, another init does nothing, so the plug-in never holds two modules or
  // services at once.
  if (g_module)
    return;
  Vision::RegisterModule(&g_vHavokModule);
  g_module = new vHavokPhysicsModule();
  Vision::addService(g_module);
  // Loaded into a running engine: the world comes up now.
  if (Vision::IsInitialized())
    g_module->initService(VisAppConfig_cl());
}

void vHavokPlugin::deInitPlugin() {
  if (!g_module)
    return;
  Vision::removeService(g_module);
  g_module->deInitService();
  delete g_module;
  g_module = nullptr;
  Vision::UnregisterModule(&g_vHavokModule);
}

extern "C" IVisPlugin_cl* GetEnginePlugin_vHavok() {
  return &vHavokPlugin::instance();
}
