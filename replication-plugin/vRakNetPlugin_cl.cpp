/*
 * Holds the single plug-in object and its module record. initPlugin registers the module before
 * the global VRakNetManager's one-time init, and deInitPlugin undoes both in the reverse order.
 * Both exported getters hand out the same object.
 */
#include "replication-plugin/vRakNetPlugin_cl.h"

#include "engine/Vision.h"
#include "replication-plugin/VRakNetManager.h"

namespace {
vRakNetPlugin_cl g_plugin;
}

VModule g_vRakNetModule(0x0100, "RakNet", "", "RakNet engine binding", &g_plugin);

void vRakNetPlugin_cl::initPlugin() {
  Vision::RegisterModule(&g_vRakNetModule);
  VRakNetManager::GlobalManager().OneTimeInit();
}

void vRakNetPlugin_cl::deInitPlugin() {
  VRakNetManager::GlobalManager().OneTimeDeInit();
  Vision::UnregisterModule(&g_vRakNetModule);
}

extern "C" IVisPlugin_cl* GetEnginePlugin() {
  return &g_plugin;
}
extern "C" IVisPlugin_cl* GetEnginePlugin_ReplicaBridgePlugin() {
  return &g_plugin;
}
