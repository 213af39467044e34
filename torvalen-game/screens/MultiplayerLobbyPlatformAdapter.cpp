/*
 * Creates the private-match adapter lazily as a single instance and lets it be deleted again
 * through destroy(), which clears the pointer. The instance registers on the console-room event
 * when it is built and deregisters when it is destroyed. startPrivateMatch first switches the
 * network mode, only once, and then sets the session-running and lobby-as-server states.
 */
#include "screens/MultiplayerLobbyPlatformAdapter.h"

#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "multiplayer/VantelNetworkManager.h"

MultiplayerLobbyPlatformAdapter* MultiplayerLobbyPlatformAdapter::sGlobalManager = nullptr;

MultiplayerLobbyPlatformAdapter& MultiplayerLobbyPlatformAdapter::GlobalManager() {
  if (!sGlobalManager)
    sGlobalManager = new MultiplayerLobbyPlatformAdapter();
  return *sGlobalManager;
}

void MultiplayerLobbyPlatformAdapter::destroy() {
  delete sGlobalManager;
  sGlobalManager = nullptr;
}

MultiplayerLobbyPlatformAdapter::MultiplayerLobbyPlatformAdapter() {
  Vantel::VantelOnConsoleRoomFound.RegisterCallback(this);
  requested = false;
}

MultiplayerLobbyPlatformAdapter::~MultiplayerLobbyPlatformAdapter() {
  Vantel::VantelOnConsoleRoomFound.DeregisterCallback(this);
  if (sGlobalManager == this)
    sGlobalManager = nullptr;
}

void MultiplayerLobbyPlatformAdapter::requestInternetMode() {
  if (requested)
    return;
  if (VantelNetworkManager::sGlobalManager)
    VantelNetworkManager::sGlobalManager->setCurrentNetworkMode(NetworkMode::Internet);
  // This is set even when no network manager exists, so a later call never retries the switch.
  requested = true;
}

void MultiplayerLobbyPlatformAdapter::startPrivateMatch() {
  requestInternetMode();
  VantelStateMachine::GlobalManager().setStates(
      {VantelStates::SessionRunningScreen, VantelStates::NetworkLobbyRunningAsServer});
}
