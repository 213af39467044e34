/*
 * Drives one player's buggy component: after each physics step it drains and shares torvalen,
 * updates the HUD panel and mirrors position, track progress, health and torvalen into
 * VantelPlayerManager. attachToCompound gathers the sibling properties and interface callers that
 * the step, damage and death methods read after null checks, and detachFromCompound clears them
 * again. Deaths reach the player through onDie and takeDamage as a listener of the compound's
 * callers, and falls go through handleFall as either a temporary death with a scheduled reset or a
 * final one. In network games the server decides torvalen and falls and sends them as data blocks
 * that clients apply in handleDataBlock.
 */
#include "players/VantelPlayer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "combat/VantelCollectable.h"
#include "combat/VantelDamageInfoProperty.h"
#include "combat/VantelDamageable.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/net/VMessageSettings.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "multiplayer/NetworkDataBlock.h"
#include "net/BitStream.h"
#include "physics/binding/vHavokRigidBody.h"
#include "players/VantelInputProperty.h"
#include "players/VantelPhysicalProperty.h"
#include "players/VantelPlayerDataObject.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelPlayerProperty.h"
#include "players/VantelSectorMapper.h"
#include "players/VantelTorvalenProperty.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/camera/VantelDeathCam.h"
#include "presentation/gui/VantelInGameGUI.h"
#include "replication-plugin/DataBlockInfo.h"
#include "replication-plugin/VRakNetManager.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelBoostProperty.h"
#include "vehicles/VantelChassisInfoProperty.h"

VTYPE_IMPLEMENT(VantelPlayer, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelPlayer)

VisCallback_cl VantelPlayer::OnPlayerDied;
VisCallback_cl VantelPlayer::OnPlayerDeathByZ;
VisCallback_cl VantelPlayer::OnTorvalenShared;

namespace {
// Written first by Serialize and checked by readVersion on load.
constexpr std::uint8_t kArchiveVersion = 2;
// Both the property's maximum and, since torvalenStep drains dt per second, the seconds a full
// tank lasts without pick-ups.
constexpr float kMaxTorvalen = 60.0f;
// Die types (DamageType values) and "caused by nobody".
constexpr int kDieZone = 2;
constexpr int kDieTorvalenEmpty = 3;
constexpr int kDieDeathByZ = 4;
constexpr int kNobody = 2;
// Speeds between which the recorded track progress starts to trail the
// buggy: 160 and 200 km/h.
constexpr float kLagStartSpeed = 44.444447f;
constexpr float kLagFullSpeed = 55.555557f;
constexpr const char* kTorvalenPrefab = "prefabs/collectables/torvalen.vprefab";

// The side this process plays in a network game; client, server and other values gate
// changeTorvalen, the fall methods and the torvalen a shared pick-up carries.
VNetType_e netType() {
  return VRakNetManager::GlobalManager().GetNetType();
}

// False while no state machine exists, so shareStep does nothing then.
bool isStateSet(VantelStates::Enum state) {
  return VantelStateMachine::sGlobalManager && VantelStateMachine::sGlobalManager->isStateSet(state);
}

// Null for a null object or one without a rigid body component, so callers only need one check.
vHavokRigidBody* rigidBodyOf(VisTypedEngineObject_cl* object) {
  return object ? static_cast<vHavokRigidBody*>(
                      object->Components().GetComponentOfBaseType(vHavokRigidBody::GetClassTypeId()))
                : nullptr;
}

// Silently does nothing without a sound manager.
void triggerSound(const char* event) {
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->triggerSound(event, 1.0f, nullptr);
}

// 0 without a timer, which makes the rant cooldown in takeDamage measure from time 0.
double engineTime() {
  return Vision::GetTimer() ? Vision::GetTimer()->GetTime() : 0.0;
}
} // namespace

// Exposes mPlayerNumber to the editor as an enum of Player1 and Player2, defaulting to Player1.
void VantelPlayer::VantelPlayer_BuildVarList(VisVariableList_cl* vars) {
  vars->AddEnum("mPlayerNumber", &VantelPlayer::mPlayerNumber, "Player1/Player2", "Player1",
                "Welcher Player steuert diesen Buggy?");
}

// The blend that torvalenStep lets run once the tank is empty; death comes only when it finishes.
VantelPlayer::VantelPlayer() {
  m_emptyTorvalenBlender.setTime(5.0f);
}

// Deregisters again in case the component is destroyed without onStop, so the callback never
// reaches a deleted object.
VantelPlayer::~VantelPlayer() {
  Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
}

