/*
 * Keeps the records of two players and runs their buggies through a level: per-level figures
 * (score, gold, coins, kills, health and torvalen fractions, track position, dead flag), global
 * records (gold, score, equipment slots, owned items) with a snapshot of the previous ones, and
 * the registered buggy of each player. The constructor subscribes to four engine callbacks, and
 * OnHandleCallback turns them into the frame tick, level start, level unload and level completion.
 * Each tick applies the auto-reset keys passed, detects falls below the death height and runs a
 * scheduled respawn after its countdown. A respawn spot comes from groundedResetProgress, which
 * raycasts along the track for road the buggy can stand on and drive off from. The shop methods
 * change only the global records, which levelComplete fills from the level figures.
 */
#include "players/VantelPlayerManager.h"
#include "vehicles/VantelBoost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "combat/VantelDamageInfoProperty.h"
#include "combat/VantelDamageable.h"
#include "engine/Vision.h"
#include "engine/actions/VActionManager.h"
#include "engine/input/VInputDeviceManagerPC.h"
#include "engine/input/VJoypad.h"
#include "engine/io/VArchive.h"
#include "engine/render/VCompiledTechnique.h"
#include "engine/render/VisShaderManager_cl.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "framework/VantelResourceManager.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "multiplayer/ServerCommand.h"
#include "multiplayer/VantelMessageIds.h"
#include "multiplayer/VantelNetworkInput.h"
#include "multiplayer/VantelNetworkManager.h"
#include "multiplayer/VantelNetworkPhysics.h"
#include "multiplayer/VantelNetworkView.h"
#include "net/BitStream.h"
#include "net/RakPeerInterface.h"
#include "physics/binding/VisPhysicsRaycastBase_cl.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokRigidBody.h"
#include "players/PlayerStateRecords.h"
#include "players/VantelInventoryManager.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayer.h"
#include "players/VantelPlayerProperty.h"
#include "players/VantelPlayerSpawnerEntity.h"
#include "players/VantelSectorMapper.h"
#include "players/VantelTorvalenProperty.h"
#include "replication-plugin/VRakNetManager.h"
#include "scripting/VantelLUALevelCallbacks.h"
#include "vehicles/VantelChassisInfoProperty.h"
#include "vehicles/VantelInputManager.h"

VantelPlayerManager* VantelPlayerManager::sGlobalManager = nullptr;
const float VantelPlayerManager::SHOPITEM_SELL_PRICE_FACTOR = 0.75f;
// Fired without a data object by buyInventoryItem after every successful purchase, so
// upGradePlayerItem fires it too.
VisCallback_cl VantelPlayerManager::OnPlayerBoughtEquipment;

namespace {
// Marks pendingResetProgress_ as holding no scheduled respawn; tick and onLevelLoadingFinished
// compare against it exactly.
constexpr float kNoPendingReset = -1.0f;
// startProgress_ holds this until the first setPlayerTrackPosition after level loading stores that
// call's progress.
constexpr float kNoStartProgress = -999.0f;
// The cosine of the most a partner's heading may turn from the road's for
// a fallen player to be put back beside it: 45 degrees.
constexpr float kBesideHeadingCos = 0.7071f;

// The one prefab every player buggy is spawned from; preloadPlayerBuggyResources snapshots it too.
constexpr const char* kBuggyPrefab = VantelPlayerManager::BUGGY_PREFAB;

// The replication manager's role for this machine; the code below tells VNT_None, VNT_Server
// (host) and VNT_Client apart.
VNetType_e netType() {
  return VRakNetManager::GlobalManager().GetNetType();
}

// False without a state machine, so every check below treats a missing state machine as all states
// unset.
bool isStateSet(VantelStates::Enum state) {
  return VantelStateMachine::sGlobalManager && VantelStateMachine::sGlobalManager->isStateSet(state);
}

// Null for a null entity and for an entity without a VantelPlayer component; the cast relies on
// the lookup by VantelPlayer's type id.
VantelPlayer* playerComponentOf(VisTypedEngineObject_cl* entity) {
  return entity ? static_cast<VantelPlayer*>(
                      entity->Components().GetComponentOfType(VantelPlayer::GetClassTypeId()))
                : nullptr;
}

// Receives the cheat toggles' feedback; every caller checks it for null before printing.
VActionManager* console() {
  return Vision::GetActionManager();
}

// The Euler angles (degrees) of an object's rotation.
hkvVec3 orientationOf(const VisObject3D_cl* object) {
  return object->GetRotationMatrix().getEulerAngles();
}

// Gold and score stay 32-bit: additions saturate instead of overflowing.
std::int32_t addSaturated(std::int32_t a, std::int64_t b) {
  // The sum is formed in 64 bits and clamped: a = 2147483600 plus b = 100 gives 2147483700, stored
  // as 2147483647; a large negative b stops at INT32_MIN the same way.
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

// A float truncated toward zero into the 32-bit range (non-numbers give 0).
std::int32_t truncToInt32(float value) {
  // NaN and both infinities give 0 rather than an undefined cast.
  if (!std::isfinite(value))
    return 0;
  // The upper bound is the largest float below 2^31; INT32_MAX would round up to 2^31 as a float,
  // which no int32 holds. The cast truncates: 3.9f gives 3, -3.9f gives -3.
  return static_cast<std::int32_t>(std::clamp(value, -2147483648.0f, 2147483520.0f));
}

// trunc(value x factor), the product in single precision.
std::int32_t truncatedProduct(std::int32_t value, float factor) {
  // The product is taken in single precision before truncating: 1200 at factor 0.75 gives 900;
  // values above 2^24 lose their lowest digits in the conversion to float.
  return truncToInt32(static_cast<float>(value) * factor);
}

// The level description of an id, or null when there is none.
const VantelLevelDescription* levelDescription(int id) {
  const VantelLevelInfoManager* info = VantelLevelInfoManager::sGlobalManager;
  // Negative ids, ids past the end of the level list and a missing level info manager all give
  // null; the returned pointer points into the manager's list.
  if (!info || id < 0 || static_cast<std::size_t>(id) >= info->levels.size())
    return nullptr;
  return &info->levels[static_cast<std::size_t>(id)];
}

const VantelInventoryManager* inventory() {
  return VantelInventoryManager::sGlobalManager;
}

// The inventory object of an id, or null when the inventory has no such id.
const VantelInventoryObject* inventoryObject(unsigned int id) {
  const VantelInventoryManager* inv = inventory();
  // Null when no inventory manager exists or the id is unknown to it; otherwise the manager's own
  // object.
  return inv && inv->isKnownId(id) ? &inv->getInventoryObject(id) : nullptr;
}

// Refuses player numbers other than 0 and 1 with a warning.
bool checkPlayer(int player, const char* operation) {
  // Only indexes 0 and 1 pass; every other value logs a warning naming the calling operation and
  // returns false, so the callers below do nothing or give a neutral answer.
  if (player == 0 || player == 1)
    return true;
  Vision::Error.Warning("VantelPlayerManager::%s: ungueltige Spielernummer %d", operation, player);
  return false;
}

// Answer of the record accessors for a refused player number.
const PlayerLevelState kNoLevelState;
// Being const and shared, these defaults can be handed out by reference to every refused caller
// without any caller being able to change them.
const PlayerGlobalState kNoGlobalState;
} // namespace

VantelPlayerManager::VantelPlayerManager() {
  // Both level states get zero position and direction vectors before the global reset below, which
  // also resets the level states.
  for (PlayerLevelState& s : levelStates_) {
    s.position.setZero();
    s.direction.setZero();
  }
  resetGlobalState();
  // These four subscriptions feed OnHandleCallback: VantelCallback3 drives tick, the others level
  // loading, unloading and completion; the destructor removes the same four.
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  Vantel::VantelBeforeLevelUnload.RegisterCallback(this);
  Vantel::VantelCallback3.RegisterCallback(this);
  Vantel::VantelLevelCompleteCallback.RegisterCallback(this);
  // Publishes this manager's catch-up source globally; the destructor clears the global pointer
  // only while it still points here.
  VantelCatchUpSource::sSource = &catchUpSource_;
}

VantelPlayerManager::~VantelPlayerManager() {
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vantel::VantelBeforeLevelUnload.DeregisterCallback(this);
  Vantel::VantelCallback3.DeregisterCallback(this);
  Vantel::VantelLevelCompleteCallback.DeregisterCallback(this);
  // Another manager may have published its own source meanwhile; that one is left in place.
  if (VantelCatchUpSource::sSource == &catchUpSource_)
    VantelCatchUpSource::sSource = nullptr;
}

int VantelPlayerManager::GetCallbackSortingKey(VisCallback_cl* callback) {
  // The level-complete callback gets key -10 and every other callback 0, which sets this handler
  // apart from default-keyed handlers in that callback's order.
  return callback == &Vantel::VantelLevelCompleteCallback ? -10 : 0;
}

void VantelPlayerManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Null data is ignored; the sender decides which handler runs, and a sender other than the four
  // registered ones does nothing.
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback3)
    tick(Vantel::frameTime());
  else if (data->m_pSender == &Vantel::VantelLevelLoadingFinished)
    onLevelLoadingFinished();
  else if (data->m_pSender == &Vantel::VantelBeforeLevelUnload)
    onBeforeLevelUnload();
  else if (data->m_pSender == &Vantel::VantelLevelCompleteCallback)
    onLevelCompleteCallback(data);
}

void VantelPlayerManager::onLevelLoadingFinished() {
  // Level figures restart from the global gold and score; death height, respawn height and fall
  // penalty return to these defaults until an auto-reset key is passed. The key list itself is
  // kept here and cleared only before unload.
  resetLevelstates();
  deathHeight_ = -25.0f;
  respawnHeight_ = 3.0f;
  fallPenalty_ = 100.0f;
  startProgress_ = kNoStartProgress;
  pendingResetProgress_ = kNoPendingReset;
  if (isStateSet(VantelStates::InGame))
    preloadPlayerBuggyResources();
}

