/*
 * Records how player 1's buggy died during a drive start and logs it as one line. watch() is
 * called with the current buggy and moves the take-damage and on-die listeners to that buggy's
 * compound registry whenever the registry changes. An OnPlayerDeathByZ signal sets m_fell, so a
 * zone death that follows before the next watch() call is logged as a fall. Any other death arms
 * m_awaitingHit, so the take-damage call that follows the death fills in the killing hit's amount,
 * type and source. report() turns the stored fields into the log line.
 */
#include "shell/DriveDeath.h"

#include <algorithm>
#include <cstdio>

#include "combat/DamageType.h"
#include "combat/VantelDamageInfoProperty.h"
#include "engine/Vision.h"
#include "engine/time/IVTimer.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "players/VantelPlayer.h"

namespace {
const char* damageName(int type) {
  switch (type) {
  case DamageType::Ram:
    return "ram";
  case DamageType::Shot:
    return "shot";
  case DamageType::Zone:
    return "zone";
  case DamageType::TorvalenEmpty:
    return "torvalen";
  case DamageType::DeathByZ:
    return "fall";
  default:
    return "any";
  }
}
} // namespace

// Stays registered for OnPlayerDeathByZ for its whole lifetime; the destructor deregisters and
// also leaves the buggy's registry.
DriveDeath::DriveDeath() {
  VantelPlayer::OnPlayerDeathByZ.RegisterCallback(this);
}

DriveDeath::~DriveDeath() {
  VantelPlayer::OnPlayerDeathByZ.DeregisterCallback(this);
  leave();
}

void DriveDeath::leave() {
  VantelCompoundInterface::removeListener<VantelTakeDamageInterfaceCaller>(m_compound.GetPtr(), this);
  VantelCompoundInterface::removeListener<VantelOnDieInterfaceCaller>(m_compound.GetPtr(), this);
  m_compound = nullptr;
}

void DriveDeath::watch(VantelBaseEntity* buggy) {
  // Every call clears the fall flag and any pending hit, even when the buggy is unchanged.
  m_fell = false;
  m_awaitingHit = false;
  // The registry held here cannot be another's: a buggy of another
  // registry is a new one, whatever its address.
  VantelCompoundInterface* compound = buggy ? buggy->getCompoundInterface() : nullptr;
  // The same registry, null to null included, keeps the current listeners as they are.
  if (compound == m_compound)
    return;
  leave();
  if (!compound)
    return;
  m_compound = compound;
  VantelCompoundInterface::addListener<VantelTakeDamageInterfaceCaller>(compound, this);
  VantelCompoundInterface::addListener<VantelOnDieInterfaceCaller>(compound, this);
}

float DriveDeath::recordedHealth() const {
  VantelDamageInfoProperty* record = nullptr;
  // Gives -1 when no damage record exists or its maxDamage is zero; otherwise 1 - damage/maxDamage
  // clamped to 0..1, so damage 90 of 120 gives 0.25.
  if (!VantelCompoundInterface::tryGetProperty(m_compound.GetPtr(), record) || record->maxDamage == 0.0f)
    return -1.0f;
  return std::clamp(1.0f - record->damage / record->maxDamage, 0.0f, 1.0f);
}

void DriveDeath::takeDamage(float amount, int damageType, int source) {
  // Only the first hit after an armed death is kept; later hits leave the record alone.
  if (!m_awaitingHit)
    return;
  // The damageable heard the hit first and has counted it.
  m_awaitingHit = false;
  m_hit = true;
  m_amount = amount;
  m_dieType = damageType;
  m_source = source;
  m_health = recordedHealth();
}

void DriveDeath::onDie(int dieType, int source) {
  // A fall the buggy survives puts it back: no death.
  if (dieType == DamageType::DeathByZ) {
    m_fell = false;
    return;
  }
  m_died = true;
  // A zone death counts as a fall only when OnPlayerDeathByZ came since the last watch() call;
  // neither a fall nor a TorvalenEmpty death waits for a following hit.
  m_byFall = m_fell && dieType == DamageType::Zone;
  m_hit = false;
  m_awaitingHit = !m_byFall && dieType != DamageType::TorvalenEmpty;
  m_dieType = dieType;
  m_source = source;
  m_health = recordedHealth();
  m_time = Vision::GetTimer() ? Vision::GetTimer()->GetTime() : 0.0;
}

void DriveDeath::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &VantelPlayer::OnPlayerDeathByZ)
    m_fell = true;
}

void DriveDeath::report() const {
  if (!m_died)
    return;
  char hit[96] = "";
  if (m_hit) {
    // Sources 0 and 1 print as player 1 and player 2; any other value prints as nobody.
    if (m_source == 0 || m_source == 1)
      std::snprintf(hit, sizeof hit, " (%.1f damage from player %d)", m_amount, m_source + 1);
    else
      std::snprintf(hit, sizeof hit, " (%.1f damage from nobody)", m_amount);
  }
  Vision::Error.SystemMessage("drive: player 1 died at %.2f s: health %.3f, by %s%s", m_time, m_health,
                              m_byFall ? "fall" : damageName(m_dieType), hit);
}
