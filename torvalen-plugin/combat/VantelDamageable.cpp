/*
 * Keeps a unit's health as accumulated damage m_damage against mMaxDamage, mirrored into the
 * compound's VantelDamageInfoProperty. takeDamage filters by network role and damage-type mask,
 * adds the amount and runs the script's OnDamage. applyDamage then sends death through the on-die
 * caller, spawns the smoke particle below a health threshold and fires percent events; heal lowers
 * the damage again. A server sends each change as a data block, and handleDataBlock applies it on
 * the other side. attachToCompound scales the maximum, and onStart turns the smoke percentage into
 * an amount of health, once.
 */
#include "combat/VantelDamageable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "combat/DamageType.h"
#include "combat/VantelDamageInfoProperty.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/net/VMessageSettings.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/script/IVScriptManager.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelApp.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelResourceManager.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "multiplayer/NetworkDataBlock.h"
#include "net/BitStream.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelPlayerProperty.h"
#include "presentation/gui/VantelInGameGUI.h"
#include "replication-plugin/DataBlockInfo.h"
#include "replication-plugin/VRakNetManager.h"
#include "scripting/VantelLUAEvent.h"

VTYPE_IMPLEMENT(VantelDamageable, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelDamageable)

namespace {
constexpr std::uint8_t kArchiveVersion = 5;

VNetType_e netType() {
  return VRakNetManager::GlobalManager().GetNetType();
}
} // namespace

void VantelDamageable::VantelDamageable_BuildVarList(VisVariableList_cl* vars) {
  using D = VantelDamageable;
  vars->AddFloat("mMaxDamage", &D::mMaxDamage, "200.0", "Bei welcher Damage wird das DIE Event ausgelöst?");
  vars->AddInt("mDamageBitmaskSetting", &D::mDamageBitmaskSetting, "15",
               "Welche Schadenstypen sollen Schaden verursachen können? Bit0: Ram, Bit1: Shot, Bit2: Zone",
               "Bitmask");
  vars->AddFloat("mParticleDamageProzentTrigger", &D::mParticleDamageProzentTrigger, "25.0",
                 "Bei wieviel Prozent Restleben wird der Particel Effekt ausgelöst?");
  vars->AddString("vsParticleEffekt", &D::vsParticleEffekt, "", "Hoher Schaden - Partikel Effekt",
                  "filepicker(.xml)");
  vars->AddVector("mParticleOffset", &D::mParticleOffset, "0/0/0", "Particle Offset");
  vars->AddBool("mTriggerDieEvent", &D::mTriggerDieEvent, "TRUE",
                "Soll das OnDie Event ausgelöst werden? (ansonsten werden nur die OnDamagePercent Events "
                "ausgelöst)");
  vars->AddEnum("mIsPartOfBossStage", &D::mIsPartOfBossStage,
                "NotPartOfBossStage,BossStage1,BossStage2,BossStage3", "NotPartOfBossStage",
                "Soll diese Damageable teil der Lebensenergie einer Bossstage sein?");
  vars->AddBool("mApplyMultiplayerDamageFactor", &D::mApplyMultiplayerDamageFactor, "TRUE",
                "Soll dieses Damageable im Multiplayer mehr max health haben?");
}

VantelDamageable::VantelDamageable() {
  updateDamageMask();
  m_damageMask = 0x1f; // every type until the editor values or an archive say otherwise
}

VantelDamageable::~VantelDamageable() {
  // A particle still running at destruction is told to finish.
  if (m_particle)
    m_particle->SetFinished();
}

BOOL VantelDamageable::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), "Damageable", error);
}