void VantelPlayerManager::onBeforeLevelUnload() {
  // Clears the level's auto-reset keys and the network spawn points; the registered buggies are
  // left as they are.
  autoResetKeys_.clear();
  resetLevelstates();
  networkSpawnPoints_[0] = nullptr;
  networkSpawnPoints_[1] = nullptr;
}

void VantelPlayerManager::onLevelCompleteCallback(IVisCallbackDataObject_cl* data) {
  // The cast relies on this being called only for VantelLevelCompleteCallback, whose data object
  // carries the level id.
  const int levelId = static_cast<VantelLevelCompleteCallbackDataObject*>(data)->levelId;
  // A level of type 2 pays its levelGold to both players: gold is capped at MAX_GOLD,
  // collectedGold is not.
  if (const VantelLevelDescription* level = levelDescription(levelId); level && level->isLevelType2) {
    for (PlayerLevelState& s : levelStates_) {
      s.gold = std::min(s.gold + static_cast<float>(level->levelGold), MAX_GOLD);
      s.collectedGold += static_cast<float>(level->levelGold);
    }
  }
  for (int p = 0; p < 2; ++p) {
    const PlayerLevelState& s = levelStates_[p];
    Vision::Error.SystemMessage("Player%d Stats: TotalTorvalen: %f  TotalHealth: %f  TotalGold: %f", p + 1,
                                static_cast<double>(s.collectedTorvalen),
                                static_cast<double>(s.collectedHealth), static_cast<double>(s.collectedGold));
  }
  // Must come after the gold bonus above: levelComplete copies the level gold into the global
  // records and then resets the level figures.
  levelComplete();
}

void VantelPlayerManager::tick(float dt) {
  // Level time advances for both players every frame, on a client too and while a respawn is
  // pending.
  for (PlayerLevelState& s : levelStates_)
    s.levelTime += dt;
  if (netType() == VNT_Client) {
    // The joiner keeps the level's death height as the host does: its own
    // buggy and its copies stop below it.
    applyAutoResetKeys();
    return;
  }
  // Drop-in starts outside the editor when input block 0 reports a nonzero dropIn and
  // canAskForDropIn agrees; that check returns false without a state machine, so one exists when
  // setState runs.
  if (!Vision::Editor.IsInEditor() && VantelInputManager::sGlobalManager &&
      VantelInputManager::sGlobalManager->blocks[0].dropIn != 0.0f && canAskForDropIn())
    VantelStateMachine::sGlobalManager->setState(VantelStates::DropIn);
  // While a respawn is pending the countdown is the only work: no keys, no enemy kills, no fall
  // checks. Starting at 1.0 with dt 0.4 it reads 0.6, 0.2, then -0.2, and startPendingRespawn runs
  // on that third frame; exactly 0 still waits.
  if (pendingResetProgress_ != kNoPendingReset) {
    resetCountdown_ -= dt;
    if (resetCountdown_ >= 0.0f)
      return;
    startPendingRespawn();
    return;
  }

  // Keys first, so the enemy kill and the fall check below use the heights that hold at the
  // current progress.
  applyAutoResetKeys();
  if (VantelLevelInfoManager::sGlobalManager)
    VantelLevelInfoManager::sGlobalManager->killEnemiesBelowHeight(deathHeight_);
  checkFallenPlayers();
}

void VantelPlayerManager::applyAutoResetKeys() {
  // The values of the last auto-reset key passed stay in force.
  for (const AutoResetKey& key : autoResetKeys_) {
    // Keys are sorted by position, so the loop stops at the first key not strictly behind the
    // progress. With keys at 0.2 and 0.5 and progress 0.3, only the first applies. Values do not
    // revert when the progress falls back; only onLevelLoadingFinished restores the defaults.
    if (!(currentProgress_ > key.position))
      break;
    deathHeight_ = key.deathHeight;
    respawnHeight_ = key.respawnHeight;
    fallPenalty_ = key.fallPenalty;
  }
}

void VantelPlayerManager::startPendingRespawn() {
  // The fallen players (one, or both); one who died meanwhile stays out.
  // Whether a fallen player's wreck is still there does not matter.
  unsigned fallen = 0;
  // Builds a bit mask of the scheduled players not marked dead: bit 0 for player 1, bit 1 for
  // player 2.
  forPlayers(static_cast<PlayerNumber::Enum>(pendingResetPlayer_), [&](int p) {
    if (!levelStates_[p].isDead)
      fallen |= 1u << p;
  });
  // Mask 1 gives index 0, mask 2 index 1; both players (3) or none (0) give -1, which skips the
  // co-op branch.
  const int single = fallen == 1u ? 0 : fallen == 2u ? 1 : -1;
  unsigned missing = 0;
  // The partner rule applies only to a single fallen player in multiplayer whose partner passes
  // standsOnTheRoad.
  if (single >= 0 && isStateSet(VantelStates::Multiplayer) && standsOnTheRoad(1 - single)) {
    // Co-op: back in beside the partner, moving on with it.
    VantelBaseEntity* partner = playerEntities_[1 - single];
    const hkvVec3 partnerPosition = partner->GetPosition();
    const hkvMat3 partnerRotation = partner->GetRotationMatrix();
    // The fallen player's buggy is spawned at the partner's own position and rotation, not at the
    // fall's progress.
    resetPlayer(partnerPosition, partnerRotation.getEulerAngles(), static_cast<PlayerNumber::Enum>(single));
    if (VantelBaseEntity* buggy = playerEntities_[single]) {
      auto* body = static_cast<vHavokRigidBody*>(
          buggy->Components().GetComponentOfBaseType(vHavokRigidBody::GetClassTypeId()));
      if (body)
        body->SetLinearVelocity(partnerRotation.getColumn(1) * 20.0f);
      // For single 0 this prints player 1 put back beside player 2; for single 1 the reverse.
      Vision::Error.SystemMessage("player %d put back beside player %d", single + 1, 2 - single);
    } else {
      // resetPlayer left the slot empty, so the spawn failed; the fallen player is retried below.
      missing = fallen;
    }
  } else if (fallen != 0) {
    // Alone, both at once, or beside a partner who is not on the road
    // (falling too, in the air, turned off it, dead): on the track where
    // the fall was.
    missing = putBackOnTrack(pendingResetProgress_, pendingResetHeight_, fallen);
  }
  // When every fallen player died meanwhile, fallen and missing are both 0 and the pending reset
  // is simply cleared.
  if (missing != 0) {
    // No buggy could be spawned: the player waits for the next try.
    pendingResetPlayer_ = missing == 3u ? PlayerNumber::Both : missing == 1u ? 0 : 1;
    resetCountdown_ = 1.0f;
    forPlayers(static_cast<PlayerNumber::Enum>(pendingResetPlayer_), [](int p) {
      Vision::Error.Warning(
          "player %d cannot be put back yet: no buggy could be spawned; trying again in 1 s", p + 1);
    });
    return;
  }
  pendingResetProgress_ = kNoPendingReset;
  pendingResetPlayer_ = PlayerNumber::NoPlayer;
}

bool VantelPlayerManager::standsOnTheRoad(int player) const {
  VantelBaseEntity* buggy = playerEntities_[player];
  const VantelPlayer* component = playerComponentOf(buggy);
  const VantelSectorMapper* sectors = VantelSectorMapper::sGlobalManager;
  // The partner is unfit when it has no player component, is dead or temporarily dead, is marked
  // dead in its level state, the sector mapper is missing or not ready, or its height is not above
  // the death height (a NaN height counts as not above).
  if (!component || !component->isAlive() || component->isTemporarilyDead() || levelStates_[player].isDead ||
      !sectors || !sectors->isSectormapperReady() || !(buggy->GetPosition().z > deathHeight_))
    return false;
  VantelChassisInfoProperty* chassis = nullptr;
  // An airborne partner is no place to put anyone beside; without a chassis property this check is
  // skipped.
  if (VantelCompoundInterface::tryGetProperty(buggy->getCompoundInterface(), chassis) && chassis &&
      chassis->airborne != 0)
    return false;
  // On the track, heading along it: a buggy put back beside one that drives
  // off the road's edge goes over it too.
  const SectorInterpolationParams at =
      sectors->getSectorInterpolationFromWorldPosExact(buggy->GetPosition().getAsVec2());
  // A negative progress means the position lies on no sector.
  if (at.progress < 0.0f)
    return false;
  hkvVec3 position, along;
  sectors->getWorldPosAndDirection(at.progress, at.lateral, position, along);
  // Both headings are flattened to the ground plane and must be nonzero. A partner 30 degrees off
  // the road's direction gives a dot product of 0.866 and passes; 60 degrees gives 0.5 and fails.
  hkvVec3 heading = buggy->GetRotationMatrix().getColumn(1);
  heading.z = 0.0f;
  along.z = 0.0f;
  return heading.getLength() > 0.0f && along.getLength() > 0.0f &&
         heading.getNormalized().dot(along.getNormalized()) > kBesideHeadingCos;
}

void VantelPlayerManager::checkFallenPlayers() {
  for (int p = 0; p < 2; ++p) {
    VantelBaseEntity* buggy = playerEntities_[p];
    // Only registered buggies strictly below the death height whose player is not marked dead are
    // checked.
    if (!buggy || !(buggy->GetPosition().z < deathHeight_) || levelStates_[p].isDead)
      continue;
    // A wreck is no new fall: the level states of a completed level no
    // longer know that its player died.
    VantelPlayer* player = playerComponentOf(buggy);
    // A buggy already dead or in a fall is skipped, so one fall is reported only once while it
    // keeps sinking.
    if (!player || !player->isAlive() || player->isTemporarilyDead())
      continue;
    // The shared current progress and the respawn height of the key in force go to the component,
    // which on the host schedules the respawn and tells the client.
    player->fallBelowDeathHeight(fallPenalty_, currentProgress_, respawnHeight_);
    VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
    // The level script hears of each detected fall once, after the component handled it.
    if (levels && levels->levelCallbacks)
      levels->levelCallbacks->callOnDeathByZ();
  }
}

// --- Records -----------------------------------------------------------------

