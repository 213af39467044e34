/*
 * Implements the hub screens' two seams and a few of their small actions. HubNetwork's default
 * hands each send to the game's network manager when one exists, and takes its net type from the
 * replication plugin, or 0 when the build has none. HubProfiles::get picks, in this order, an
 * installed implementation, then an adapter over the program's profile manager once that exists,
 * then a default that keeps its records in its own fields. The adapter copies the profile's level
 * scores into WorldMapScore records, and it writes the save slot as soon as it clears a one-time
 * message flag. The layer and ready actions call the state machine or the network seam and have no
 * state of their own.
 */
#include "screens/ShopHubLinks.h"

#include "framework/VantelStateMachine.h"
#include "multiplayer/VantelNetworkManager.h"
#include "screens/TorvalenPlayerProfileManager.h"

#if defined(TORVALEN_HAVE_REPLICATION_PLUGIN)
#include "replication-plugin/VRakNetManager.h"
#endif

namespace {
// Used whenever nothing is installed; gNetwork is not owned, so an installed object must outlive
// its installation.
HubNetwork gDefaultNetwork;
HubNetwork* gNetwork = nullptr;
HubProfiles gDefaultProfiles;
HubProfiles* gProfiles = nullptr;
} // namespace

// Without the plugin the answer is 0, so every server or client branch in the hub screens stays
// off.
int HubNetwork::netType() const {
#if defined(TORVALEN_HAVE_REPLICATION_PLUGIN)
  return int(VRakNetManager::GlobalManager().GetNetType());
#else
  return 0;
#endif
}

namespace {
// Null when there is no session, which is why each sender below checks it first.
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
  // Only the server (net type 1) sends the level number, through its server listener; a client or
  // peer sends nothing.
  if (network() && netType() == 1)
    network()->getServerListener().sendLevelNumber();
}
void HubNetwork::sendPlayerGlobalstate(PlayerNumber::Enum player) {
  if (network())
    network()->sendPlayerGlobalstate(player);
}
// Without a session both names are empty, so the hub's name fields show nothing.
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

// A linear scan of the chosen list where the first match wins and later duplicates are ignored;
// with no match the value-initialized record comes back.
WorldMapScore HubProfiles::findScore(bool global, int levelId) const {
  for (const WorldMapScore& s : global ? globalScores : currentScores)
    if (s.levelId == levelId)
      return s;
  return {};
}

namespace {
// The profiles of the program's profile manager: the hub's greeting is the
// profile's first one-time shop-hub message, the shop help its second.
class ProfileManagerHubProfiles : public HubProfiles {
public:
  int currentProfileLevel() const override { return gProfileManager->currentProfile.levelId; }
  int globalProfileLevel() const override { return gProfileManager->globalProfile.levelId; }
  WorldMapScore findScore(bool global, int levelId) const override {
    const TorvalenPlayerProfile& profile =
        global ? gProfileManager->globalProfile : gProfileManager->currentProfile;
    WorldMapScore out;
    // A null result leaves out as the default record, which matches the base class's empty answer.
    if (const TorvalenLevelScore* s = profile.findScore(levelId)) {
      out.levelId = s->levelId;
      out.enemiesDefeated = s->enemiesDefeated;
      out.score = s->score;
      out.coinsCollected = s->coinsCollected;
      out.trophy = s->trophy;
      out.bestTime = s->bestTime;
    }
    return out;
  }
  bool greetingPending() const override { return gProfileManager->currentProfile.firstShopHubFlag != 0; }
  void clearGreeting() override {
    gProfileManager->currentProfile.firstShopHubFlag = 0;
    keepFlags();
  }
  bool shopHelpPending() const override { return gProfileManager->currentProfile.secondShopHubFlag != 0; }
  void clearShopHelp() override {
    gProfileManager->currentProfile.secondShopHubFlag = 0;
    keepFlags();
  }

private:
  // A message shown once must stay shown once when the slot is read again
  // (continue from the main menu): the slot is written at once. A network
  // client keeps no slot.
  static void keepFlags() {
    // There is nothing to write with a slot index outside [0, SlotCount), or on a client (net type
    // 2), or when the slot has an empty file name; the cleared flag then lives only in memory.
    const int slot = gProfileManager->getCurrentSlot();
    if (slot < 0 || slot >= TorvalenPlayerProfileManager::SlotCount || HubNetwork::get().netType() == 2)
      return;
    const VString& file = gProfileManager->getSlotInfo(slot).fileName;
    if (!file.IsEmpty())
      gProfileManager->saveSlot(file.AsChar());
  }
};
ProfileManagerHubProfiles gManagerProfiles;
} // namespace

// An installed object takes precedence over the profile manager, so a test can replace the
// profiles even after the manager exists.
HubProfiles& HubProfiles::get() {
  if (gProfiles)
    return *gProfiles;
  // The program's profile manager once it exists.
  return gProfileManager ? static_cast<HubProfiles&>(gManagerProfiles) : gDefaultProfiles;
}

void HubProfiles::install(HubProfiles* profiles) {
  gProfiles = profiles;
}

// Does nothing before the state machine exists.
void VantelUnSetLayerAction::executeAction() {
  if (VantelStateMachine::sGlobalManager)
    VantelStateMachine::GlobalManager().unSetLayer(layer);
}

void VantelSendReadyForNextLevelAction::executeAction() {
  HubNetwork::get().sendReadyToStartLevelMessage(ready);
}

// Stays null until the owner of the quit box sets it; the hub checks for null before calling it.
void (*gPrepareHubQuitBox)() = nullptr;