void VantelDamageable::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelDamageable::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  // The flags go out as 32-bit ints. The load below reads the same order, with the multiplayer
  // flag last.
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mMaxDamage << mParticleDamageProzentTrigger << vsParticleEffekt
       << mParticleOffset << static_cast<std::int32_t>(mTriggerDieEvent) << mIsPartOfBossStage
       << mDamageBitmaskSetting << static_cast<std::int32_t>(mApplyMultiplayerDamageFactor);
    return;
  }
  // Every version loads; the multiplayer switch came with version 5.
  std::uint8_t version = 0;
  float maxDamage = 0.0f, trigger = 0.0f;
  VString effect;
  hkvVec3 offset;
  // The locals hold the defaults used when the archive lacks a value, so archives older than
  // version 5 keep the multiplayer factor on.
  std::int32_t dieEvent = TRUE, bossStage = 0, mask = 0, multiplayer = TRUE;
  ar >> version >> maxDamage >> trigger >> effect >> offset >> dieEvent >> bossStage >> mask;
  if (version >= 5)
    ar >> multiplayer;
  if (ar.hasError())
    return;
  // The stage must fit the four-entry editor enum; otherwise the archive is failed and no member
  // changes.
  if (bossStage < 0 || bossStage > 3) {
    ar.fail("VantelDamageable: boss stage %d is not 0 to 3", bossStage);
    return;
  }
  mMaxDamage = maxDamage;
  mParticleDamageProzentTrigger = trigger;
  vsParticleEffekt = effect;
  mParticleOffset = offset;
  mTriggerDieEvent = dieEvent;
  mIsPartOfBossStage = bossStage;
  mDamageBitmaskSetting = mask;
  mApplyMultiplayerDamageFactor = multiplayer;
  // The damage-type mask is recomputed from the loaded setting, replacing the all-types mask set
  // by the constructor.
  updateDamageMask();
}

void VantelDamageable::GetDependencies(VResourceSnapshot& snapshot) {
  IVObjectComponent::GetDependencies(snapshot);
  if (!vsParticleEffekt.IsEmpty()) {
    if (VisParticleEffectFile_cl* file =
            VisParticleGroupManager_cl::GlobalManager().LoadFromFile(vsParticleEffekt)) {
      file->GetDependencies(snapshot);
      if (VantelResourceManager::sGlobalManager)
        file->GetDependencies(VantelResourceManager::sGlobalManager->getExportSnapshot());
    }
  }
}

void VantelDamageable::attachToCompound(VantelCompoundInterface* compound) {
  using CI = VantelCompoundInterface;
  // Registers as a take-damage listener and fetches the on-die caller, listing itself there once
  // so its own onDie runs on a death.
  CI::addListener<VantelTakeDamageInterfaceCaller>(compound, this);
  m_onDieCaller = CI::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(compound);
  if (m_onDieCaller)
    m_onDieCaller->listeners.AppendOnce(this);
  // The info property starts with the current damage and the unscaled maximum; the scaled maximum
  // follows below.
  m_info = CI::getOrCreateProperty<VantelDamageInfoProperty>(compound);
  if (m_info) {
    m_info->damage = m_damage;
    m_info->maxDamage = mMaxDamage;
  }

  // Scaled in place: each attachment applies the factors again.
  m_unscaledMaxDamage = mMaxDamage;
  // Example: 200 for an enemy with the factor on, on the easiest difficulty in multiplayer, gives
  // 200 * 0.77 * 1.75 = 269.5.
  mMaxDamage *= maximumScale(compound);
  if (m_info)
    m_info->maxDamage = mMaxDamage;

  // Only stages 1 to 3 get a boss bar, at index stage - 1, and only while the game is running.
  if (mIsPartOfBossStage > 0 && isGameRunning() && VantelInGameGUI::sGlobalManager && m_info)
    VantelInGameGUI::sGlobalManager->addBossHealthBarEntry(mIsPartOfBossStage - 1, m_info);
}