const PlayerLevelState& VantelPlayerManager::getPlayerLevelState(PlayerNumber::Enum player) const {
  // A refused number gets the shared default record, never an out-of-range element.
  return checkPlayer(player, "getPlayerLevelState") ? levelStates_[player] : kNoLevelState;
}

const PlayerGlobalState& VantelPlayerManager::getPlayerGlobalState(PlayerNumber::Enum player) const {
  return checkPlayer(player, "getPlayerGlobalState") ? globalStates_[player] : kNoGlobalState;
}

const PlayerGlobalState& VantelPlayerManager::getPlayerPreviousGlobalState(PlayerNumber::Enum player) const {
  return checkPlayer(player, "getPlayerPreviousGlobalState") ? previousGlobalStates_[player] : kNoGlobalState;
}

void VantelPlayerManager::setPlayerLevelState(PlayerNumber::Enum player, PlayerLevelState state) {
  // Refused numbers are ignored after the warning; the record is replaced as a whole.
  if (checkPlayer(player, "setPlayerLevelState"))
    levelStates_[player] = state;
}

void VantelPlayerManager::setPlayerGlobalState(PlayerNumber::Enum player, PlayerGlobalState state) {
  // Moved in, since the global record carries the owned-item list.
  if (checkPlayer(player, "setPlayerGlobalState"))
    globalStates_[player] = std::move(state);
}

void VantelPlayerManager::setPlayerPreviousGlobalState(PlayerNumber::Enum player, PlayerGlobalState state) {
  if (checkPlayer(player, "setPlayerPreviousGlobalState"))
    previousGlobalStates_[player] = std::move(state);
}

void VantelPlayerManager::setPlayerHealth(PlayerNumber::Enum player, float fraction) {
  if (checkPlayer(player, "setPlayerHealth"))
    levelStates_[player].healthFraction = fraction;
}

void VantelPlayerManager::setPlayerTorvalen(PlayerNumber::Enum player, float fraction) {
  // Stored unclamped; restoreRespawnedBuggy later caps the resulting torvalen at the property's
  // maximum.
  if (checkPlayer(player, "setPlayerTorvalen"))
    levelStates_[player].torvalenFraction = fraction;
}

void VantelPlayerManager::setPlayerDead(PlayerNumber::Enum player, bool dead) {
  if (checkPlayer(player, "setPlayerDead"))
    levelStates_[player].isDead = dead;
}

void VantelPlayerManager::setGameMode(GameMode::Enum mode) {
  if (VantelStateMachine* states = VantelStateMachine::sGlobalManager) {
    // Story mode and free play each set their state; any other mode clears the whole game mode
    // layer. The mode is stored even without a state machine.
    if (mode == GameMode::Storymode)
      states->setState(VantelStates::Storymode);
    else if (mode == GameMode::Freeplay)
      states->setState(VantelStates::Freeplay);
    else
      states->unSetLayer(VantelStateLayer::GameModeLayer);
  }
  gameMode_ = mode;
}

// --- Score and resources ---------------------------------------------------------

void VantelPlayerManager::addToScore(PlayerNumber::Enum player, float value) {
  // Frozen level figures stop score, coins and kills only; gold, health and torvalen additions
  // still apply.
  if (levelFiguresFrozen_)
    return;
  forPlayers(player, [&](int p) { levelStates_[p].score += value; });
}

void VantelPlayerManager::addToGold(PlayerNumber::Enum player, float value) {
  forPlayers(player, [&](int p) {
    PlayerLevelState& s = levelStates_[p];
    // Gold is capped but the collected total is not: gold at MAX_GOLD - 10 plus 50 ends at
    // MAX_GOLD while collectedGold grows by 50. A negative value lowers gold with no floor.
    s.gold = std::min(s.gold + value, MAX_GOLD);
    s.collectedGold += value;
  });
}

void VantelPlayerManager::addToCoins(PlayerNumber::Enum player, int value) {
  if (levelFiguresFrozen_)
    return;
  forPlayers(player, [&](int p) { levelStates_[p].coins += value; });
}

void VantelPlayerManager::addToTotalKills(PlayerNumber::Enum player, int value) {
  if (levelFiguresFrozen_)
    return;
  forPlayers(player, [&](int p) { levelStates_[p].kills += value; });
}

void VantelPlayerManager::addToHealth(PlayerNumber::Enum player, float value) {
  forPlayers(player, [&](int p) {
    VantelBaseEntity* buggy = playerEntities_[p];
    // Without a registered buggy the heal is skipped and not counted.
    if (!buggy)
      return;
    // The heal goes through the buggy's take-damage caller, created with the compound interface
    // when missing; collectedHealth counts the full amount asked for, whatever the heal did.
    if (VantelTakeDamageInterfaceCaller* caller =
            VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTakeDamageInterfaceCaller>(
                VantelBaseEntity::findOrCreateCompoundInterface(buggy)))
      caller->callHeal(value);
    levelStates_[p].collectedHealth += value;
  });
}

void VantelPlayerManager::addToTorvalen(PlayerNumber::Enum player, float value) {
  forPlayers(player, [&](int p) {
    VantelPlayer* component = playerComponentOf(playerEntities_[p]);
    if (!component)
      return;
    // changeTorvalen may clamp the change or ignore it (on a client, or while the torvalen is
    // negative), yet the full value is counted as collected.
    component->changeTorvalen(value);
    levelStates_[p].collectedTorvalen += value;
  });
}

// --- Level bookkeeping --------------------------------------------------------------

void VantelPlayerManager::resetLevelstates() {
  for (int p = 0; p < 2; ++p) {
    PlayerLevelState& s = levelStates_[p];
    s = PlayerLevelState();
    // Level gold and score start from the global totals, so the level figures include earlier
    // levels; printScores subtracts the global score for this reason.
    s.gold = static_cast<float>(globalStates_[p].gold);
    s.score = static_cast<float>(globalStates_[p].score);
  }
  maximumProgress_ = 0.0f;
  currentProgress_ = 0.0f;
  // Only the pending player is cleared here; the pending progress is reset by
  // onLevelLoadingFinished and by the respawn code.
  pendingResetPlayer_ = PlayerNumber::NoPlayer;
  levelFiguresFrozen_ = false;
}

void VantelPlayerManager::levelComplete() {
  for (int p = 0; p < 2; ++p) {
    const PlayerLevelState& s = levelStates_[p];
    PlayerGlobalState& g = globalStates_[p];
    // Float level figures are truncated into the 32-bit records: gold 1234.9 becomes 1234, NaN
    // becomes 0.
    g.gold = truncToInt32(s.gold);
    g.score = truncToInt32(s.score);
    // Only an exactly empty torvalen fraction counts.
    g.endedLastLevelWithoutTorvalen = s.torvalenFraction == 0.0f;
    // The snapshot equals the new record, so hasPreviousGlobalState stays false until the shop
    // changes something.
    previousGlobalStates_[p] = g;
  }
  // Restarts the level figures from the totals just written.
  resetLevelstates();
}

void VantelPlayerManager::resetGlobalState() {
  for (int p = 0; p < 2; ++p) {
    globalStates_[p] = PlayerGlobalState();
    // Previous and current start equal, so a fresh game has nothing to revert.
    previousGlobalStates_[p] = globalStates_[p];
  }
  secondPlayerJoined_ = false;
  resetLevelstates();
}

void VantelPlayerManager::serializePlayerState(VArchive& ar) {
  if (ar.IsSaving()) {
    // Layout: one zero byte, then current player 1, current player 2, previous player 1, previous
    // player 2; the loading branch expects this order.
    ar << static_cast<std::uint8_t>(0);
    writePlayerGlobalStateRecord(ar, globalStates_[0]);
    writePlayerGlobalStateRecord(ar, globalStates_[1]);
    writePlayerGlobalStateRecord(ar, previousGlobalStates_[0]);
    writePlayerGlobalStateRecord(ar, previousGlobalStates_[1]);
    return;
  }
  // Read everything first: a damaged block changes nothing.
  std::uint8_t leading = 0;
  // The leading byte is read to keep the archive's position; its value is not checked.
  ar >> leading;
  // The copies start from the current records, so records after a failed read keep their current
  // values.
  PlayerGlobalState read[4] = {globalStates_[0], globalStates_[1], previousGlobalStates_[0],
                               previousGlobalStates_[1]};
  for (PlayerGlobalState& record : read) {
    if (!readPlayerGlobalStateRecord(ar, record))
      break;
  }
  // Only an archive error discards the block; without one, the copies are committed.
  if (ar.hasError()) {
    Vision::Error.Warning("VantelPlayerManager: der Spielerstand ist beschaedigt und wird nicht geladen");
    return;
  }
  globalStates_[0] = std::move(read[0]);
  globalStates_[1] = std::move(read[1]);
  previousGlobalStates_[0] = std::move(read[2]);
  previousGlobalStates_[1] = std::move(read[3]);
}

void VantelPlayerManager::setPlayerTrackPosition(PlayerNumber::Enum player, const hkvVec3& position,
                                                 const hkvVec3& direction, float progress, float lateral) {
  if (!checkPlayer(player, "setPlayerTrackPosition"))
    return;
  PlayerLevelState& s = levelStates_[player];
  s.position = position;
  s.direction = direction;
  // A positive progress stores progress and lateral and marks the player on the track; zero or
  // less marks it off the track and keeps the last stored progress and lateral.
  if (progress > 0.0f) {
    s.trackProgress = progress;
    s.lateralPosition = lateral;
    s.isOnTrack = true;
  } else {
    s.isOnTrack = false;
  }
  // The first call after loading fixes the start progress, even when that progress is zero or
  // negative.
  if (startProgress_ == kNoStartProgress)
    startProgress_ = progress;
}

void VantelPlayerManager::addAutoResetKey(float position, float deathHeight, float respawnHeight,
                                          float fallPenalty) {
  autoResetKeys_.push_back({position, deathHeight, respawnHeight, fallPenalty});
  // The stable sort keeps keys at equal positions in insertion order, so applyAutoResetKeys
  // applies the later one last and its values win.
  std::stable_sort(autoResetKeys_.begin(), autoResetKeys_.end(),
                   [](const AutoResetKey& a, const AutoResetKey& b) { return a.position < b.position; });
}