BOOL VantelPlayer::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

// The base component moves from the previous owner to the new one before the engine base records
// the new owner.
void VantelPlayer::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

// Saves the version byte and the player number as a 32-bit int; loading reads them back in the
// same order and stops at the first archive error.
void VantelPlayer::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << static_cast<std::int32_t>(mPlayerNumber);
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelPlayer", " Komponente"))
    return;
  std::int32_t player = 0;
  ar >> player;
  if (ar.hasError())
    return;
  // Any other stored number fails the archive instead of being cast into the enum.
  if (player != PlayerNumber::Player1 && player != PlayerNumber::Player2) {
    ar.fail("VantelPlayer: player number %d is neither Player1 nor Player2", player);
    return;
  }
  mPlayerNumber = static_cast<PlayerNumber::Enum>(player);
}

void VantelPlayer::onStart() {
  // From here on physicsStep runs after every Havok update through OnHandleCallback.
  Vantel::VantelAfterHavokUpdateCallback.RegisterCallback(this);
  if (VantelPlayerManager::sGlobalManager)
    VantelPlayerManager::sGlobalManager->initPlayer(mPlayerNumber, m_owner);
  // Per-run values: the shareable amount needs the tank strictly above 1.5, and the first share
  // may come 0.1 time units after start.
  m_wreckFriction = 0.8f;
  m_shareTimer = 0.1f;
  m_shareAmount = 1.5f;
  m_alive = true;
  m_lastTorvalenSendTime = 0;
}

void VantelPlayer::onStop() {
  Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
  if (VantelPlayerManager::sGlobalManager)
    VantelPlayerManager::sGlobalManager->deInitPlayer(mPlayerNumber, m_owner);
}

void VantelPlayer::attachToCompound(VantelCompoundInterface* compound) {
  using CI = VantelCompoundInterface;
  // AppendOnce keeps a repeated attach from registering this player twice on either caller.
  m_takeDamageCaller = CI::getOrCreateInterfaceCaller<VantelTakeDamageInterfaceCaller>(compound);
  m_onDieCaller = CI::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(compound);
  if (m_takeDamageCaller)
    m_takeDamageCaller->listeners.AppendOnce(this);
  if (m_onDieCaller)
    m_onDieCaller->listeners.AppendOnce(this);
  m_physical = CI::getOrCreateProperty<VantelPhysicalProperty>(compound);
  m_damageInfo = CI::getOrCreateProperty<VantelDamageInfoProperty>(compound);
  m_boost = CI::getOrCreateProperty<VantelBoostProperty>(compound);
  m_torvalen = CI::getOrCreateProperty<VantelTorvalenProperty>(compound);
  m_input = CI::getOrCreateProperty<VantelInputProperty>(compound);
  m_chassisInfo = CI::getOrCreateProperty<VantelChassisInfoProperty>(compound);
  m_playerProperty = CI::getOrCreateProperty<VantelPlayerProperty>(compound);
  // Asks the rigid body to publish its motion, which mirrorLevelState and shareStep read.
  if (m_physical)
    m_physical->requested = 1;
  if (m_torvalen) {
    // The tank starts at the fraction the manager kept for this player, 1 without a manager: 0.5
    // gives 30, and fractions above 1 are capped at 60.
    float fraction = 1.0f;
    if (VantelPlayerManager::sGlobalManager)
      fraction = VantelPlayerManager::sGlobalManager->getPlayerLevelState(mPlayerNumber).torvalenFraction;
    m_torvalen->maximum = kMaxTorvalen;
    m_torvalen->current = std::min(kMaxTorvalen, kMaxTorvalen * fraction);
  }
  if (m_playerProperty) {
    m_playerProperty->playerNumber = mPlayerNumber;
    m_playerProperty->belongsToPlayer = true;
  }
  // The buggy's damageable attached before the buggy became a player's and
  // took the factors of an enemy: it scales its maximum as a player's.
  if (m_takeDamageCaller) {
    // Each damageable listener on the take-damage caller rescales, so the loop must run after this
    // player set its property's playerNumber.
    for (int i = 0; i < m_takeDamageCaller->listeners.GetLength(); ++i) {
      if (auto* damageable = dynamic_cast<VantelDamageable*>(m_takeDamageCaller->listeners.Get(i)))
        damageable->rescaleMaximum(compound);
    }
  }
}

