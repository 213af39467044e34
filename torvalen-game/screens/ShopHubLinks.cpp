#include "screens/ShopHubLinks.h"

#include "multiplayer/VantelNetworkManager.h"

#if defined(TORVALEN_HAVE_REPLICATION_PLUGIN)
#include "replication-plugin/VRakNetManager.h"
#endif

namespace {
HubNetwork gDefaultNetwork;
HubNetwork* gNetwork = nullptr;
HubProfiles gDefaultProfiles;
HubProfiles* gProfiles = nullptr;
} // namespace

int HubNetwork::netType() const {
#if defined(TORVALEN_HAVE_REPLICATION_PLUGIN)
  return int(VRakNetManager::GlobalManager().GetNetType());
#else
  return 0;
#endif
}

namespace {
VantelNetworkManager* network() {
  return VantelNetworkManager::sGlobalManager;
}
} // namespace

void HubNetwork::sendReadyToStartLevelMessage(bool ready) {
  if (network())
    network()->sendReadyToStartLevelMessage(ready);
}
void HubNetwork::sendStartNextLevel() {
  if (network())
    network()->sendStartNextLevel();
}
void HubNetwork::sendStartCutsceneBeforeLevel() {
  if (network())
    network()->sendStartCutsceneBeforeLevel();
}
void HubNetwork::sendGoToShop() {
  if (network())
    network()->sendGoToShop();
}
void HubNetwork::sendLevelNumber() {
  if (network() && netType() == 1)
    network()->getServerListener().sendLevelNumber();
}
void HubNetwork::sendPlayerGlobalstate(PlayerNumber::Enum player) {
  if (network())
    network()->sendPlayerGlobalstate(player);
}
VString HubNetwork::getServerName() const {
  return network() ? network()->getServerName() : VString("");
}
VString HubNetwork::getClientName() const {
  return network() ? network()->getClientName() : VString("");
}

HubNetwork& HubNetwork::get() {
  return gNetwork ? *gNetwork : gDefaultNetwork;
}

void HubNetwork::install(HubNetwork* network) {
  gNetwork = network;
}

WorldMapScore HubProfiles::findScore(bool global, int levelId) const {
  for (const WorldMapScore& s : global ? globalScores : currentScores)
    if (s.levelId == levelId)
      return s;
  return {};
}

HubProfiles& HubProfiles::get() {
  return gProfiles ? *gProfiles : gDefaultProfiles;
}

void HubProfiles::install(HubProfiles* profiles) {
  gProfiles = profiles;
}

void (*gPrepareHubQuitBox)() = nullptr;