void VantelPlayerManager::printScores() {
  const VantelLevelInfoManager* info = VantelLevelInfoManager::sGlobalManager;
  if (!info)
    return;
  // Only player 1 is rated.
  const PlayerLevelState& s = levelStates_[0];
  int timeStars = 0, scoreStars = 0, enemyStars = 0, coinStars = 0;
  const float gainedScore = s.score - static_cast<float>(globalStates_[0].score);
  // Each of the four limits met adds a star. A level time of 95 against limits 60, 90, 120 and 180
  // earns two; with 40 enemies and a share of 0.5, twenty kills meet that limit.
  for (int i = 0; i < 4; ++i) {
    timeStars += s.levelTime <= info->timeStarLimits[i];
    scoreStars += gainedScore >= info->scoreStarLimits[i];
    enemyStars +=
        static_cast<float>(s.kills) >= info->enemyStarShares[i] * static_cast<float>(info->enemyCount);
    coinStars += static_cast<float>(s.coins) >= info->coinStarShares[i] * static_cast<float>(info->coinCount);
  }
  Vision::Error.SystemMessage("Player1 Time: %.2f (%i/4 Sternen)", static_cast<double>(s.levelTime),
                              timeStars);
  Vision::Error.SystemMessage("Player1 Score: %.0f (%i/4 Sternen)", static_cast<double>(gainedScore),
                              scoreStars);
  Vision::Error.SystemMessage("Player1 Enemies: %i (%i/4 Sternen)", s.kills, enemyStars);
  Vision::Error.SystemMessage("Player1 Coins: %i (%i/4 Sternen)", s.coins, coinStars);
}

// --- Players and buggies ----------------------------------------------------------

bool VantelPlayerManager::initPlayer(PlayerNumber::Enum player, VantelBaseEntity* entity) {
  if (!checkPlayer(player, "initPlayer"))
    return false;
  // An existing registration is overwritten after the warning; only refused numbers return false.
  if (playerEntities_[player])
    Vision::Error.Warning("Versuche Player%i zu initialisieren, ist aber schon initialisiert", player + 1);
  playerEntities_[player] = entity;
  return true;
}

void VantelPlayerManager::deInitPlayer(PlayerNumber::Enum player, VantelBaseEntity* entity) {
  if (!checkPlayer(player, "deInitPlayer"))
    return;
  // Only the registered buggy gives up its slot (or any, for the host's
  // word): on a client the removal of a replaced buggy can come after its
  // successor arrived, and must not unregister that one.
  if (entity && playerEntities_[player] != entity)
    return;
  playerEntities_[player] = nullptr;
  // The host tells the client of every cleared slot, null-entity calls included.
  if (netType() == VNT_Server && VantelNetworkManager::sGlobalManager)
    VantelNetworkManager::sGlobalManager->getServerListener().sendPlayerDeInit(player);
}

VantelBaseEntity* VantelPlayerManager::getPlayerEntity(PlayerNumber::Enum player) const {
  return isPlayerIndex(player) ? playerEntities_[player] : nullptr;
}

VantelPlayer* VantelPlayerManager::getPlayerComponent(PlayerNumber::Enum player) const {
  return isPlayerIndex(player) ? playerComponentOf(playerEntities_[player]) : nullptr;
}

void VantelPlayerManager::enableTorvalenDecrease() {
  for (VantelBaseEntity* buggy : playerEntities_) {
    // Only the buggies registered now change; a VantelPlayer starts with its decrease suspended,
    // so later buggies need restoreRespawnedBuggy or joinSecondPlayer to drain.
    if (VantelPlayer* player = playerComponentOf(buggy))
      player->setTorvalenDecreaseSuspended(false);
  }
}

void VantelPlayerManager::disableTorvalenDecrease() {
  for (VantelBaseEntity* buggy : playerEntities_) {
    if (VantelPlayer* player = playerComponentOf(buggy))
      player->setTorvalenDecreaseSuspended(true);
  }
}

void VantelPlayerManager::toggleCheatTorvalen() {
  for (int p = 0; p < 2; ++p) {
    VantelPlayer* player = playerComponentOf(playerEntities_[p]);
    if (!player)
      continue;
    // The new suspended flag is the inverse of the old one, so a suspended decrease means
    // unlimited torvalen.
    const bool unlimited = !player->isTorvalenDecreaseSuspended();
    player->setTorvalenDecreaseSuspended(unlimited);
    if (VantelTorvalenProperty* torvalen = player->getTorvalenProperty())
      torvalen->current = std::min(torvalen->maximum, 1000.0f);
    if (console())
      console()->Print(unlimited ? "unlimited torvalen for player %i is ON"
                                 : "unlimited Torvalen for player %i is OFF",
                       p + 1);
  }
}

void VantelPlayerManager::toggleCheatInvincible() {
  for (int p = 0; p < 2; ++p) {
    VantelBaseEntity* buggy = playerEntities_[p];
    if (!buggy)
      continue;
    // The buggy's damageable decides whether damage lands; the damage
    // information record mirrors its switch.
    VantelDamageInfoProperty* info = VantelCompoundInterface::getOrCreateProperty<VantelDamageInfoProperty>(
        VantelBaseEntity::findOrCreateCompoundInterface(buggy));
    auto* damageable = buggy->Components().GetComponentOfType<VantelDamageable>();
    if (!info && !damageable)
      continue;
    // The new value inverts the damageable's current answer, or the record's when there is no
    // damageable; both then hold the same value.
    const bool canTakeDamage = !(damageable ? damageable->canTakeDamage() : info->canTakeDamage);
    if (damageable) {
      if (canTakeDamage)
        damageable->setCanTakeDamage();
      else
        damageable->setCanNotTakeDamage();
    }
    if (info)
      info->canTakeDamage = canTakeDamage;
    if (console())
      console()->Print(canTakeDamage ? "invincible for player %i is OFF" : "invincible for player %i is ON",
                       p + 1);
  }
}

void VantelPlayerManager::toggleCheatBoost() {
  for (int p = 0; p < 2; ++p) {
    VantelBaseEntity* buggy = playerEntities_[p];
    auto* boost = buggy ? buggy->Components().GetComponentOfType<VantelBoost>() : nullptr;
    if (!boost)
      continue;
    // Each registered buggy with a boost component flips its own cheat; the printed state is read
    // back from the component.
    boost->toggleCheat();
    if (console())
      console()->Print(boost->isCheatOn() ? "boost for player %i is ON" : "boost for player %i is OFF",
                       p + 1);
  }
}

PlayerNumber::Enum VantelPlayerManager::getNearestPlayerInRange(const hkvVec3& position, float range) const {
  // Squared distances avoid square roots; the range is inclusive, and a negative range acts as its
  // absolute value.
  const float range2 = range * range;
  float d1 = 0.0f;
  bool in1 = false;
  if (playerEntities_[0]) {
    d1 = (playerEntities_[0]->GetPosition() - position).getLengthSquared();
    in1 = d1 <= range2;
  }
  if (playerEntities_[1]) {
    const float d2 = (playerEntities_[1]->GetPosition() - position).getLengthSquared();
    // Player 2 wins only when strictly nearer, so ties go to player 1.
    if (d2 <= range2 && (!in1 || d2 < d1))
      return PlayerNumber::Player2;
  }
  return in1 ? PlayerNumber::Player1 : PlayerNumber::NoPlayer;
}

hkvVec3 VantelPlayerManager::getNearestPlayerPosition(const hkvVec3& position) const {
  const VantelBaseEntity* p1 = playerEntities_[0];
  const VantelBaseEntity* p2 = playerEntities_[1];
  // Without player 1 the distance is 1e10 squared units, so a player 2 farther than 1e5 units is
  // ignored and a default vector returned.
  const float d1 = p1 ? (p1->GetPosition() - position).getLengthSquared() : 1e10f;
  if (p2 && (p2->GetPosition() - position).getLengthSquared() < d1)
    return p2->GetPosition();
  return p1 ? p1->GetPosition() : hkvVec3();
}

void VantelPlayerManager::setNetworkSpawnPoint(PlayerNumber::Enum player,
                                               VisTypedEngineObject_cl* spawnPoint) {
  if (checkPlayer(player, "setNetworkSpawnPoint"))
    networkSpawnPoints_[player] = spawnPoint;
}

VisTypedEngineObject_cl* VantelPlayerManager::getNetworkSpawnPoint(PlayerNumber::Enum player) const {
  return isPlayerIndex(player) ? networkSpawnPoints_[player].GetPtr() : nullptr;
}

// --- Shop ----------------------------------------------------------------------------------

bool VantelPlayerManager::buyInventoryItem(PlayerNumber::Enum player, unsigned int id) {
  const VantelInventoryObject* item = inventoryObject(id);
  // Unknown ids and a missing inventory refuse the purchase before any player check.
  return item && buyInventoryItem(player, *item);
}

bool VantelPlayerManager::buyInventoryItem(PlayerNumber::Enum player, const VantelInventoryObject& item) {
  if (!checkPlayer(player, "buyInventoryItem"))
    return false;
  PlayerGlobalState& g = globalStates_[player];
  // The difference is taken in 64 bits, so gold of 50 against a price of 80 refuses instead of
  // wrapping.
  if (static_cast<std::int64_t>(g.gold) - item.price < 0)
    return false;
  std::uint32_t* slot = g.getCategorySlot(item.category);
  // Buying the item already in its slot is refused; an item whose category has no slot is bought
  // without being equipped.
  if (slot && *slot == item.id)
    return false;
  if (slot)
    *slot = item.id;
  // The purchase equips the item, charges the price and records ownership, in that order, before
  // the event fires.
  g.gold = addSaturated(g.gold, -static_cast<std::int64_t>(item.price));
  g.ownedItemIds.push_back(static_cast<std::int32_t>(item.id));
  Vantel::fireWithoutData(OnPlayerBoughtEquipment);
  return true;
}

bool VantelPlayerManager::canBuyInventoryItem(PlayerNumber::Enum player, unsigned int id) const {
  const VantelInventoryObject* item = inventoryObject(id);
  return item && canBuyInventoryItem(player, *item);
}

