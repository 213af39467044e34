/*
 * Keeps the timed damage spheres and runs them on each VantelCallback3 tick. update walks the
 * records by index, drops those past their end time, and lets each due record damage players
 * and/or enemies once for every interval that has elapsed. VantelBeforeLevelUnload empties the
 * records. The sphere tests are static: they get the entities from the player manager and the
 * level info manager and reach each one through its take-damage caller.
 */
#include "combat/VantelHazardManager.h"

#include "combat/DamageType.h"
#include "engine/Vision.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"

VantelHazardManager* VantelHazardManager::sGlobalManager = nullptr;

// The constructor registers both callbacks, so the manager reacts to ticks from the moment it is
// created; only the destructor deregisters them.
void VantelHazardManager::createGlobalManager() {
  sGlobalManager = new VantelHazardManager();
}

VantelHazardManager::VantelHazardManager() {
  Vantel::VantelCallback3.RegisterCallback(this);
  Vantel::VantelBeforeLevelUnload.RegisterCallback(this);
}

VantelHazardManager::~VantelHazardManager() {
  Vantel::VantelCallback3.DeregisterCallback(this);
  Vantel::VantelBeforeLevelUnload.DeregisterCallback(this);
}

void VantelHazardManager::addHazard(const Hazard& hazard) {
  m_hazards.push_back(hazard);
}

void VantelHazardManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelBeforeLevelUnload) {
    // The spheres belong to the level that goes.
    m_hazards.clear();
  } else if (data->m_pSender == &Vantel::VantelCallback3) {
    // When there is no timer, now is 0, so no record with a positive end time is dropped.
    update(Vision::GetTimer() ? static_cast<float>(Vision::GetTimer()->GetTime()) : 0.0f);
  }
}

void VantelHazardManager::update(float now) {
  // By index: the damage below can end in an explosion that appends a
  // record, which moves the array. Appended records are examined in this
  // same walk.
  for (std::size_t i = 0; i < m_hazards.size();) {
    // A record is dropped only when now is strictly past endTime, so a record at exactly its end
    // time still ticks.
    if (now > m_hazards[i].endTime) {
      m_hazards.erase(m_hazards.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // A zero interval would never catch up; such a record ticks once a frame.
    while (i < m_hazards.size() && now >= m_hazards[i].nextTick) {
      // This is a copy, because an append during the damage calls can reallocate the vector.
      const Hazard h = m_hazards[i];
      if (h.hitsPlayers)
        damagePlayersInSphere(h.centre, h.radius, h.damagePerTick);
      if (h.hitsEnemies)
        damageEnemiesInSphere(h.centre, h.radius, h.damagePerTick);
      // Stops if the records shrank below i during the damage calls, for example through clear, so
      // the index is never used past the end.
      if (i >= m_hazards.size())
        break;
      // Example: interval 0.1, nextTick 1.0 and now 1.25 give ticks for about 1.0, 1.1 and 1.2 in
      // this frame, leaving nextTick near 1.3.
      if (h.interval > 0.0f) {
        m_hazards[i].nextTick += h.interval;
      } else {
        // Without a positive interval the record is moved just past now and the inner loop ends,
        // which gives one tick per frame.
        m_hazards[i].nextTick = now + 1e-4f;
        break;
      }
    }
    ++i;
  }
}

void VantelHazardManager::damagePlayersInSphere(const hkvVec3& centre, float radius, float damage) {
  const VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  if (!players)
    return;
  // Only the two player slots are checked, and an absent entity is skipped. The take-damage caller
  // is created if the player has none.
  for (PlayerNumber::Enum p : {PlayerNumber::Player1, PlayerNumber::Player2}) {
    VantelBaseEntity* entity = players->getPlayerEntity(p);
    if (!entity || (entity->GetPosition() - centre).getLength() > radius)
      continue;
    if (auto* caller = VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTakeDamageInterfaceCaller>(
            entity->getCompoundInterface()))
      caller->callTakeDamage(damage, DamageType::Any, DamageType::NoPlayerSource);
  }
}

void VantelHazardManager::damageEnemiesInSphere(const hkvVec3& centre, float radius, float damage) {
  const VantelLevelInfoManager* info = VantelLevelInfoManager::sGlobalManager;
  if (!info)
    return;
  // By index: a dying enemy leaves the list while it is walked.
  for (int i = 0; i < info->enemies.GetSize(); ++i) {
    // Empty slots, entities being removed and entities of other types are skipped. The caller is
    // only used when tryGetInterfaceCaller reports one.
    VisBaseEntity_cl* slot = info->enemies.Get(i);
    if (!slot || slot->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED) ||
        !slot->IsOfType(VantelBaseEntity::GetClassTypeId()))
      continue;
    auto* enemy = static_cast<VantelBaseEntity*>(slot);
    if (!((enemy->GetPosition() - centre).getLength() < radius))
      continue;
    VantelTakeDamageInterfaceCaller* caller = nullptr;
    if (VantelCompoundInterface::tryGetInterfaceCaller(enemy->getCompoundInterface(), caller))
      caller->callTakeDamage(damage, DamageType::Any, DamageType::NoPlayerSource);
  }
}
