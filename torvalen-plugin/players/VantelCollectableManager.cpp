/*
 * Keeps one slot per live pick-up and, on each Vantel::VantelCallback3 event, moves pick-ups that
 * are claimed or still moving and hands a free one to a player within its claim distance.
 * registerCollectable fills the first empty slot or appends one, unregisterCollectable empties
 * slots that later registrations reuse, and markClaimed flags a pick-up from outside. Each tick
 * first reads both players' positions, death and health from VantelPlayerManager, then walks the
 * slots and calls setCollectedByPlayer on a claim.
 */
#include "players/VantelCollectableManager.h"

#include "combat/VantelCollectable.h"
#include "engine/Vision.h"
#include "engine/time/IVTimer.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "players/VantelPlayerManager.h"

VantelCollectableManager* VantelCollectableManager::sGlobalManager = nullptr;

namespace {
// A missing or dead player counts as this far away (squared).
constexpr float kFarAway = 9999999.0f;
} // namespace

VantelCollectableManager::VantelCollectableManager() {
  // From here until the destructor deregisters, every VantelCallback3 event runs a tick.
  Vantel::VantelCallback3.RegisterCallback(this);
}

VantelCollectableManager::~VantelCollectableManager() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelCollectableManager::registerCollectable(VantelCollectable* collectable) {
  if (!collectable)
    return;
  Entry entry;
  entry.collectable = collectable;
  if (VantelBaseEntity* owner = collectable->getOwnerEntity())
    entry.lastPosition = owner->GetPosition();
  // A pick-up already tied to one player starts claimed, so tick only moves it and never hands it
  // to the other player; NoPlayer and Both leave it free.
  entry.claimed = collectable->mCollectedByPlayer != PlayerNumber::NoPlayer &&
                  collectable->mCollectedByPlayer != PlayerNumber::Both;
  entry.moving = collectable->getVelocity().getLengthSquared() > 0.001f;
  // Kept squared so tick can compare it with squared distances without a square root.
  entry.claimDistanceSquared = collectable->mCollectDistance * collectable->mCollectDistance;
  // Slots emptied by unregisterCollectable are reused first, so the vector does not grow with
  // every spawn.
  for (Entry& slot : m_entries) {
    if (!slot.collectable) {
      slot = entry;
      return;
    }
  }
  m_entries.push_back(entry);
}

void VantelCollectableManager::unregisterCollectable(VantelCollectable* collectable) {
  for (Entry& slot : m_entries) {
    if (slot.collectable == collectable)
      slot = Entry();
  }
}

void VantelCollectableManager::markClaimed(VantelCollectable* collectable) {
  for (Entry& slot : m_entries) {
    if (slot.collectable == collectable) {
      slot.claimed = true;
      // Setting moving makes the next tick step the pick-up even if it is at rest.
      slot.moving = true;
    }
  }
}

void VantelCollectableManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    tick(Vantel::frameTime());
}

void VantelCollectableManager::tick(float t) {
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  hkvVec3 position[2];
  bool present[2] = {false, false};
  bool hurt[2] = {false, false};
  for (int p = 0; p < 2; ++p) {
    const auto player = static_cast<PlayerNumber::Enum>(p);
    VantelBaseEntity* buggy = players ? players->getPlayerEntity(player) : nullptr;
    if (!buggy || players->getPlayerLevelState(player).isDead)
      continue;
    present[p] = true;
    position[p] = buggy->GetPosition();
    // Health-only pick-ups go only to a player below 80% health.
    hurt[p] = players->getPlayerLevelState(player).healthFraction < 0.8f;
  }

  // A pay-out removes its pick-up, whose stop empties the slot: walk by index.
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    VantelCollectable* c = m_entries[i].collectable;
    if (!c || !c->getOwnerEntity())
      continue;
    if (m_entries[i].claimed || m_entries[i].moving) {
      c->bobStep(t);
      c->flyStep(t);
      // A step may pay out and unregister the pick-up, so the slot is checked again before it is
      // written.
      if (i < m_entries.size() && m_entries[i].collectable == c) {
        m_entries[i].moving = c->getVelocity().getLengthSquared() > 0.001f;
        if (VantelBaseEntity* owner = c->getOwnerEntity())
          m_entries[i].lastPosition = owner->GetPosition();
      }
    }
    // Skips slots emptied or reused during the step, pick-ups already claimed and paid-out ones.
    if (i >= m_entries.size() || m_entries[i].collectable != c || m_entries[i].claimed || c->isPaidOut())
      continue;
    Entry& entry = m_entries[i];
    const bool healthOnly =
        c->mHealth > 0.0f && c->mGold == 0.0f && c->mScore == 0.0f && c->mTorvalen == 0.0f;
    float d[2];
    for (int p = 0; p < 2; ++p) {
      const bool wanted = present[p] && (!healthOnly || hurt[p]);
      // An absent, dead or unwanted player gets kFarAway, so a wanted player always compares as
      // nearer.
      d[p] = wanted ? (position[p] - entry.lastPosition).getLengthSquared() : kFarAway;
    }
    int claimant = -1;
    // Player 0 wins only when strictly nearer and within range; on a tie player 1 is tried.
    // Example: claim distance 10 gives 100; d = {64, 64} goes to player 1, d = {50, 80} to player
    // 0.
    if (d[1] > d[0] && d[0] < entry.claimDistanceSquared)
      claimant = 0;
    else if (d[1] < entry.claimDistanceSquared)
      claimant = 1;
    if (claimant < 0)
      continue;
    // The slot is flagged before setCollectedByPlayer runs.
    entry.claimed = true;
    entry.moving = true;
    c->setCollectedByPlayer(static_cast<PlayerNumber::Enum>(claimant), false);
  }
}