bool VantelPlayerManager::canBuyInventoryItem(PlayerNumber::Enum player,
                                              const VantelInventoryObject& item) const {
  if (!checkPlayer(player, "canBuyInventoryItem"))
    return false;
  const PlayerGlobalState& g = globalStates_[player];
  // Owned items are refused before the gold check; gold equal to the price is enough.
  if (g.ownsItem(static_cast<std::int32_t>(item.id)))
    return false;
  return g.gold >= item.price;
}

bool VantelPlayerManager::doesPlayerOwnItem(PlayerNumber::Enum player, unsigned int id) const {
  return checkPlayer(player, "doesPlayerOwnItem") &&
         globalStates_[player].ownsItem(static_cast<std::int32_t>(id));
}

bool VantelPlayerManager::doesPlayerOwnItem(PlayerNumber::Enum player,
                                            const VantelInventoryObject& item) const {
  return doesPlayerOwnItem(player, item.id);
}

bool VantelPlayerManager::hasPlayerEquippedItem(PlayerNumber::Enum player, unsigned int id) const {
  if (!checkPlayer(player, "hasPlayerEquippedItem"))
    return false;
  const PlayerGlobalState& g = globalStates_[player];
  // Compares the id with the five equipment slots; owning without equipping gives false.
  return id == g.buggyId || id == g.frontRamId || id == g.sideRamId || id == g.primaryWeaponId ||
         id == g.secondaryWeaponId;
}

bool VantelPlayerManager::hasPlayerEquippedItem(PlayerNumber::Enum player,
                                                const VantelInventoryObject& item) const {
  return hasPlayerEquippedItem(player, item.id);
}

bool VantelPlayerManager::sellPlayerItem(PlayerNumber::Enum player, unsigned int id, float factor) {
  const VantelInventoryObject* item = inventoryObject(id);
  return item && sellPlayerItem(player, *item, factor);
}

bool VantelPlayerManager::sellPlayerItem(PlayerNumber::Enum player, const VantelInventoryObject& item,
                                         float factor) {
  if (!checkPlayer(player, "sellPlayerItem"))
    return false;
  PlayerGlobalState& g = globalStates_[player];
  // The item must be owned; it is removed from the owned list before the category check below.
  if (!g.removeOwnedItem(static_cast<std::int32_t>(item.id)))
    return false;
  std::uint32_t* slot = g.getCategorySlot(item.category);
  if (!slot) {
    Vision::Error.Warning(
        "Es wurde versucht ein Item mit unbekannter Kategorie zu verkaufen... Dem Spieler wird "
        "kein Geld gut geschrieben.");
    return false;
  }
  // An equipped item leaves its slot: a buggy upgrade falls back to id 1, any other category to
  // INVALID_INVENTORYID.
  if (*slot == item.id)
    *slot =
        item.category == InventoryCategory::BuggyUpgrades ? 1u : VantelInventoryManager::INVALID_INVENTORYID;
  // Pays the cumulative price times the factor, truncated: 1200 at 0.75 gives 900.
  g.gold = addSaturated(g.gold, truncatedProduct(item.cumulativePrice, factor));
  return true;
}

void VantelPlayerManager::downgradePlayerItem(PlayerNumber::Enum player, unsigned int from, unsigned int to,
                                              float factor) {
  const VantelInventoryObject* a = inventoryObject(from);
  const VantelInventoryObject* b = inventoryObject(to);
  if (a && b)
    downgradePlayerItem(player, *a, *b, factor);
}

void VantelPlayerManager::downgradePlayerItem(PlayerNumber::Enum player, const VantelInventoryObject& from,
                                              const VantelInventoryObject& to, float factor) {
  if (!checkPlayer(player, "downgradePlayerItem"))
    return;
  PlayerGlobalState& g = globalStates_[player];
  std::uint32_t* slot = g.getCategorySlot(from.category);
  if (!slot) {
    Vision::Error.Warning("Es wurde versucht ein Item mit unbekannter Kategorie downzugraden... Kein Item "
                          "ausgetauscht!");
    return;
  }
  // The slot changes only when the old item is equipped; the refund uses the old item's own price,
  // not its cumulative one.
  if (*slot == from.id)
    *slot = to.id;
  g.gold = addSaturated(g.gold, truncatedProduct(from.price, factor));
  if (!g.removeOwnedItem(static_cast<std::int32_t>(from.id)))
    Vision::Error.Warning("Es wurde ein Item downgegraded, was der Spieler nicht in seiner Besitzliste hat!");
  // The new item is added to the owned list even when the old one was not owned.
  g.ownedItemIds.push_back(static_cast<std::int32_t>(to.id));
}

bool VantelPlayerManager::upGradePlayerItem(PlayerNumber::Enum player, unsigned int from, unsigned int to) {
  const VantelInventoryObject* a = inventoryObject(from);
  const VantelInventoryObject* b = inventoryObject(to);
  return a && b && upGradePlayerItem(player, *a, *b);
}

bool VantelPlayerManager::upGradePlayerItem(PlayerNumber::Enum player, const VantelInventoryObject& from,
                                            const VantelInventoryObject& to) {
  // The new item is bought at full price, with every rule and the event of buyInventoryItem; only
  // after that succeeds is the old item dropped, without refund.
  if (!buyInventoryItem(player, to))
    return false;
  if (!globalStates_[player].removeOwnedItem(static_cast<std::int32_t>(from.id)))
    Vision::Error.Warning("Es wurde ein Item upgegraded, was der Spieler nicht in seiner Besitzliste hat!");
  return true;
}

void VantelPlayerManager::equipItem(PlayerNumber::Enum player, unsigned int id) {
  if (const VantelInventoryObject* item = inventoryObject(id))
    equipItem(player, *item);
}

void VantelPlayerManager::equipItem(PlayerNumber::Enum player, const VantelInventoryObject& item) {
  if (!checkPlayer(player, "equipItem"))
    return;
  // Equips without checking ownership; a category without a slot is ignored.
  if (std::uint32_t* slot = globalStates_[player].getCategorySlot(item.category))
    *slot = item.id;
}

bool VantelPlayerManager::hasPreviousGlobalState(PlayerNumber::Enum player) const {
  if (!checkPlayer(player, "hasPreviousGlobalState"))
    return false;
  const PlayerGlobalState& c = globalStates_[player];
  const PlayerGlobalState& p = previousGlobalStates_[player];
  // Only gold and the five equipment slots are compared; score and owned items are not.
  return c.gold != p.gold || c.buggyId != p.buggyId || c.frontRamId != p.frontRamId ||
         c.primaryWeaponId != p.primaryWeaponId || c.secondaryWeaponId != p.secondaryWeaponId ||
         c.sideRamId != p.sideRamId;
}

bool VantelPlayerManager::revertToPreviousGlobalState(PlayerNumber::Enum player) {
  if (!hasPreviousGlobalState(player))
    return false;
  // Reverting copies the whole previous record, score and owned items included.
  globalStates_[player] = previousGlobalStates_[player];
  return true;
}

void VantelPlayerManager::giveBalancingBuggyToPlayer2() {
  const VantelLevelDescription* level = levelDescription(currentLevelId_);
  if (!level) {
    Vision::Error.Warning(
        "giveBalancingBuggyToPlayer2: Level %d ist unbekannt, Player2 behaelt seine Ausruestung",
        currentLevelId_);
    return;
  }
  PlayerGlobalState& g = globalStates_[1];
  // Player 2 gets the level's fixed balancing equipment in place of its own; the side ram slot is
  // emptied.
  g.buggyId = static_cast<std::uint32_t>(level->balancingBuggyId);
  g.frontRamId = static_cast<std::uint32_t>(level->balancingRamId);
  g.sideRamId = VantelInventoryManager::INVALID_INVENTORYID;
  g.primaryWeaponId = static_cast<std::uint32_t>(level->balancingPrimaryId);
  g.secondaryWeaponId = static_cast<std::uint32_t>(level->balancingSecondaryId);
  // Gold is 30 percent of the level's budget: a budget of 5000 gives 1500.
  g.gold = truncatedProduct(level->goldBudget, 0.3f);
  g.score = 0;
  g.ownedItemIds = {level->balancingBuggyId, level->balancingRamId, level->balancingPrimaryId,
                    level->balancingSecondaryId};
  // The snapshot equals the new record, so nothing from before can be reverted to.
  previousGlobalStates_[1] = g;
}

bool VantelPlayerManager::canAskForDropIn() const {
  using S = VantelStates;
  if (!VantelStateMachine::sGlobalManager || !isStateSet(S::InGame) || !isStateSet(S::SinglePlayer) ||
      isStateSet(S::Multiplayer))
    return false;
  // Not over the title, the menus or the hub, and not while the level loads,
  // waits for its start, is paused, over or shows its own question.
  for (S::Enum busy : {S::Mainmenu, S::ShopKeeperLevel, S::Loading, S::PressStart, S::Cutscene, S::IntroCutscene,
                       S::MenuVisible, S::LevelComplete, S::PlayerDead, S::DeathCamPlaying, S::DropIn, S::Outro})
    if (isStateSet(busy))
      return false;
  // Needs player 1's buggy, no earlier join and an active pad 0.
  return playerEntities_[0] && !secondPlayerJoined_ && VInputDeviceManagerPC::GetPad(0).IsActive();
}

void VantelPlayerManager::joinSecondPlayer() {
  VantelBaseEntity* first = playerEntities_[0];
  if (!first || secondPlayerJoined_ || !VInputDeviceManagerPC::GetPad(0).IsActive())
    return;
  hkvVec3 position = first->GetPosition();
  // The offset is along world x, not across the track: a player on the right half of the road
  // (lateral 0.5 or more) gets a partner 4 units to -x, otherwise to +x.
  position.x += levelStates_[0].lateralPosition >= 0.5f ? -4.0f : 4.0f;
  // Must precede the spawn: spawnBuggyModule reads player 2's equipment slots from the global
  // record.
  giveBalancingBuggyToPlayer2();
  VantelBaseEntity* second =
      spawnPlayerBuggy(position, orientationOf(first), PlayerNumber::Player2, true, true);
  if (second) {
    VantelPlayer* firstPlayer = playerComponentOf(first);
    VantelPlayer* secondPlayer = playerComponentOf(second);
    // The new buggy drains torvalen only when player 1's does.
    if (firstPlayer && secondPlayer && !firstPlayer->isTorvalenDecreaseSuspended())
      secondPlayer->setTorvalenDecreaseSuspended(false);
  }
  // Set even when the spawn failed, so the join is not offered again.
  secondPlayerJoined_ = true;
}

