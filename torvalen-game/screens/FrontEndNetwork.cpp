#include "screens/FrontEndNetwork.h"

#include "multiplayer/ClientCommand.h"
#include "multiplayer/ServerCommand.h"
#include "multiplayer/VantelNetworkManager.h"
#include "net/PacketPriority.h"
#include "net/RakPeerInterface.h"

#include "replication-plugin/VRakNetManager.h"

namespace FrontEndNetwork {

namespace {
// Time the peer waits for the other machine to acknowledge the shutdown.
constexpr unsigned int kShutdownWaitMS = 300;

int netType() {
  return VRakNetManager::GlobalManager().GetNetType();
}
} // namespace

bool isServer() {
  return netType() == VNT_Server;
}

bool isClient() {
  return netType() == VNT_Client;
}

void sendServerCommand(int command) {
  if (!isServer() || !VantelNetworkManager::sGlobalManager)
    return;
  VantelNetworkManager::GlobalManager().getServerListener().sendCommand(command, HIGH_PRIORITY);
}

void sendClientCommand(int command) {
  if (!isClient() || !VantelNetworkManager::sGlobalManager)
    return;
  VantelNetworkManager::GlobalManager().getClientListener().sendCommand(command);
}

bool hasOtherPlayerLoaded() {
  return VantelNetworkManager::sGlobalManager &&
         VantelNetworkManager::GlobalManager().getServerListener().clientLevelLoaded;
}

void sendPause(bool paused) {
  if (isServer())
    sendServerCommand(paused ? ServerCommand::Pause : ServerCommand::UnPause);
  else if (isClient())
    sendClientCommand(paused ? ClientCommand::Pause : ClientCommand::UnPause);
}

const char* otherPlayerName() {
  // The session keeps no player names yet.
  return "";
}

void endSession() {
  VRakNetManager& manager = VRakNetManager::GlobalManager();
  if (manager.m_pRakPeer && manager.m_pRakPeer->IsActive())
    manager.m_pRakPeer->Shutdown(kShutdownWaitMS, manager.m_iShutdownOrderingChannel);
  manager.SetNetType(VNT_None);
  manager.m_iServerGUID = 0;
  if (VantelNetworkManager::sGlobalManager)
    VantelNetworkManager::GlobalManager().getServerListener().clientGUID = 0;
}

} // namespace FrontEndNetwork
