/*
 * Logs enemy deaths and removals, drops in player 1's health, a periodic snapshot of every enemy
 * on the track, and how riders sit on enemy vehicles. All of this is driven by three engine
 * callbacks registered in the constructor, and stop() deregisters all three. The per-frame
 * callback advances the report's own clock m_time by the frame time, and that clock stamps every
 * line. Rider records build up in m_riders, keyed by vehicle. Each record is logged either when
 * its vehicle is destroyed or by report(), which then clears it, so every rider is logged once.
 */
#include "shell/DriveEnemyReport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "combat/VantelDamageable.h"
#include "combat/VantelEnemy.h"
#include "engine/Vision.h"
#include "engine/scene/VisAnimConfig_cl.h"
#include "engine/scene/VisSkeletalAnimSequence_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelBaseEntityDataObject.h"
#include "framework/VantelEntityDestroyCallbackData.h"
#include "framework/VantelEvents.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"
#include "players/VantelTorvalenDrain.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokSweepResult.h"
#include "vehicles/VantelHavokRigidBody.h"

namespace {
// The height of an entity above the ground (or whatever else) below it: its
// body swept straight down to where it touches; without a body or anything
// below within reach, above the height 0.
float heightAboveGround(VisBaseEntity_cl* entity) {
  // The result is measured from the entity's own position: an entity at z 12.5 whose sweep touches
  // at z 10 gives 2.5.
  const hkvVec3 position = entity->GetPosition();
  auto* body = entity->Components().GetComponentOfType<VantelHavokRigidBody>();
  vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance();
  vHavokSweepResult hit;
  // At most one result is asked for along straight down over 100 units; only exactly one hit
  // counts, otherwise the raw z is returned.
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
  stop();
}

void DriveEnemyReport::stop() {
  VantelEnemy::OnEnemyDied.DeregisterCallback(this);
  VantelBaseEntity::OnEntityDestroyed.DeregisterCallback(this);
  Vantel::VantelCallback5.DeregisterCallback(this);
}

void DriveEnemyReport::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &VantelEnemy::OnEnemyDied) {
    auto* died = static_cast<VantelBaseEntityDataObject*>(data);
    // Counts every announced death, including those whose entity is null; the same count appears
    // in report().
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
    // A destroyed vehicle ends its rider record: the record is logged now and erased, so report()
    // will not log it again.
    if (auto rider = m_riders.find(gone->mEntity); rider != m_riders.end()) {
      reportRider(rider->second);
      m_riders.erase(rider);
    }
  } else if (data->m_pSender == &Vantel::VantelCallback5) {
    const float dt = Vantel::frameTime();
    // m_time is summed from frame times only, so it stands still while frames report zero time.
    m_time += dt;
    watchPlayerHealth();
    // The riders in the frames the game runs (a paused game, as under the
    // level's results, holds every animation).
    if (dt > 0.0f)
      watchRiders();
    // Checked once per frame: at m_time 5.02 a snapshot is logged and the next one falls due at
    // 10. A single frame longer than the interval still yields one snapshot, and the backlog is
    // caught up on later frames.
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
  // Because the length test is written as a negated comparison, it also rejects NaN, not just zero
  // or negative lengths.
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
    // Enemies off the track are left out of the snapshot entirely.
    if (!where.isOnTrack())
      continue;
    // The progress difference times the track length, divided by 50: with totalLength 5000 and an
    // enemy 0.01 progress ahead, frontBack is 0.01 * 5000 / 50 = 1.0. Enemies behind the player
    // give negative values.
    const float frontBack = (where.progress - players->getCurrentProgress()) * mapper->totalLength / 50.0f;
    float damage = 0.0f, maxDamage = 0.0f;
    // An enemy without a damageable reports damage 0 of 0.
    if (const auto* d = enemy->Components().GetComponentOfType<VantelDamageable>()) {
      damage = d->getDamage();
      maxDamage = d->mMaxDamage;
    }
    Vision::Error.SystemMessage("drive: enemy %s at %.0f s: frontBack %.2f, leftRight %.2f, height %.2f "
                                "above the road, damage %.0f of %.0f",
                                enemy->GetObjectKey(), m_time, frontBack, where.lateral, heightAboveGround(enemy),
                                damage, maxDamage);
    if (const auto* drain = enemy->Components().GetComponentOfType<VantelTorvalenDrain>();
        drain && drain->getDrainedTotal() > 0.0f)
      Vision::Error.SystemMessage("drive: enemy %s at %.0f s has drained %.1f torvalen", enemy->GetObjectKey(), m_time,
                                  drain->getDrainedTotal());
  }
}