float VantelDamageable::maximumScale(VantelCompoundInterface* compound) const {
  // Harder for the players on the easiest difficulty and in two-player
  // games the enemies hold out longer.
  const bool easiest =
      VantelPlayerManager::sGlobalManager && VantelPlayerManager::sGlobalManager->getDifficulty() == 0;
  const bool multiplayer = VantelStateMachine::sGlobalManager &&
                           VantelStateMachine::sGlobalManager->isStateSet(VantelStates::Multiplayer);
  float scale = 1.0f;
  VantelPlayerProperty* player = nullptr;
  // A unit counts as a player's when its compound has a player property marked belongsToPlayer.
  // Example: a player on the easiest difficulty in multiplayer gets 1.5 * 0.77 = 1.155. An enemy
  // with the factor off always gets 1.0.
  if (VantelCompoundInterface::tryGetProperty(compound, player) && player->belongsToPlayer) {
    if (easiest)
      scale *= 1.5f;
    if (multiplayer)
      scale *= 0.77f;
  } else if (mApplyMultiplayerDamageFactor) {
    if (easiest)
      scale *= 0.77f;
    if (multiplayer)
      scale *= 1.75f;
  }
  return scale;
}

void VantelDamageable::rescaleMaximum(VantelCompoundInterface* compound) {
  if (!compound)
    return;
  const float before = mMaxDamage;
  // Scaling from m_unscaledMaxDamage means repeated calls do not compound, unlike a second attach.
  mMaxDamage = m_unscaledMaxDamage * maximumScale(compound);
  // Once started, the smoke threshold is an amount of health: it keeps its
  // share of the maximum.
  if (m_started && before != 0.0f)
    mParticleDamageProzentTrigger *= mMaxDamage / before;
  if (m_info)
    m_info->maxDamage = mMaxDamage;
}

void VantelDamageable::detachFromCompound(VantelCompoundInterface* compound) {
  using CI = VantelCompoundInterface;
  // Removal mirrors the addition in attachToCompound, with the same index.
  if (mIsPartOfBossStage > 0 && m_info && isGameRunning() && VantelInGameGUI::sGlobalManager)
    VantelInGameGUI::sGlobalManager->removeBossHealthBarEntry(mIsPartOfBossStage - 1, m_info);
  CI::removeListener<VantelTakeDamageInterfaceCaller>(compound, this);
  // The on-die registration is removed together with the take-damage one.
  CI::removeListener<VantelOnDieInterfaceCaller>(compound, this);
  m_info = nullptr;
  m_onDieCaller = nullptr;
}

void VantelDamageable::onStart() {
  // The smoke file is loaded here once; applyDamage only creates instances from it.
  if (!vsParticleEffekt.IsEmpty())
    m_particleFile = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(vsParticleEffekt);
  // From here on an absolute amount of remaining health.
  mParticleDamageProzentTrigger = mMaxDamage * mParticleDamageProzentTrigger * 0.01f;
  m_started = true;
  // Blocks go to the owner until tieChildrenToNetworkEntity names a parent instead.
  m_networkEntity = m_owner;
}

void VantelDamageable::onStop() {
  if (m_particle) {
    m_particle->SetFinished();
    m_particle = nullptr;
  }
}

void VantelDamageable::setCanTakeDamage() {
  // The flag is mirrored into the info property so other holders of the property see it.
  m_canTakeDamage = true;
  if (m_info)
    m_info->canTakeDamage = true;
}

void VantelDamageable::setCanNotTakeDamage() {
  m_canTakeDamage = false;
  if (m_info)
    m_info->canTakeDamage = false;
}

void VantelDamageable::addDamageEvent(float percent, VantelLUAEvent* event) {
  DamagePercentEvent entry;
  // Stored as a fraction of damage taken: 50 becomes 0.5, which fires once damage reaches half the
  // maximum.
  entry.threshold = percent * 0.01f;
  entry.event = event;
  m_percentEvents.push_back(std::move(entry));
}

