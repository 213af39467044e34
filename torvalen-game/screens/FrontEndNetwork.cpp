/*
 * Thin wrappers that forward the front end's network requests to the global network manager, each
 * checking first that it exists. The machine's role is read from the replication manager's net
 * type.
 */
#include "screens/FrontEndNetwork.h"

#include <string>

#include "multiplayer/VantelNetworkManager.h"
#include "players/PlayerNumber.h"
#include "replication-plugin/VRakNetManager.h"

namespace FrontEndNetwork {

namespace {
VantelNetworkManager* network() {
  return VantelNetworkManager::sGlobalManager;
}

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

bool hasOtherPlayerLoaded() {
  return network() && network()->levelReady;
}

const char* otherPlayerName() {
  // The name lives in one static buffer. The returned pointer stays valid until the next call,
  // which clears the buffer, so with no manager or no role the name is empty.
  static std::string name;
  name.clear();
  if (network()) {
    if (isServer())
      name = network()->getClientName().AsChar();
    else if (isClient())
      name = network()->getServerName().AsChar();
  }
  return name.c_str();
}

void sendBackToShop() {
  if (network())
    network()->sendBackToShopMessage();
}

void sendRestartLevel() {
  if (network())
    network()->sendRestartLevelMessage();
}

void sendPause(bool paused) {
  if (network())
    network()->sendPauseMessage(paused);
}

void sendQuitIntro() {
  if (network())
    network()->sendQuitIntro();
}

// Only the server sends, and in this order: level states, both players' global states, then the
// level-complete command.
void sendLevelComplete() {
  if (!network() || !isServer())
    return;
  network()->sendPlayerLevelState();
  network()->sendPlayerGlobalstate(PlayerNumber::Both);
  network()->sendLevelComplete();
}

void sendLevelCompleteContinue() {
  if (network() && isServer())
    network()->sendLevelCompleteScreenContinueMessage();
}

void endSession() {
  if (network())
    network()->shutDownSession(true, true);
}

void endSessionAndPeer() {
  if (!network())
    return;
  network()->deInit(true, true);
  network()->shutdownRakPeer();
}

void endSessionForExit() {
  // Runs only while this machine is a server or client, or while its goodbye is still being sent.
  if (!network() || !(isServer() || isClient() || network()->isSendingGoodbye()))
    return;
  network()->deInit(true, true);
  network()->shutdownRakPeerForExit();
}

} // namespace FrontEndNetwork
