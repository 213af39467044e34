/*
 * Counts what a drive went through, from two sources: the engine's static enemy-death,
 * player-death and fall callbacks bump their counters as they fire, and frame(), called once per
 * frame, scans the level's enemy list for new entries, copies the lost count and checks the
 * buggy's place on the track and its speed. Both stop counting once frame() has seen the level
 * complete. report() prints every counter in one line.
 */
#include "shell/DriveTally.h"

#include "combat/VantelEnemy.h"
#include "engine/Vision.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayer.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"
#include "vehicles/VantelChassisInfoProperty.h"

// The three callbacks are static and keep this pointer until the destructor deregisters it, so a
// tally outlives none of them.
DriveTally::DriveTally() {
  VantelEnemy::OnEnemyDied.RegisterCallback(this);
  VantelPlayer::OnPlayerDied.RegisterCallback(this);
  VantelPlayer::OnPlayerDeathByZ.RegisterCallback(this);
}

DriveTally::~DriveTally() {
  VantelEnemy::OnEnemyDied.DeregisterCallback(this);
  VantelPlayer::OnPlayerDied.DeregisterCallback(this);
  VantelPlayer::OnPlayerDeathByZ.DeregisterCallback(this);
}

// The sender tells the three events apart; a null data object, or any event after completion,
// changes nothing.
void DriveTally::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || m_complete)
    return;
  if (data->m_pSender == &VantelEnemy::OnEnemyDied)
    ++m_killed;
  else if (data->m_pSender == &VantelPlayer::OnPlayerDied)
    ++m_deaths;
  else if (data->m_pSender == &VantelPlayer::OnPlayerDeathByZ)
    ++m_falls;
}

void DriveTally::frame(VantelBaseEntity* buggy, bool levelComplete) {
  if (m_complete)
    return;
  // The flag is set before the enemy scan, so the completing frame still reads the enemy list and
  // lost count, but the check further down keeps it from counting a buggy frame.
  m_complete = levelComplete;
  if (const VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager) {
    // Copied, not summed: the manager keeps the running count itself.
    m_lost = levels->lostAiCount;
    const int slots = levels->enemies.GetSize();
    // The slots only grow; a slot the list no longer has keeps its last pointer.
    if (static_cast<int>(m_slots.size()) < slots)
      m_slots.resize(static_cast<std::size_t>(slots), nullptr);
    for (int i = 0; i < slots; ++i) {
      const void* enemy = levels->enemies.Get(i);
      // Pointer comparison, not ids. Example: slot 0 holds A, then B: spawned rises by 2. A slot
      // that empties and later holds A again counts A a second time, because the empty frame
      // stored null.
      if (enemy && enemy != m_slots[static_cast<std::size_t>(i)])
        ++m_spawned;
      m_slots[static_cast<std::size_t>(i)] = enemy;
    }
  }
  if (m_complete || !buggy || buggy->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
    return;
  ++m_frames;
  const VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  // A level without a mapped track (length 0) counts no frame as off the map.
  if (mapper && mapper->totalLength > 0.0f) {
    const hkvVec3 position = buggy->GetPosition();
    if (!mapper->getSectorInterpolationFromWorldPosExact(hkvVec2(position.x, position.y)).isOnTrack())
      ++m_offTheMap;
  }
  VantelChassisInfoProperty* info = nullptr;
  // Without the chassis property the frame and the off-map check still count, but speed is not
  // looked at.
  if (!VantelCompoundInterface::tryGetProperty(buggy->getCompoundInterface(), info))
    return;
  const auto* player = buggy->Components().GetComponentOfType<VantelPlayer>();
  const bool waiting = player && player->isTemporarilyDead();
  // Latches: once the buggy has gone faster than 5 m/s it stays moving. Example: 1 m/s at the
  // start, before it ever reached 5, is not stuck; the same 1 m/s after reaching 5 is, unless the
  // player waits to be put back.
  m_moving = m_moving || info->speed > MovingSpeed;
  if (m_moving && !waiting && info->speed < StuckSpeed)
    ++m_stuck;
}

void DriveTally::report() const {
  Vision::Error.SystemMessage("drive: tally: enemies spawned %d, killed %d, lost %d; player deaths %d, falls %d; "
                              "frames off the map %d, frames stuck %d, of %d",
                              spawned(), m_killed, m_lost, m_deaths, m_falls,
                              m_offTheMap, m_stuck, m_frames);
}