void VantelDamageable::raiseOnDamage(float amount) {
  IVScriptManager* scripts = Vision::GetScriptManager();
  // OnDamage is called on the owner's script instance with the amount as a float; without a script
  // manager or owner nothing is called.
  if (IVScriptInstance* script = scripts && m_owner ? scripts->GetScriptInstance(m_owner) : nullptr)
    script->CallFunction("OnDamage", "*f", amount);
}

// The network entity counts only while it is the owner or one of the owner's ancestors; a child no
// longer under it yields null, and sendBlock then sends nothing.
VisTypedEngineObject_cl* VantelDamageable::liveNetworkEntity() const {
  if (!m_networkEntity || !m_owner || m_networkEntity == m_owner)
    return m_networkEntity;
  for (VisObject3D_cl* up = m_owner->GetParent(); up; up = up->GetParent()) {
    if (up == m_networkEntity)
      return m_networkEntity;
  }
  return nullptr;
}

void VantelDamageable::sendBlock(unsigned int blockId, const void* words, unsigned int count,
                                 bool mustArrive) {
  VisTypedEngineObject_cl* entity = liveNetworkEntity();
  if (!entity)
    return;
  RakNet::BitStream block;
  // Example: a DamageState block holds 3 words plus the slot, 16 bytes; handleDataBlock expects 12
  // and reads the slot from bytes 12 to 15.
  const auto* values = static_cast<const std::int32_t*>(words);
  for (unsigned int i = 0; i < count; ++i)
    block.Write(values[i]);
  // Which of the entity's damageables the block is about.
  block.Write(static_cast<std::int32_t>(m_networkSlot));
  // What changes the health (the running total, a heal) must arrive, in
  // order; the script's per-hit event may be lost.
  VMessageSettings settings;
  settings.SetPriority(3);
  settings.SetOrderingChannel(2);
  settings.SetReliability(mustArrive ? 3 : 1);
  VRakNetManager::GlobalManager().SendDataBlockMessage(entity, blockId, block.GetData(),
                                                       block.GetNumberOfBytesUsed(), 0, false, &settings);
}

void VantelDamageable::tieChildrenToNetworkEntity(VisObject3D_cl* entity, bool hostDecides) {
  if (!entity)
    return;
  // Slots count from 1 among the damageable children in child order, e.g. children A (damageable),
  // B (none), C (damageable) get slots 1 and 2.
  int slot = 0;
  for (int i = 0; i < entity->GetNumChildren(); ++i) {
    VisObject3D_cl* child = entity->GetChild(i);
    auto* damageable = child ? child->Components().GetComponentOfType<VantelDamageable>() : nullptr;
    if (!damageable)
      continue;
    damageable->setNetworkEntity(entity, ++slot);
    // When the host decides, the children stop taking local damage and change only through
    // received blocks.
    if (hostDecides)
      damageable->setCanNotTakeDamage();
  }
}

void VantelDamageable::takeDamage(float amount, int damageType, int source) {
  if (!m_canTakeDamage)
    return;
  // The unit's script ("OnDamage", a percent event, "OnDie" of the on-die
  // script component) may remove this component, or every component, while
  // the hit is handled: the hit ends on a live object.
  const VSmartPtr<VantelDamageable> keepAlive = GetRefCount() > 0 ? this : nullptr;
  const VNetType_e net = netType();
  if (net == VNT_Client) {
    // Networked units change health only through the host's blocks.
    VisTypedEngineObject_cl* entity = liveNetworkEntity();
    // The network view is found by its type name; a client without one still applies the hit
    // locally.
    if (entity && entity->Components().GetComponentOfType("VantelNetworkView")) {
      setCanNotTakeDamage();
      return;
    }
  }
  // Only types from Ram to DeathByZ are masked, each by bit (1 << damageType); types outside that
  // range, such as Any, always pass.
  if (damageType >= DamageType::Ram && damageType <= DamageType::DeathByZ &&
      !(m_damageMask & (1 << damageType)))
    return;
  // Starting from the info property's value counts changes made by other holders of the property.
  m_damage = (m_info ? m_info->damage : m_damage) + amount;
  // A dead unit still accumulates damage, but its script and the clients get no per-hit event.
  if (!m_dead) {
    raiseOnDamage(amount);
    if (net == VNT_Server) {
      std::int32_t word;
      // The float's bits are copied into an int32 word so sendBlock writes them unchanged, and the
      // receiver reads them back as a float.
      std::memcpy(&word, &amount, 4);
      sendBlock(NetworkDataBlock::DamageEvent, &word, 1, false);
    }
  }
  // applyDamage also runs for a dead unit, clamping the damage and writing the record.
  applyDamage(damageType, source);
  if (net == VNT_Server) {
    // The total sent is the value after applyDamage's clamp, so clients receive at most the
    // maximum.
    const float total = m_info ? m_info->damage : m_damage;
    std::int32_t words[3] = {damageType, source, 0};
    std::memcpy(&words[2], &total, 4);
    sendBlock(NetworkDataBlock::DamageState, words, 3, true);
  }
}