// Clearing every pointer makes later steps and callbacks skip their property work instead of using
// properties of a compound this player left.
void VantelPlayer::detachFromCompound(VantelCompoundInterface*) {
  if (m_takeDamageCaller)
    m_takeDamageCaller->listeners.Remove(this);
  if (m_onDieCaller)
    m_onDieCaller->listeners.Remove(this);
  m_takeDamageCaller = nullptr;
  m_onDieCaller = nullptr;
  m_physical = nullptr;
  m_damageInfo = nullptr;
  m_boost = nullptr;
  m_torvalen = nullptr;
  m_input = nullptr;
  m_chassisInfo = nullptr;
  m_playerProperty = nullptr;
}

// Prefers the number on the shared player property over mPlayerNumber; any value other than
// Player2 yields Player2.
int VantelPlayer::otherPlayer() const {
  const int self = m_playerProperty ? m_playerProperty->playerNumber : mPlayerNumber;
  return self == PlayerNumber::Player2 ? PlayerNumber::Player1 : PlayerNumber::Player2;
}

// Authoritative only: clients and a negative tank keep their value. The sum is clamped to [0,
// maximum], e.g. 0.5 minus 1 gives 0.
void VantelPlayer::changeTorvalen(float delta) {
  if (!m_torvalen || m_torvalen->current < 0.0f || netType() == VNT_Client)
    return;
  m_torvalen->current = std::clamp(m_torvalen->current + delta, 0.0f, m_torvalen->maximum);
  if (netType() != VNT_Server)
    return;
  const VNetworkViewContext& context = VRakNetManager::GlobalManager().m_Context;
  const std::int64_t now = VRakNetManager::sendClockMS();
  // Sends at most once per network update interval; a change inside the interval is sent only with
  // a later change after it has passed.
  if (now - m_lastTorvalenSendTime > static_cast<std::int64_t>(context.m_iUpdateIntervalMS)) {
    sendTorvalenValue();
    m_lastTorvalenSendTime = now;
  }
}

// Reads m_torvalen without a check, so it may only run while the property is attached, as in
// changeTorvalen.
void VantelPlayer::sendTorvalenValue() {
  RakNet::BitStream block;
  block.Write(m_torvalen->current);
  VMessageSettings settings;
  settings.SetPriority(3);
  settings.SetOrderingChannel(2);
  settings.SetReliability(1);
  VRakNetManager::GlobalManager().SendDataBlockMessage(m_owner, NetworkDataBlock::TorvalenValue,
                                                       block.GetData(), block.GetNumberOfBytesUsed(), 0,
                                                       false, &settings);
}

void VantelPlayer::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only the after-Havok callback counts; the step uses the last Havok step duration, or 1/60
  // without a Havok manager.
  if (data && data->m_pSender == &Vantel::VantelAfterHavokUpdateCallback)
    physicsStep(HavokManager::sGlobalManager ? HavokManager::sGlobalManager->mLastStepDuration
                                             : 1.0f / 60.0f);
}

void VantelPlayer::physicsStep(float dt) {
  if (!m_owner)
    return;
  // A dead or temporarily dead buggy neither drains nor shares, but its level state is still
  // mirrored.
  if (m_alive && !m_temporarilyDead)
    torvalenStep(dt);
  mirrorLevelState(dt);
}

void VantelPlayer::torvalenStep(float dt) {
  if (!m_torvalenDecreaseSuspended)
    changeTorvalen(-dt);
  shareStep(dt);
  // While the tank holds anything the blender is restarted from zero each step, so the die call
  // needs an empty tank for the whole blend; it repeats each step until onDie clears m_alive.
  if (!m_torvalenDecreaseSuspended && m_torvalen) {
    m_emptyTorvalenBlender.update(dt);
    if (m_torvalen->current > 0.0f) {
      m_emptyTorvalenBlender.setToZero();
      m_emptyTorvalenBlender.blendToOne();
    } else if (m_emptyTorvalenBlender.isFinishedBlending() && m_alive && m_onDieCaller) {
      m_onDieCaller->callOnDie(kDieTorvalenEmpty, kNobody);
    }
  }
  // The HUD panel's values: the boost charge with a jitter in [-0.1, 0.1)
  // from the shared helper generator, and the secondary weapon's gauge.
  const float jitter = VantelHelper::sfrand() * 0.1f;
  m_combiMeterValue = (m_boost ? m_boost->charge : 0.0f) + jitter;
  m_secondaryWeaponValue = m_playerProperty ? m_playerProperty->displayValue : 0.0f;
  if (VantelInGameGUI* hud = VantelInGameGUI::sGlobalManager) {
    const int index = mPlayerNumber == PlayerNumber::Player2 ? 1 : 0;
    if (VantelHUDPlayerPanel* panel = hud->panels[index]) {
      panel->combiMeterValue = m_combiMeterValue;
      panel->secondaryWeaponValue = m_secondaryWeaponValue;
    }
  }
  // A happy shout when the buggy leaves the ground going up fast.
  if (m_chassisInfo) {
    const std::int32_t airborne = m_chassisInfo->airborne;
    // Fires only on the step airborne changes from 0 to nonzero, with upward speed above 10.
    if (m_lastAirborne == 0 && airborne != 0 && m_physical && m_physical->linearVelocity.z > 10.0f)
      triggerSound("audio/sfx/characters/derizu/shout_happy");
    m_lastAirborne = airborne;
  }
}