// --- Spawning and respawning ----------------------------------------------------------

VantelBaseEntity* VantelPlayerManager::spawnPlayerBuggy(const hkvVec3& position, const hkvVec3& orientation,
                                                        PlayerNumber::Enum player, bool fromPrefab,
                                                        bool flag) {
  if (!checkPlayer(player, "spawnPlayerBuggy"))
    return nullptr;
  VantelBaseEntity* buggy = nullptr;
  if (fromPrefab) {
    VPrefabInstanceInfo info;
    info.m_vInstancePos = position;
    info.m_vInstanceEuler = orientation;
    // The prefab must spawn and its first instance must be a VantelBaseEntity; otherwise nothing
    // else is done.
    if (!Vantel::spawnPrefabFile(info, kBuggyPrefab) || info.m_Instances.empty() ||
        !info.m_Instances.front()->IsOfType(VantelBaseEntity::GetClassTypeId())) {
      Vision::Error.Warning("spawnPlayerBuggy: Fehler beim prefab Spawnen: %s", kBuggyPrefab);
      return nullptr;
    }
    buggy = static_cast<VantelBaseEntity*>(info.m_Instances.front());
    // A player component is added only while the slot is empty.
    if (!playerEntities_[player]) {
      auto* component = new VantelPlayer();
      component->mPlayerNumber = player;
      buggy->AddComponent(component);
    }
  } else {
    // The plain path creates the entity by class name and adds neither a player component nor
    // network setup.
    VisBaseEntity_cl* created = Vision::Game.CreateEntity("VantelBaseEntity", position);
    if (!created || !created->IsOfType(VantelBaseEntity::GetClassTypeId()))
      return nullptr;
    buggy = static_cast<VantelBaseEntity*>(created);
    buggy->SetOrientation(orientation);
  }

  // The body comes first; the chassis below needs it on the buggy before it builds its vehicle.
  spawnBuggyModule(buggy, player, BuggyModule::Body);
  // The chassis waits (bInitialise off in the prefab) until the body is on
  // the buggy, then builds its vehicle.
  if (IVObjectComponent* chassis = buggy->Components().GetComponentOfType("VantelHavokChassis")) {
    chassis->SetVariable("bInitialise", "TRUE");
    if (auto* game = dynamic_cast<VantelBaseComponent*>(chassis))
      game->onStart();
  }
  // Weapons and front ram follow; the side ram slot is not spawned here.
  spawnBuggyModule(buggy, player, BuggyModule::PrimaryWeapon);
  spawnBuggyModule(buggy, player, BuggyModule::SecondaryWeapon);
  spawnBuggyModule(buggy, player, BuggyModule::FrontRam);

  if (player == PlayerNumber::Player2) {
    // Player 2's colours: the blink technique tinted blue and the textures
    // of player 2.
    VSmartPtr<VCompiledTechnique> blink = Vision::Shaders.CreateTechnique(
        "asset_diff_deferred",
        "AlphaThreshold=0.25;FlashColor=0,0,1,1;FlashStrength=0;GlobalAmbientMultiplier=1;"
        "MaterialParams=0,2,-0.03,-0.015");
    VantelHelper::ChangeBlinkColorRecursive(buggy, blink);
    VString player2;
    player2.Format("player%i", 2);
    // Swaps textures named for player 1 for those of player 2.
    VantelHelper::ChangeTexturesByFileName(buggy, "player1", player2, true);
  }

  // Both driver figures ride along; each player keeps the other one's.
  const char* dropped = player == PlayerNumber::Player1 ? "divu" : "derizu";
  // Only the first direct child with the dropped key is disposed; a buggy without it keeps both
  // figures.
  for (int i = 0; i < buggy->GetNumChildren(); ++i) {
    VisObject3D_cl* child = buggy->GetChild(i);
    if (child && std::strcmp(child->GetObjectKey(), dropped) == 0) {
      child->DisposeObject();
      break;
    }
  }

  // Only prefab buggies in a network game get views, network physics and network input.
  if (fromPrefab && netType() != VNT_None)
    configureNetworkBuggy(buggy, player, position, orientation, flag);
  return buggy;
}

VantelBaseEntity* VantelPlayerManager::spawnBuggyModule(VantelBaseEntity* buggy, PlayerNumber::Enum player,
                                                        BuggyModule::Enum module) {
  if (!buggy || !checkPlayer(player, "spawnBuggyModule"))
    return nullptr;
  // Nothing is spawned for a module without a slot, without an inventory, or whose id names no
  // prefab file.
  const std::uint32_t* slot = globalStates_[player].getModuleSlot(module);
  if (!slot || !inventory())
    return nullptr;
  const VString file = inventory()->getPrefabFilename(*slot);
  if (file.IsEmpty())
    return nullptr;
  VPrefabInstanceInfo info;
  info.m_vInstancePos = buggy->GetPosition();
  info.m_vInstanceEuler = orientationOf(buggy);
  if (!Vantel::spawnPrefabFile(info, file.AsChar()) || info.m_Instances.empty()) {
    Vision::Error.Warning("spawnBuggyModule: Fehler beim Spawnen des Buggy Moduls: %s", file.AsChar());
    return nullptr;
  }
  // The module rides on the buggy.
  for (VisObject3D_cl* object : info.m_Instances) {
    if (!object->GetParent())
      object->AttachToParent(buggy);
  }
  VisObject3D_cl* first = info.m_Instances.front();
  // A first instance of another type returns null, though the module stays spawned and attached.
  if (!first->IsOfType(VantelBaseEntity::GetClassTypeId()))
    return nullptr;
  auto* moduleEntity = static_cast<VantelBaseEntity*>(first);
  // A front ram is marked as this player's, through its player property.
  if (module == BuggyModule::FrontRam) {
    if (VantelPlayerProperty* owner = VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(
            VantelBaseEntity::findOrCreateCompoundInterface(moduleEntity))) {
      owner->playerNumber = player;
      owner->belongsToPlayer = true;
    }
  }
  return moduleEntity;
}

void VantelPlayerManager::configureNetworkBuggy(VantelBaseEntity* buggy, PlayerNumber::Enum player,
                                                const hkvVec3& position, const hkvVec3& orientation,
                                                bool flag) {
  if (!buggy || !checkPlayer(player, "configureNetworkBuggy"))
    return;
  // The other machine drives player 1's buggy on a client and player 2's on
  // the host.
  const VNetType_e type = netType();
  // A remotely driven buggy loses local human input, and its network physics and input receive
  // instead of send.
  const bool remoteDriven = (type == VNT_Client && player == PlayerNumber::Player1) ||
                            (type == VNT_Server && player == PlayerNumber::Player2);
  if (remoteDriven) {
    if (IVObjectComponent* human = buggy->Components().GetComponentOfType("VantelHumanInput"))
      buggy->RemoveComponent(human);
  }
  auto* view = new VantelNetworkView();
  // The view is added with update mask 0; part damage travels through it, as the call below sets
  // up.
  view->SetUpdateMask(0);
  buggy->AddComponent(view);
  auto* physics = new VantelNetworkPhysics();
  buggy->AddComponent(physics);
  physics->configure(remoteDriven ? VantelNetworkPhysics::Receiving : VantelNetworkPhysics::Sending);
  auto* input = new VantelNetworkInput();
  buggy->AddComponent(input);
  input->configure(remoteDriven ? VantelNetworkInput::Receiving : VantelNetworkInput::Sending);
  // The damage of the buggy's parts travels through the buggy's view; on a
  // client only the host's blocks change it.
  VantelDamageable::tieChildrenToNetworkEntity(buggy, type == VNT_Client);
  // Health and torvalen come from the level figures; the drain is left as it is, so the code below
  // decides it.
  restoreRespawnedBuggy(buggy, player, false);
  // Added when spawnPlayerBuggy skipped it because the slot was occupied.
  if (!playerComponentOf(buggy)) {
    auto* component = new VantelPlayer();
    component->mPlayerNumber = player;
    buggy->AddComponent(component);
  }
  // The host's respawn lets the new buggy's torvalen drain (resetPlayer);
  // the joiner's buggy of that respawn does so too: kept from draining, it
  // would never run dry with the host's, and the joiner's level would not
  // end with the host's.
  if (type == VNT_Client && flag) {
    if (VantelPlayer* component = playerComponentOf(buggy))
      component->setTorvalenDecreaseSuspended(false);
  }
  if (type == VNT_Server) {
    RakNet::RakPeerInterface* peer = VRakNetManager::GlobalManager().m_pRakPeer;
    RakNet::BitStream stream(48);
    // The client's spawn command carries, in order: the command, the view's network id, position,
    // orientation and the flag.
    stream.Write(static_cast<unsigned char>(ServerCommandMessage));
    stream.Write(static_cast<std::int32_t>(remoteDriven ? ServerCommand::SpawnPlayer2Buggy
                                                        : ServerCommand::SpawnPlayer1Buggy));
    stream.Write(view->getNetworkId());
    stream.Write(position);
    stream.Write(orientation);
    stream.Write(flag);
    if (peer)
      peer->Send(&stream, HIGH_PRIORITY, RELIABLE_ORDERED, 3, RakNet::UNASSIGNED_SYSTEM_ADDRESS, true);
  }
  if (VantelStateMachine::sGlobalManager)
    VantelStateMachine::sGlobalManager->unSetState(VantelStates::DisableGUI);
}

