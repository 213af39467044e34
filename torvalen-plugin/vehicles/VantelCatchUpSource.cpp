/*
 * Answers the catch-up queries from global managers. Track progress and progress per metre come
 * from the sector mapper, and a player's position comes from the player manager. Each query falls
 * back to a neutral answer when its manager is missing.
 */
#include "vehicles/VantelCatchUpSource.h"

#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"

VantelCatchUpSource* VantelCatchUpSource::sSource = nullptr;

float VantelCatchUpSource::getTrackProgress(float x, float y) const {
  const VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  // Without a sector mapper the answer is -1, the same value as a position off the track.
  return mapper ? mapper->getSectorInterpolationFromWorldPosExact(hkvVec2(x, y)).progress : -1.0f;
}

float VantelCatchUpSource::getProgressPerMetre() const {
  const VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  // Returns the mapper's stored inverse length, so a total length of 0 or below is treated as no
  // track at all.
  return mapper && mapper->totalLength > 0.0f ? mapper->inverseTotalLength : 0.0f;
}

bool VantelPlayersCatchUpSource::getPlayerOnTrack(int player, hkvVec3& position) const {
  const VantelPlayerManager* manager = VantelPlayerManager::sGlobalManager;
  // Only player 1 and player 2 are mapped; any other number reports the player as not on the
  // track.
  if (!manager || (player != PlayerNumber::Player1 && player != PlayerNumber::Player2))
    return false;
  const auto number = static_cast<PlayerNumber::Enum>(player);
  const PlayerLevelState& state = manager->getPlayerLevelState(number);
  // The position is handed out only for a live, on-track player whose buggy entity exists;
  // otherwise position is left untouched.
  if (!manager->getPlayerEntity(number) || state.isDead || !state.isOnTrack)
    return false;
  position = state.position;
  return true;
}