// The timer keeps counting below zero while a share is refused, so the next accepted request goes
// out at once; after a share the next one waits 0.15.
void VantelPlayer::shareStep(float dt) {
  if (!isStateSet(VantelStates::Multiplayer) || !m_alive)
    return;
  m_shareTimer -= dt;
  if (m_shareTimer > 0.0f)
    return;
  VantelPlayerManager* manager = VantelPlayerManager::sGlobalManager;
  const auto other = static_cast<PlayerNumber::Enum>(otherPlayer());
  // A share needs a living partner, a pressed share input and a tank strictly above the share
  // amount: with 1.5 shared, a tank of exactly 1.5 refuses.
  if (!manager || manager->getPlayerLevelState(other).isDead || !m_input || m_input->shareRequest == 0 ||
      !m_torvalen || !(m_torvalen->current > m_shareAmount))
    return;
  changeTorvalen(-m_shareAmount);
  // The pick-up that carries the torvalen over: it flies to the partner and
  // pays only the partner (not doubled, not shared).
  VisTypedEngineObject_cl* spawned = Vantel::SpawnPrefab(m_owner->GetPosition(), m_owner->GetOrientation(),
                                                         kTorvalenPrefab, 0.0f, hkvVec3(), false, false);
  auto* pickup = spawned ? spawned->Components().GetComponentOfType<VantelCollectable>() : nullptr;
  if (pickup) {
    // On a client changeTorvalen above left the tank alone, so the pick-up carries nothing there;
    // the server's torvalen reaches the partner.
    pickup->mTorvalen = netType() == VNT_Client ? 0.0f : m_shareAmount;
    pickup->setCollectedByPlayer(other, true);
    pickup->setSharedReward(false);
    VantelPlayerDataObject shared(&OnTorvalenShared, this, m_shareAmount);
    OnTorvalenShared.TriggerCallbacks(&shared);
    // Thrown towards the partner, on top of the buggy's own motion.
    const int self = 1 - other;
    hkvVec3 towards = manager->getPlayerLevelState(other).position -
                      manager->getPlayerLevelState(static_cast<PlayerNumber::Enum>(self)).position;
    // The height difference counts in the normalization before z is replaced by 0.8, so the throw
    // always rises at 0.8 times 15, that is 12.
    towards.normalize();
    towards.z = 0.8f;
    const hkvVec3 buggyVelocity = m_physical ? m_physical->linearVelocity : hkvVec3();
    // E.g. a buggy moving at 20 forward adds 25 to the 15 towards the partner.
    pickup->setCurrentVelocity(buggyVelocity * 1.25f + towards * 15.0f);
  }
  m_shareTimer = 0.15f;
}

void VantelPlayer::mirrorLevelState(float dt) {
  VantelPlayerManager* manager = VantelPlayerManager::sGlobalManager;
  if (!manager)
    return;
  const hkvVec3 position = m_owner->GetPosition();
  SectorInterpolationParams params;
  float inverseLength = 0.0f;
  if (const VantelSectorMapper* sectors = VantelSectorMapper::sGlobalManager) {
    params = sectors->getSectorInterpolationFromWorldPosExact(position.getAsVec2());
    inverseLength = sectors->inverseTotalLength;
  }
  const float speed = m_physical ? m_physical->speed : 0.0f;
  float f = 0.0f;
  // Below 160 km/h f is 0; between the two speeds it rises linearly: 50 gives (50 - 44.44) * 0.09
  // = 0.5, and 55.56 gives 1.
  if (speed > kLagFullSpeed)
    f = 1.0f;
  else if (speed >= kLagStartSpeed)
    f = (speed - kLagStartSpeed) * 0.09f;
  // Eases the lag towards f by 4 * dt of the gap per step, a fifteenth at 1/60, so progress does
  // not jump with speed.
  m_speedLag += (f - m_speedLag) * dt * 4.0f;
  // Full lag puts the recorded progress 8 length units of the track behind; a result below 0 wraps
  // past the start, e.g. -0.001 becomes 0.999.
  float progress = params.progress - m_speedLag * 8.0f * inverseLength;
  if (progress < 0.0f)
    progress += 1.0f;
  manager->setPlayerTrackPosition(mPlayerNumber, position, m_owner->GetRotationMatrix().getColumn(1),
                                  progress, params.lateral);
  // A zero maximum would divide by zero, so that value is left as it was.
  if (m_damageInfo && m_damageInfo->maxDamage != 0.0f)
    manager->setPlayerHealth(mPlayerNumber, 1.0f - m_damageInfo->damage / m_damageInfo->maxDamage);
  if (m_torvalen && m_torvalen->maximum != 0.0f)
    manager->setPlayerTorvalen(mPlayerNumber, m_torvalen->current / m_torvalen->maximum);
}