void VantelPlayerManager::spawnNetworkBuggies() {
  for (int p = 0; p < 2; ++p) {
    VisTypedEngineObject_cl* point = networkSpawnPoints_[p];
    // Spawn points that are not 3D objects are skipped.
    if (!point || !point->IsOfType(VisObject3D_cl::GetClassTypeId()))
      continue;
    auto* spawn = static_cast<VisObject3D_cl*>(point);
    VantelBaseEntity* buggy = spawnPlayerBuggy(spawn->GetPosition(), orientationOf(spawn),
                                               static_cast<PlayerNumber::Enum>(p), true, false);
    // The level's script hears of the level-start buggy as in a game at one
    // machine (its music, the torvalen drain, the difficulty's enemies).
    if (point->IsOfType(VantelPlayerSpawnerEntity::GetClassTypeId()))
      static_cast<VantelPlayerSpawnerEntity*>(point)->raiseOnSpawn(buggy);
  }
  // The waiting state ends after both players were tried, whether or not a buggy appeared.
  if (VantelStateMachine::sGlobalManager)
    VantelStateMachine::sGlobalManager->unSetState(VantelStates::WaitingForPlayer);
}

void VantelPlayerManager::preloadPlayerBuggyResources() {
  Vision::Error.SystemMessage("Preloading Buggy Resources!");
  VantelResourceManager* resources = VantelResourceManager::sGlobalManager;
  if (!resources)
    return;
  resources->schedulePrefabResourceSnapshot(kBuggyPrefab);
  // One player in a single-player game, two in multiplayer; the side ram is not preloaded.
  const int players = isStateSet(VantelStates::Multiplayer) ? 2 : 1;
  // The loop stops at once without an inventory manager.
  for (int p = 0; p < players && inventory(); ++p) {
    const PlayerGlobalState& g = globalStates_[p];
    for (std::uint32_t id : {g.buggyId, g.frontRamId, g.primaryWeaponId, g.secondaryWeaponId}) {
      const VString file = inventory()->getPrefabFilename(id);
      if (!file.IsEmpty())
        resources->schedulePrefabResourceSnapshot(file.AsChar());
    }
  }
}

void VantelPlayerManager::scheduleTemporaryDeathReset(const hkvVec3& position, PlayerNumber::Enum player) {
  const SectorInterpolationParams params =
      VantelSectorMapper::sGlobalManager
          ? VantelSectorMapper::sGlobalManager->getSectorInterpolationFromWorldPos(position.getAsVec2())
          : SectorInterpolationParams();
  // Progress -1 means the position lies on no sector; nothing is scheduled.
  if (params.progress == -1.0f) {
    Vision::Error.Warning(
        "Temporary Death Reset Position liegt nicht auf den Sektoren! Kann den Spieler nicht "
        "zurücksetzen...");
    return;
  }
  // The position's height becomes the respawn height.
  scheduleTrackReset(params.progress, position.z, player);
}

void VantelPlayerManager::scheduleTrackReset(float progress, float height, PlayerNumber::Enum player) {
  pendingResetHeight_ = height;
  pendingResetProgress_ = progress;
  resetCountdown_ = 1.0f;
  // A second schedule while one is pending widens it to Both, even for the same player; the latest
  // progress and height win and the countdown restarts at one second. startPendingRespawn later
  // drops players marked dead.
  pendingResetPlayer_ = pendingResetPlayer_ == PlayerNumber::NoPlayer ? player : PlayerNumber::Both;
}

void VantelPlayerManager::removePlayerBuggy(int player) {
  VantelBaseEntity* buggy = playerEntities_[player];
  if (!buggy)
    return;
  // The player component goes first, then the client's copy, then the entity.
  if (VantelPlayer* component = playerComponentOf(buggy))
    buggy->RemoveComponent(component);
  // The client's copy goes too.
  if (auto* view = buggy->Components().GetComponentOfType<VantelNetworkView>())
    view->sendRemoveMessage();
  buggy->Remove();
  // The slot is cleared only if it still holds this buggy.
  if (playerEntities_[player] == buggy)
    playerEntities_[player] = nullptr;
}

void VantelPlayerManager::restoreRespawnedBuggy(VantelBaseEntity* buggy, int player, bool enableDrain) {
  VantelCompoundInterface* compound = VantelBaseEntity::findOrCreateCompoundInterface(buggy);
  const PlayerLevelState& s = levelStates_[player];
  if (auto* info = VantelCompoundInterface::getOrCreateProperty<VantelDamageInfoProperty>(compound))
    info->damage = info->maxDamage * (1.0f - s.healthFraction);
  if (auto* torvalen = VantelCompoundInterface::getOrCreateProperty<VantelTorvalenProperty>(compound))
    torvalen->current = std::min(torvalen->maximum, torvalen->maximum * s.torvalenFraction);
  if (enableDrain) {
    if (VantelPlayer* component = playerComponentOf(buggy))
      component->setTorvalenDecreaseSuspended(false);
  }
}

void VantelPlayerManager::resetPlayer(const hkvVec3& position, const hkvVec3& orientation,
                                      PlayerNumber::Enum player) {
  if (!isPlayerIndex(player))
    return;
  // Every machine removes the old buggy; only the host and a game at one machine spawn the new
  // one, whose spawn command then reaches the client.
  removePlayerBuggy(player);
  if (netType() == VNT_Client)
    return;
  // A respawned buggy gets its level health and torvalen and drains torvalen at once.
  if (VantelBaseEntity* buggy = spawnPlayerBuggy(position, orientation, player, true, true))
    restoreRespawnedBuggy(buggy, player, true);
}

void VantelPlayerManager::resetPlayers(float progress, float height) {
  pendingResetProgress_ = progress;
  // Every living player: with a buggy, or fallen and waiting for one.
  auto pending = [&](int p) { return pendingResetPlayer_ == p || pendingResetPlayer_ == PlayerNumber::Both; };
  unsigned players = 0;
  for (int p = 0; p < 2; ++p) {
    // A player counts when it has a buggy or waits for one and is not marked dead; player 2 only
    // in multiplayer.
    if ((playerEntities_[p] || pending(p)) && !levelStates_[p].isDead &&
        (p == 0 || isStateSet(VantelStates::Multiplayer)))
      players |= 1u << p;
  }
  putBackOnTrack(progress, height, players);
  // Any pending respawn is consumed by this reset.
  pendingResetProgress_ = kNoPendingReset;
  pendingResetPlayer_ = PlayerNumber::NoPlayer;
}

VantelPlayerManager::PutBackPlace VantelPlayerManager::putBackPlace(float progress, float height) const {
  // Single-player buggies go to the middle of the road (0.5); in multiplayer player 1 is at 0.4
  // and player 2 at 0.6.
  const float lateral = isStateSet(VantelStates::SinglePlayer) ? 0.5f : 0.4f;
  PutBackPlace place;
  // The progress may move forward along the track to road a buggy can stand on and drive off from.
  place.progress = groundedResetProgress(progress, lateral, height);
  hkvVec3 position, direction;
  const VantelSectorMapper* sectors = VantelSectorMapper::sGlobalManager;
  if (sectors)
    sectors->getWorldPosAndDirection(place.progress, lateral, position, direction);
  // The asked height replaces the track's height.
  position.z = height;
  // The yaw is the direction's angle minus 90 degrees: a track running along +y gives yaw 0, one
  // along +x gives -90.
  const float yaw = hkvMath::radToDeg(std::atan2(direction.y, direction.x) - std::atan2(1.0f, 0.0f));
  place.orientation.set(yaw, 0.0f, 0.0f);
  place.places[0] = place.places[1] = position;
  // Without a sector mapper both players share player 1's place.
  if (sectors) {
    SectorInterpolationParams beside;
    beside.progress = place.progress;
    beside.lateral = 0.6f;
    const hkvVec2 at = sectors->getWorldPosFromSectorInterpolation(beside);
    place.places[1].set(at.x, at.y, height);
  }
  return place;
}

unsigned VantelPlayerManager::putBackOnTrack(float progress, float height, unsigned players) {
  const PutBackPlace place = putBackPlace(progress, height);
  unsigned missing = 0;
  for (int p = 0; p < 2; ++p) {
    if (!(players & (1u << p)))
      continue;
    resetPlayer(place.places[p], place.orientation, static_cast<PlayerNumber::Enum>(p));
    // Success is judged by whether the slot holds a buggy afterwards; the returned mask names the
    // players without one.
    if (playerEntities_[p])
      Vision::Error.SystemMessage("player %d put back on the track", p + 1);
    else
      missing |= 1u << p;
  }
  if (console())
    console()->Print("resetted players");
  return missing;
}

namespace {
// The first hit of level geometry along a ray; other bodies (buggies,
// enemies, wrecks, movers) are passed through.
struct GroundRay : VisPhysicsRaycastBase_cl {
  bool onHit(const VisPhysicsHit_cl& hit) override {
    // Returning true passes this hit and goes on; the first static hit is kept and stops the cast.
    if (!hit.isStaticGeometry)
      return true;
    hitGround = true;
    ground = hit;
    return false;
  }
  bool hitGround = false;
  VisPhysicsHit_cl ground;
};
} // namespace

float VantelPlayerManager::gapRunUp(float gap, float drop, float slope, float climb) {
  // Leaving the lip at speed v along its slope, the buggy comes down at the
  // far side when drop + gap * slope = fall * gap² / (2 v² cos²). On level
  // road before the kicker it needs v² + 2 * fall * climb; between the
  // table's rows the square of the speed grows with the way.
  const float over = drop + gap * slope;
  // A far side at or above the launch line, or a NaN, cannot be cleared: infinity.
  if (!(over > 0.0f))
    return std::numeric_limits<float>::infinity();
  // cos² of the lip's angle from its slope, as 1 / (1 + tan²).
  const float cos2 = 1.0f / (1.0f + slope * slope);
  const float needed = RespawnFall * gap * gap / (2.0f * cos2 * over) + 2.0f * RespawnFall * climb;
  float before = 0.0f;
  // Row 0 is never read: the first interval runs from rest. The step counts whole rows and
  // interpolates linearly in the speed's square, so needed halfway between rows i-1 and i gives
  // RespawnRunUpStep * (i - 0.5). Beyond the last row the result is infinity.
  for (std::size_t i = 1; i < std::size(RespawnRunUpKmh); ++i) {
    const float speed = RespawnRunUpKmh[i] / 3.6f;
    const float reached = speed * speed;
    if (needed <= reached)
      return RespawnRunUpStep *
             (static_cast<float>(i - 1) + std::max(0.0f, needed - before) / (reached - before));
    before = reached;
  }
  return std::numeric_limits<float>::infinity();
}

