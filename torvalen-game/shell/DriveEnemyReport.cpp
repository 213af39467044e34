#include "shell/DriveEnemyReport.h"

#include "combat/VantelDamageable.h"
#include "combat/VantelEnemy.h"
#include "engine/Vision.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelBaseEntityDataObject.h"
#include "framework/VantelEntityDestroyCallbackData.h"
#include "framework/VantelEvents.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokSweepResult.h"
#include "vehicles/VantelHavokRigidBody.h"

namespace {
// The height of an entity above the ground (or whatever else) below it: its
// body swept straight down to where it touches; without a body or anything
// below within reach, above the height 0.
float heightAboveGround(VisBaseEntity_cl* entity) {
  const hkvVec3 position = entity->GetPosition();
  auto* body = entity->Components().GetComponentOfType<VantelHavokRigidBody>();
  vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance();
  vHavokSweepResult hit;
  if (body && physics && physics->PerformSweep(&hit, 1, body, hkvVec3(0.0f, 0.0f, -1.0f), 100.0f) == 1)
    return position.z - hit.m_vContactPoint.z;
  return position.z;
}
} // namespace

DriveEnemyReport::DriveEnemyReport() {
  VantelEnemy::OnEnemyDied.RegisterCallback(this);
  VantelBaseEntity::OnEntityDestroyed.RegisterCallback(this);
  Vantel::VantelCallback5.RegisterCallback(this);
}

DriveEnemyReport::~DriveEnemyReport() {
  VantelEnemy::OnEnemyDied.DeregisterCallback(this);
  VantelBaseEntity::OnEntityDestroyed.DeregisterCallback(this);
  Vantel::VantelCallback5.DeregisterCallback(this);
}

void DriveEnemyReport::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &VantelEnemy::OnEnemyDied) {
    auto* died = static_cast<VantelBaseEntityDataObject*>(data);
    ++m_died;
    float score = 0.0f, gold = 0.0f;
    if (VantelPlayerManager* players = VantelPlayerManager::sGlobalManager) {
      score = players->getPlayerLevelState(PlayerNumber::Player1).score;
      gold = players->getPlayerLevelState(PlayerNumber::Player1).gold;
    }
    Vision::Error.SystemMessage("drive: enemy died: %s (%d so far); player 1 score %.0f, gold %.0f, at %.2f s",
                                died->mEntity ? died->mEntity->GetObjectKey() : "(none)", m_died, score, gold,
                                m_time);
  } else if (data->m_pSender == &VantelBaseEntity::OnEntityDestroyed) {
    // An enemy or its wreck leaves the game.
    auto* gone = static_cast<VantelEntityDestroyCallbackData*>(data);
    if (gone->mEntity && gone->mEntity->Components().GetComponentOfType<VantelEnemy>())
      Vision::Error.SystemMessage("drive: enemy %s gone at %.2f s", gone->mEntity->GetObjectKey(), m_time);
  } else if (data->m_pSender == &Vantel::VantelCallback5) {
    m_time += Vision::GetTimer() ? Vision::GetTimer()->GetTimeDifference() : 0.0f;
    if (m_time >= m_nextReport) {
      m_nextReport += ReportInterval;
      reportEnemies();
    }
  }
}

void DriveEnemyReport::reportEnemies() const {
  const VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
  const VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  const VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  if (!levels || !mapper || !players || !(mapper->totalLength > 0.0f))
    return;
  const PlayerLevelState& player1 = players->getPlayerLevelState(PlayerNumber::Player1);
  Vision::Error.SystemMessage("drive: player 1 at %.0f s: progress %.3f, health %.3f, %s", m_time,
                              players->getCurrentProgress(), player1.healthFraction,
                              player1.isDead ? "dead" : "alive");
  for (int i = 0; i < levels->enemies.GetSize(); ++i) {
    VisBaseEntity_cl* enemy = levels->enemies.Get(i);
    if (!enemy || enemy->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
      continue;
    const hkvVec3 position = enemy->GetPosition();
    const SectorInterpolationParams where =
        mapper->getSectorInterpolationFromWorldPosExact(hkvVec2(position.x, position.y));
    if (!where.isOnTrack())
      continue;
    const float frontBack = (where.progress - players->getCurrentProgress()) * mapper->totalLength / 50.0f;
    float damage = 0.0f, maxDamage = 0.0f;
    if (const auto* d = enemy->Components().GetComponentOfType<VantelDamageable>()) {
      damage = d->getDamage();
      maxDamage = d->mMaxDamage;
    }
    Vision::Error.SystemMessage("drive: enemy %s at %.0f s: frontBack %.2f, leftRight %.2f, height %.2f "
                                "above the road, damage %.0f of %.0f",
                                enemy->GetObjectKey(), m_time, frontBack, where.lateral, heightAboveGround(enemy),
                                damage, maxDamage);
  }
}

void DriveEnemyReport::report() const {
  int alive = 0, lost = 0, left = 0;
  if (const VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager) {
    for (int i = 0; i < levels->enemies.GetSize(); ++i)
      alive += levels->enemies.Get(i) != nullptr;
    lost = levels->lostAiCount;
  }
  for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
    VisBaseEntity_cl* entity = Vision::Game.GetEntity(i);
    if (entity && !entity->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED) &&
        entity->Components().GetComponentOfType<VantelEnemy>())
      ++left;
  }
  Vision::Error.SystemMessage("drive: enemies alive %d, lost %d, died %d, enemy entities left %d", alive,
                              lost, m_died, left);
}