void VantelPlayer::takeDamage(float amount, int, int) {
  if (!m_alive || m_temporarilyDead || !m_damageInfo)
    return;
  const float remaining = m_damageInfo->maxDamage - m_damageInfo->damage;
  const double now = engineTime();
  // A rant needs 80 times the hit to exceed the damage still left and 1.5 time units since the
  // last rant: with 40 left, a hit of 0.6 (48) rants.
  if (80.0f * amount > remaining && now - m_lastRantTime > 1.5) {
    triggerSound("audio/sfx/characters/derizu/rant");
    m_lastRantTime = static_cast<float>(now);
  }
}

void VantelPlayer::onDie(int dieType, int) {
  VantelPlayerManager* manager = VantelPlayerManager::sGlobalManager;
  // handleFall sets m_temporarilyDead before its kDieDeathByZ call, so a temporary death skips
  // this block and OnPlayerDied but still swaps textures, sets friction and clears m_alive.
  if (!m_temporarilyDead && manager) {
    manager->setPlayerDead(mPlayerNumber, true);
    const auto other = static_cast<PlayerNumber::Enum>(otherPlayer());
    // The entity is removed only while the partner plays on; otherwise the wreck stays.
    if (manager->getPlayerEntity(other) && !manager->getPlayerLevelState(other).isDead && m_owner)
      m_owner->Remove();
  }
  // An empty tank keeps the normal textures and friction.
  if (dieType != kDieTorvalenEmpty) {
    VantelHelper::ChangeTexturesByFileName(m_owner, ".dds", "_dead.dds", true);
    if (vHavokRigidBody* body = rigidBodyOf(m_owner))
      body->SetFriction(m_wreckFriction);
  }
  m_alive = false;
  if (dieType != kDieDeathByZ) {
    VantelPlayerDataObject died(&OnPlayerDied, this, 0.0f);
    OnPlayerDied.TriggerCallbacks(&died);
  }
}

void VantelPlayer::SetDeathCamCloseUpEnabled(bool enabled) {
  if (!m_owner)
    return;
  // Only direct children are searched for a death camera.
  for (int i = 0; i < m_owner->GetNumChildren(); ++i) {
    VisObject3D_cl* child = m_owner->GetChild(i);
    if (!child)
      continue;
    if (auto* deathCam = child->Components().GetComponentOfType<VantelDeathCam>())
      deathCam->setCloseUpEnabled(enabled);
  }
}

// Servers and single-player games apply the fall here; clients wait for the server's block, which
// handleDataBlock passes to handleFall.
void VantelPlayer::dieTemporarilyAndReset(float penalty, const hkvVec3& position) {
  if (netType() == VNT_Client)
    return;
  FallRespawn respawn;
  respawn.position = position;
  handleFall(penalty, respawn);
  if (netType() == VNT_Server) {
    RakNet::BitStream block;
    block.Write(penalty);
    // Written as penalty then position, the order and the 16 bytes handleDataBlock expects.
    block.Write(position);
    VRakNetManager::GlobalManager().SendDataBlockMessage(m_owner, NetworkDataBlock::FellBelowWorld,
                                                         block.GetData(), block.GetNumberOfBytesUsed(), 0,
                                                         false, nullptr);
  }
}