void VantelDamageable::applyDamage(int damageType, int source) {
  if (!m_dead) {
    // Death needs both the maximum reached and mTriggerDieEvent; without the flag the damage only
    // clamps and percent events still fire.
    if (m_damage >= mMaxDamage && mTriggerDieEvent) {
      if (m_onDieCaller)
        m_onDieCaller->callOnDie(damageType, source);
      else
        onDie(damageType, source);
    } else if (mParticleDamageProzentTrigger > mMaxDamage - m_damage && m_particleFile && !m_particle &&
               m_owner) {
      // The offset is rotated into the owner's frame before being added to its position.
      const hkvVec3 position = m_owner->GetPosition() + m_owner->GetRotationMatrix() * mParticleOffset;
      m_particle = m_particleFile->CreateParticleEffectInstance(position, m_owner->GetOrientation());
      if (m_particle) {
        m_particle->SetRemoveWhenFinished(true);
        m_particle->AttachToParent(m_owner);
      }
    }
    // Percent events, also after a death by this hit. Firing may run
    // script code that adds events: walk by index.
    const float fraction = mMaxDamage != 0.0f ? m_damage / mMaxDamage : 1.0f;
    for (std::size_t i = 0; i < m_percentEvents.size(); ++i) {
      if (m_percentEvents[i].fired || !(m_percentEvents[i].threshold <= fraction))
        continue;
      m_percentEvents[i].fired = true;
      if (VSmartPtr<VantelLUAEvent> event = m_percentEvents[i].event)
        event->fire();
    }
  }
  // The clamp comes after the percent events, so they can see a fraction above 1.
  if (m_damage >= mMaxDamage)
    m_damage = mMaxDamage;
  writeRecord();
}

void VantelDamageable::writeRecord() {
  if (m_info)
    m_info->damage = m_damage;
}

void VantelDamageable::heal(float amount) {
  // Clients never heal locally; the server's Heal block reaches them through applyHeal.
  if (netType() == VNT_Client)
    return;
  applyHeal(amount);
  if (netType() == VNT_Server) {
    std::int32_t word;
    std::memcpy(&word, &amount, 4);
    sendBlock(NetworkDataBlock::Heal, &word, 1, true);
  }
}

void VantelDamageable::applyHeal(float amount) {
  // The result is clamped to 0 up to the maximum, a negative maximum counting as 0, e.g. damage
  // 150 healed by 200 gives 0.
  m_damage = std::clamp(m_damage - amount, 0.0f, std::max(mMaxDamage, 0.0f));
  // Once health is back above the threshold the smoke is paused, not removed.
  if (mMaxDamage - m_damage > mParticleDamageProzentTrigger && m_particle)
    m_particle->SetPause(true);
  writeRecord();
  const float fraction = mMaxDamage != 0.0f ? m_damage / mMaxDamage : 1.0f;
  // Events re-arm: an event counts as fired only while the fraction exceeds its threshold.
  // Example: a 0.5 event healed down to 0.4 fires again when damage reaches half the maximum.
  for (DamagePercentEvent& entry : m_percentEvents)
    entry.fired = fraction > entry.threshold;
}

