/*
 * Runs after each physics update, merges the two players' level states into one common place on
 * the track and moves the owning entity there. update reads the player manager's states and
 * buggies, and commonPlace picks the progress, height and eased lateral position. That result goes
 * back to the manager as current and maximum progress, and the owner is then placed through the
 * sector mapper. Registration with the after-physics callback lasts from onStart until onStop or
 * destruction.
 */
#include "players/VantelPlayerProgressPosition.h"

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"

VTYPE_IMPLEMENT(VantelPlayerProgressPosition, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelPlayerProgressPosition)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;
// How far (track units) the common place may run ahead of the rear player.
constexpr float kMaxLeadUnits = 3.0f;
} // namespace

// Deregisters here too, through the same m_registered flag as onStop, for a component destroyed
// while still started.
VantelPlayerProgressPosition::~VantelPlayerProgressPosition() {
  Vantel::deregisterOnce(Vantel::VantelAfterHavokUpdateCallback2, this, m_registered);
}

void VantelPlayerProgressPosition::VantelPlayerProgressPosition_BuildVarList(VisVariableList_cl* vars) {
  vars->AddBool("mSetTimeOfDayToProgress", &VantelPlayerProgressPosition::mSetTimeOfDayToProgress, "FALSE",
                "Soll die TimeOfDay auf den aktuellen Levelprogress gesetzt werden?");
}

BOOL VantelPlayerProgressPosition::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelPlayerProgressPosition::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelPlayerProgressPosition::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // The flag is stored as a 32-bit integer after the version byte; loading reads the same order
    // and keeps the old value when the read fails.
    ar << kArchiveVersion << static_cast<std::int32_t>(mSetTimeOfDayToProgress);
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelPlayerProgressPosition",
                                        " Komponente"))
    return;
  std::int32_t value = 0;
  ar >> value;
  if (!ar.hasError())
    mSetTimeOfDayToProgress = value;
}

void VantelPlayerProgressPosition::onStart() {
  Vantel::registerOnce(Vantel::VantelAfterHavokUpdateCallback2, this, m_registered);
}

void VantelPlayerProgressPosition::onStop() {
  Vantel::deregisterOnce(Vantel::VantelAfterHavokUpdateCallback2, this, m_registered);
}

void VantelPlayerProgressPosition::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelAfterHavokUpdateCallback2)
    update();
}

// Squeezes a lateral position (0 to 1 across the road) into 0.25 to 0.75, with a curve that is
// flat at the edges and has slope 1 in the middle; inputs outside 0 to 1 are clamped. Example:
// 0.25 gives c = 0.5 and (0.25 + 1) * 0.25 = 0.3125, and 0.75 gives m = 0.5 and 0.75 - 0.0625 =
// 0.6875.
float VantelPlayerProgressPosition::easeLateral(float l) {
  if (l < 0.5f) {
    const float c = 2.0f * std::max(l, 0.0f);
    return (c * c + 1.0f) * 0.25f;
  }
  const float m = 1.0f - std::min(1.0f, (l - 0.5f) * 2.0f);
  return 0.75f - m * m * 0.25f;
}

VantelPlayerProgressPosition::Common
VantelPlayerProgressPosition::commonPlace(const PlayerLevelState states[2], const bool present[2],
                                          float inverseTrackLength) {
  Common c;
  bool counts[2];
  // If neither player counts, the default Common with counts false is returned.
  for (int p = 0; p < 2; ++p)
    counts[p] = present[p] && !states[p].isDead && states[p].isOnTrack;
  if (!counts[0] && !counts[1])
    return c;
  c.counts = true;
  float lateral = 0.5f;
  if (counts[0] != counts[1]) {
    const PlayerLevelState& s = states[counts[0] ? 0 : 1];
    c.progress = s.trackProgress;
    lateral = s.lateralPosition;
    c.height = s.position.z;
  } else {
    float p1 = states[0].trackProgress, p2 = states[1].trackProgress;
    // On a closed track the players may stand on both sides of the start.
    if (std::fabs(p1 - p2) > 0.75f) {
      if (p1 < p2)
        p1 += 1.0f;
      else
        p2 += 1.0f;
    }
    lateral = (states[0].lateralPosition + states[1].lateralPosition) * 0.5f;
    c.height = (states[0].position.z + states[1].position.z) * 0.5f;
    const float rear = std::min(p1, p2);
    // The midpoint, but at most kMaxLeadUnits track units ahead of the rear player; the inverse
    // length turns those units into a lap fraction. Example: 0.40 and 0.50 on a track 100 units
    // long give min(0.45, 0.40 + 0.03) = 0.43. With an inverse length of 0, the rear player's
    // progress is used.
    c.progress = std::min((p1 + p2) * 0.5f, rear + kMaxLeadUnits * inverseTrackLength);
    // Brings a result that the lap shift pushed past 1 back into the lap, so 1.02 becomes 0.02.
    c.progress = std::fmod(c.progress, 1.0f);
  }
  c.lateral = easeLateral(lateral);
  return c;
}

void VantelPlayerProgressPosition::update() {
  VantelPlayerManager* manager = VantelPlayerManager::sGlobalManager;
  if (!manager)
    return;
  const PlayerLevelState states[2] = {manager->getPlayerLevelState(PlayerNumber::Player1),
                                      manager->getPlayerLevelState(PlayerNumber::Player2)};
  const bool present[2] = {manager->getPlayerEntity(PlayerNumber::Player1) != nullptr,
                           manager->getPlayerEntity(PlayerNumber::Player2) != nullptr};
  VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  const Common c = commonPlace(states, present, mapper ? mapper->inverseTotalLength : 0.0f);
  // With no player counting, progress, time of day and the entity all keep their last values.
  if (!c.counts)
    return;
  // On this path the maximum only grows, so it holds the furthest common progress reached.
  manager->setProgress(c.progress, std::max(manager->getMaximumProgress(), c.progress));
  // The level's day follows the players along the track.
  if (mSetTimeOfDayToProgress)
    Vision::Renderer.GetTimeOfDay().SetDayTime(c.progress);
  // Progress is written even when the entity cannot be placed; placing needs the mapper and an
  // owner, and the mapper must be ready.
  if (!mapper || !m_owner)
    return;
  hkvVec3 position(0.0f, 0.0f, 0.0f), direction(0.0f, 1.0f, 0.0f);
  if (!mapper->isSectormapperReady())
    return;
  mapper->getWorldPosAndDirection(c.progress, c.lateral, position, direction);
  // The mapper's height is replaced by the counting player's height, or by the average of both.
  position.z = c.height;
  m_owner->SetPosition(position);
  m_owner->SetDirection(direction);
}