void DriveEnemyReport::watchPlayerHealth() {
  const VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  if (!players)
    return;
  const float health = players->getPlayerLevelState(PlayerNumber::Player1).healthFraction;
  // The 1e-4 tolerance ignores float jitter: a drop from 0.80 to 0.75 logs, while a rise only
  // updates the stored value. m_health starts at 1, so a player starting below full logs on the
  // first frame.
  if (health < m_health - 1e-4f)
    Vision::Error.SystemMessage("drive: player 1 hurt at %.2f s: health %.3f", m_time, health);
  m_health = health;
}

void DriveEnemyReport::watchRiders() {
  // Every enemy in the game, alive or a wreck (the level's list forgets
  // the dead).
  for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
    VisBaseEntity_cl* vehicle = Vision::Game.GetEntity(i);
    // Only enemy entities with at least one child can carry a rider; entities being removed are
    // skipped, so their records gain no more frames.
    if (!vehicle || vehicle->GetNumChildren() == 0 ||
        vehicle->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED) ||
        !vehicle->Components().GetComponentOfType<VantelEnemy>())
      continue;
    VisBaseEntity_cl* rider = nullptr;
    // The first child keyed "rider" that is an entity wins; the others are ignored.
    for (int c = 0; c < vehicle->GetNumChildren() && !rider; ++c) {
      VisObject3D_cl* child = vehicle->GetChild(c);
      if (child && std::strcmp(child->GetObjectKey(), "rider") == 0 &&
          child->IsOfType(VisBaseEntity_cl::GetClassTypeId()))
        rider = static_cast<VisBaseEntity_cl*>(child);
    }
    if (!rider)
      continue;
    // Where the rider sits and how it is turned, in the vehicle's frame.
    const hkvMat3 toVehicle = vehicle->GetRotationMatrix().getTransposed();
    const hkvVec3 seat = toVehicle * (rider->GetPosition() - vehicle->GetPosition());
    const hkvMat3 pose = toVehicle * rider->GetRotationMatrix();
    std::string sequence;
    float time = -1.0f;
    if (VisAnimConfig_cl* config = rider->GetAnimConfig()) {
      if (VisSkeletalAnimControl_cl* control = config->GetCurrentControl()) {
        if (VisSkeletalAnimSequence_cl* s = control->GetSequence())
          sequence = s->GetName();
        time = control->GetCurrentSequenceTime();
      }
    }
    // The record is keyed by vehicle pointer; first is true only on a vehicle's first watched
    // frame, and that frame fixes the reference seat and pose.
    auto [at, first] = m_riders.try_emplace(vehicle);
    Rider& r = at->second;
    if (first) {
      r.key = vehicle->GetObjectKey();
      r.seat = seat;
      r.pose = pose;
    } else {
      // Keeps the largest distance seen from the first frame's seat.
      r.seatMoved = std::max(r.seatMoved, (seat - r.seat).getLength());
      // The angle between the first and this frame's up axes (from both its
      // sine and cosine: exact for small angles too).
      const hkvVec3 up = pose.getColumn(2), firstUp = r.pose.getColumn(2);
      const float angle = std::atan2(up.cross(firstUp).getLength(), up.dot(firstUp));
      // Converts radians to degrees; tilted keeps the largest angle seen.
      r.tilted = std::max(r.tilted, angle * 57.29578f);
      // Counts a frame as moved when either the sequence name or its time differs from the
      // previous watched frame; the first frame never counts.
      r.moved += sequence != r.sequence || time != r.sequenceTime;
    }
    ++r.frames;
    // A name is added only when the sequence changes to a non-empty one, so switching back shows
    // it again, as in A,B,A.
    if (!sequence.empty() && sequence != r.sequence)
      r.played.push_back(sequence);
    r.sequence = sequence;
    r.sequenceTime = time;
  }
}

void DriveEnemyReport::reportRider(const Rider& rider) {
  std::string played;
  for (const std::string& name : rider.played)
    played += (played.empty() ? "" : ",") + name;
  Vision::Error.SystemMessage("drive: rider of %s: %d frames, seat moved %.3f m, tilted %.2f degrees, animation "
                              "moved in %d frames, played %s",
                              rider.key.c_str(), rider.frames, rider.seatMoved, rider.tilted, rider.moved,
                              played.empty() ? "nothing" : played.c_str());
}

void DriveEnemyReport::report() const {
  // Each rider once (the drive may report again before the program ends).
  for (const auto& [vehicle, rider] : m_riders)
    reportRider(rider);
  // m_riders is mutable, so this const method can clear it, and repeated report() calls log each
  // rider only once.
  m_riders.clear();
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