float VantelPlayerManager::groundedResetProgress(float progress, float lateral, float height) const {
  const VantelSectorMapper* sectors = VantelSectorMapper::sGlobalManager;
  vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance();
  // The asked progress is kept without a ready mapper with positive length, without physics, or
  // when the height is not above the death height.
  if (!sectors || !sectors->isSectormapperReady() || !(sectors->totalLength > 0.0f) || !physics ||
      !(height > deathHeight_))
    return progress;
  // Progress per metre: a track 2000 long gives 0.0005.
  const float metre = 1.0f / sectors->totalLength;
  // The point of the track `m` metres along it from the asked place.
  auto pointAt = [&](float m, hkvVec2& xy) {
    SectorInterpolationParams at;
    at.progress = progress + m * metre;
    at.lateral = lateral;
    // Progress outside [0, 1) and a (-1, -1) answer mean there is no track point.
    if (at.progress < 0.0f || at.progress >= 1.0f)
      return false;
    xy = sectors->getWorldPosFromSectorInterpolation(at);
    return !(xy.x == -1.0f && xy.y == -1.0f);
  };
  // The first level geometry straight down at `xy` between two heights.
  auto groundBetween = [&](const hkvVec2& xy, float top, float bottom, GroundRay& ray) {
    ray.vRayStart.set(xy.x, xy.y, top);
    ray.vRayEnd.set(xy.x, xy.y, bottom);
    // The ray is limited to the static geometry layer on top of GroundRay's own filter.
    ray.iCollisionBitmask = vHavokPhysicsModule::StaticGeometryLayer;
    physics->PerformRaycast(&ray);
    return ray.hitGround;
  };
  // Road at `m` metres, and its height.
  auto roadAt = [&](int m, float& z) {
    hkvVec2 xy;
    GroundRay ray;
    // Looks down from the respawn height to RespawnRoadReach below it, never under the death
    // height.
    if (!pointAt(m, xy) || !groundBetween(xy, height, std::max(deathHeight_, height - RespawnRoadReach), ray))
      return false;
    z = ray.ground.vImpactPoint.z;
    // Road a buggy can stand on, not the side of a pit.
    return ray.ground.vImpactNormal.z >= RespawnRoadNormalZ;
  };
  // Whether the road ahead of a buggy standing at `m` on road at height `z`
  // climbs more steeply than it drives off from rest: anywhere from a
  // buggy's length to RespawnClimbAhead metres ahead higher than
  // RespawnMaxClimb per metre of the way from there (a kicker up to its
  // lip). Over shorter ways the road's own tilts between its cross-sections
  // count too much.
  auto climbsTooSteeply = [&](int m, float z) {
    hkvVec2 from, xy;
    if (!pointAt(m, from))
      return false;
    for (int ahead = RespawnRoadAhead; ahead <= RespawnClimbAhead && pointAt(m + ahead, xy); ++ahead) {
      // The allowed height grows with the flat distance: standing at z 10 with RespawnMaxClimb
      // 0.3, a point 5 m away allows 11.5.
      const float limit = z + RespawnMaxClimb * (xy - from).getLength();
      GroundRay ray;
      // Any static geometry from the limit up to RespawnRoadReach above it means the road climbs
      // too steeply.
      if (groundBetween(xy, limit + RespawnRoadReach, limit, ray))
        return true;
    }
    return false;
  };
  // The road at `m` metres, at most a little above `z` and no deeper than
  // RespawnRoadReach below it: the way on from road at that height.
  auto roadOnFrom = [&](float m, float z, float& at) {
    hkvVec2 xy;
    GroundRay ray;
    // Road must lie between one unit above the given height and RespawnRoadReach below it, and be
    // flat enough to stand on.
    if (!pointAt(m, xy) || !groundBetween(xy, z + 1.0f, z - RespawnRoadReach, ray) ||
        ray.ground.vImpactNormal.z < RespawnRoadNormalZ)
      return false;
    at = ray.ground.vImpactPoint.z;
    return true;
  };
  // Where the road, found at `road` and not at `hole`, ends or starts
  // between them (to a few centimetres), and its height there.
  auto edgeBetween = [&](float road, float hole, float z, float& edgeZ) {
    edgeZ = z;
    // Six halvings shrink a 1 m interval to 1/64 m, about 1.6 cm; edgeZ follows the road as its
    // end moves.
    for (int i = 0; i < 6; ++i) {
      const float middle = 0.5f * (road + hole);
      float at;
      if (roadOnFrom(middle, edgeZ, at)) {
        road = middle;
        edgeZ = at;
      } else {
        hole = middle;
      }
    }
    return road;
  };
  // The next jump's gap ahead of a buggy at `m` on road at height `z`
  // within RespawnRunUpMetres: where its lip and its far side lie, and the
  // run-up a buggy needs from rest to clear it. A hole without road after
  // it within RespawnGapMetres is no gap.
  struct Gap {
    bool found = false;
    float lip = 0.0f, far = 0.0f, runUp = 0.0f;
  };
  auto gapAhead = [&](int m, float z) {
    Gap next;
    float road = static_cast<float>(m), roadZ = z, at;
    // Walks ahead a metre at a time, following the road's height; the first metre without road is
    // the hole.
    for (int ahead = 1; ahead <= RespawnRunUpMetres; ++ahead) {
      const float hole = static_cast<float>(m + ahead);
      hkvVec2 xy;
      // The track ends before any hole: no gap.
      if (!pointAt(hole, xy))
        return next;
      if (roadOnFrom(hole, roadZ, at)) {
        road = hole;
        roadZ = at;
        continue;
      }
      float lipZ, farZ;
      const float lip = edgeBetween(road, hole, roadZ, lipZ);
      // Road beyond the hole must be reachable from the lip's height: at most one unit above it,
      // at most RespawnRoadReach below it.
      for (int over = 1; over <= RespawnGapMetres; ++over) {
        const float after = hole + static_cast<float>(over);
        if (!roadOnFrom(after, lipZ, at))
          continue;
        // Bisects backwards, from the road found toward the hole before it, for the far side's
        // start.
        const float far = edgeBetween(after, after - 1.0f, at, farZ);
        float behindZ;
        // The lip's rise over the metre before it; without road there it counts as flat.
        const float slope = roadOnFrom(lip - 1.0f, lipZ, behindZ) ? lipZ - behindZ : 0.0f;
        next.found = true;
        next.lip = lip;
        next.far = far;
        // The gap is far minus lip, the drop is the lip's height above the far side, the climb the
        // lip's height above the standing place.
        next.runUp = gapRunUp(far - lip, lipZ - farZ, slope, lipZ - z);
        return next;
      }
      // A hole without road within RespawnGapMetres is a drop, not a gap: found stays false.
      return next;
    }
    return next;
  };
  // The first place with road under the whole buggy from which it drives
  // off.
  constexpr int needed = RespawnRoadBehind + RespawnRoadAhead + 1;
  const int last = RespawnGroundSearchMetres + RespawnRoadAhead;
  // Heights of every metre scanned, indexed by m + RespawnRoadBehind.
  std::vector<float> heights(static_cast<std::size_t>(last + RespawnRoadBehind + 1), 0.0f);
  Gap gap, shortOfAGap;
  int run = 0;
  for (int m = -RespawnRoadBehind; m <= last; ++m) {
    float& z = heights[static_cast<std::size_t>(m + RespawnRoadBehind)];
    // A metre without road ends the run; a height change above RespawnRoadStep restarts it at this
    // metre.
    if (!roadAt(m, z))
      run = 0;
    else if (run > 0 &&
             std::fabs(z - heights[static_cast<std::size_t>(m - 1 + RespawnRoadBehind)]) > RespawnRoadStep)
      run = 1; // a step (a kicker's lip): the buggy would lie across its edge
    else
      ++run;
    if (run < needed)
      continue;
    // The candidate stands RespawnRoadAhead metres behind the scan, so its run covers moved -
    // RespawnRoadBehind to moved + RespawnRoadAhead. With behind 2 and ahead 3, six metres are
    // needed and a first full run at m = 3 gives moved 0.
    const int moved = m - RespawnRoadAhead;
    const float standing = heights[static_cast<std::size_t>(moved + RespawnRoadBehind)];
    if (climbsTooSteeply(moved, standing))
      continue;
    // The gap ahead of the first place asked for it holds for every place
    // up to its lip.
    if (!gap.found || !(static_cast<float>(moved) < gap.lip))
      gap = gapAhead(moved, standing);
    // A lip nearer than the needed run-up skips this place; an unclearable gap (infinite run-up)
    // skips every place before its lip.
    if (gap.found && gap.lip - static_cast<float>(moved) < gap.runUp) {
      shortOfAGap = gap;
      continue;
    }
    // moved is never negative, so the respawn never goes back along the track; these messages only
    // report a move forward.
    if (moved > 0 && shortOfAGap.found)
      Vision::Error.SystemMessage("respawn moved %d m along the track: short of the %.1f m run-up a buggy "
                                  "needs from rest to clear the "
                                  "%.1f m gap after the lip at %.1f m, at progress %f",
                                  moved, static_cast<double>(shortOfAGap.runUp),
                                  static_cast<double>(shortOfAGap.far - shortOfAGap.lip),
                                  static_cast<double>(progress * sectors->totalLength + shortOfAGap.lip),
                                  static_cast<double>(progress));
    else if (moved > 0)
      Vision::Error.SystemMessage(
          "respawn moved %d m along the track: no road to set a buggy down on at progress %f", moved,
          static_cast<double>(progress));
    return progress + static_cast<float>(moved) * metre;
  }
  // No place in the searched stretch: the asked progress is kept.
  return progress;
}
