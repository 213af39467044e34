#include "screens/ShopHubLinks.h"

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