void VantelPlayer::fallBelowDeathHeight(float penalty, float progress, float respawnHeight) {
  if (netType() == VNT_Client)
    return;
  FallRespawn respawn;
  respawn.onTrack = true;
  respawn.progress = progress;
  respawn.height = respawnHeight;
  handleFall(penalty, respawn);
  if (netType() == VNT_Server) {
    RakNet::BitStream block;
    block.Write(penalty);
    block.Write(progress);
    // Three floats, 12 bytes, read back by handleDataBlock in this order.
    block.Write(respawnHeight);
    VRakNetManager::GlobalManager().SendDataBlockMessage(m_owner, NetworkDataBlock::FellBelowWorldOnSector,
                                                         block.GetData(), block.GetNumberOfBytesUsed(), 0,
                                                         false, nullptr);
  }
}

void VantelPlayer::handleFall(float penalty, const FallRespawn& respawn) {
  if (m_temporarilyDead || !m_damageInfo)
    return;
  VantelPlayerManager* manager = VantelPlayerManager::sGlobalManager;
  VantelDamageInfoProperty& info = *m_damageInfo;
  // The penalty must leave damage strictly below the maximum: with maximum 100 and damage 70, a
  // penalty of 25 (95) is temporary, 30 (100) is final.
  if (info.maxDamage > info.damage + penalty) {
    // Set before callOnDie so that onDie treats this death as temporary.
    m_temporarilyDead = true;
    Vantel::fireWithoutData(OnPlayerDeathByZ);
    if (m_onDieCaller)
      m_onDieCaller->callOnDie(kDieDeathByZ, kNobody);
    info.damage += penalty;
    if (manager) {
      manager->setPlayerHealth(mPlayerNumber, 1.0f - info.damage / info.maxDamage);
      if (respawn.onTrack)
        manager->scheduleTrackReset(respawn.progress, respawn.height, mPlayerNumber);
      else
        manager->scheduleTemporaryDeathReset(respawn.position, mPlayerNumber);
    }
    return;
  }
  // A final fall always ends with full damage and 0 health, whatever the penalty.
  info.damage = info.maxDamage;
  SetDeathCamCloseUpEnabled(false);
  if (manager)
    manager->setPlayerHealth(mPlayerNumber, 0.0f);
  Vantel::fireWithoutData(OnPlayerDeathByZ);
  if (m_onDieCaller)
    m_onDieCaller->callOnDie(kDieZone, kNobody);
}

void VantelPlayer::MessageFunction(int id, intptr_t paramA, intptr_t paramB) {
  IVObjectComponent::MessageFunction(id, paramA, paramB);
  // For data blocks paramA holds a DataBlockInfo; other messages only go to the base.
  if (id != VRAKNET_MSG_DATABLOCK || paramA == 0)
    return;
  const auto* block = reinterpret_cast<const DataBlockInfo*>(paramA);
  handleDataBlock(block->m_iBlockID, block->m_pData, block->m_iSize);
}

void VantelPlayer::handleDataBlock(unsigned int blockId, const void* data, unsigned int size) {
  // Sizes of what the senders write: one float; a float and a position; three floats. Unknown
  // block ids are ignored before any check.
  unsigned int expected = 0;
  switch (blockId) {
  case NetworkDataBlock::TorvalenValue:
    expected = 4;
    break;
  case NetworkDataBlock::FellBelowWorld:
    expected = 16;
    break;
  case NetworkDataBlock::FellBelowWorldOnSector:
    expected = 12;
    break;
  default:
    return;
  }
  if (!data || size < expected) {
    Vision::Error.Warning("VantelPlayer: data block %u has %u bytes, %u expected; ignored", blockId, size,
                          expected);
    return;
  }
  // The stream reads straight from the block's buffer without copying, so the data must stay valid
  // during this call.
  RakNet::BitStream stream(static_cast<unsigned char*>(const_cast<void*>(data)), size, false);
  float penalty = 0.0f;
  switch (blockId) {
  case NetworkDataBlock::TorvalenValue: {
    float value = 0.0f;
    stream.Read(value);
    if (m_torvalen)
      m_torvalen->current = std::min(m_torvalen->maximum, value);
    break;
  }
  case NetworkDataBlock::FellBelowWorld: {
    FallRespawn respawn;
    stream.Read(penalty);
    stream.Read(respawn.position);
    handleFall(penalty, respawn);
    break;
  }
  // Reached only for FellBelowWorldOnSector, as the first switch returned for every other id.
  default: {
    FallRespawn respawn;
    respawn.onTrack = true;
    stream.Read(penalty);
    stream.Read(respawn.progress);
    stream.Read(respawn.height);
    handleFall(penalty, respawn);
    break;
  }
  }
}