void VantelDamageable::onDie(int, int) {
  // m_dead stops further death dispatch, OnDamage calls and smoke spawning, while damage keeps
  // accumulating.
  m_dead = true;
  if (m_particle) {
    m_particle->SetFinished();
    m_particle = nullptr;
  }
}

void VantelDamageable::triggerDie() {
  // A unit that is already dead is not killed again.
  if (m_dead)
    return;
  if (m_onDieCaller)
    m_onDieCaller->callOnDie(DamageType::Any, DamageType::NoPlayerSource);
  else
    onDie(DamageType::Any, DamageType::NoPlayerSource);
}

void VantelDamageable::MessageFunction(int id, intptr_t paramA, intptr_t paramB) {
  IVObjectComponent::MessageFunction(id, paramA, paramB);
  // Only data-block messages with a payload go on; paramA then points to a DataBlockInfo.
  if (id != VRAKNET_MSG_DATABLOCK || paramA == 0)
    return;
  const auto* block = reinterpret_cast<const DataBlockInfo*>(paramA);
  handleDataBlock(block->m_iBlockID, block->m_pData, block->m_iSize);
}

void VantelDamageable::handleDataBlock(unsigned int blockId, const void* data, unsigned int size) {
  unsigned int expected = 0;
  // The expected sizes count the 32-bit values before the slot: three for DamageState, one for the
  // others.
  switch (blockId) {
  case NetworkDataBlock::DamageState:
    expected = 12;
    break;
  case NetworkDataBlock::DamageEvent:
  case NetworkDataBlock::Heal:
    expected = 4;
    break;
  default:
    return;
  }
  // Short or empty blocks are dropped with a warning before anything is read.
  if (!data || size < expected) {
    Vision::Error.Warning("VantelDamageable: data block %u has %u bytes, %u expected; ignored", blockId, size,
                          expected);
    return;
  }
  // The stream reads the received buffer in place, without copying it.
  RakNet::BitStream stream(static_cast<unsigned char*>(const_cast<void*>(data)), size, false);
  // The number of the damageable the block is about follows the values; a
  // block without it is about the entity's own.
  std::int32_t slot = 0;
  // A block with at least four more bytes carries a slot after the values; a block without them
  // counts as slot 0.
  if (size >= expected + 4) {
    RakNet::BitStream tail(static_cast<unsigned char*>(const_cast<void*>(data)) + expected, 4, false);
    tail.Read(slot);
  }
  // A block meant for another damageable of the same entity is ignored.
  if (slot != m_networkSlot)
    return;
  switch (blockId) {
  case NetworkDataBlock::DamageState: {
    std::int32_t type = 0, source = 0;
    float total = 0.0f;
    stream.Read(type);
    stream.Read(source);
    stream.Read(total);
    // A total that is not finite or is negative is rejected, leaving the local damage unchanged.
    if (!std::isfinite(total) || total < 0.0f) {
      Vision::Error.Warning("VantelDamageable: data block 500 carries no damage total (%f); ignored", total);
      return;
    }
    // The host's total replaces the local one; applyDamage then handles death, smoke and percent
    // events locally.
    m_damage = total;
    applyDamage(type, source);
    break;
  }
  case NetworkDataBlock::DamageEvent: {
    float amount = 0.0f;
    stream.Read(amount);
    // The per-hit event only runs the script and changes no health.
    raiseOnDamage(amount);
    break;
  }
  default: {
    float amount = 0.0f;
    stream.Read(amount);
    // applyHeal is used rather than heal, so the receiving side does not check its role again or
    // send the block on.
    if (std::isfinite(amount))
      applyHeal(amount);
    break;
  }
  }
}
