#pragma once
#include "engine/math/hkvVec3.h"

// What the vehicle step reads of the players and the track for the two-player
// catch-up (VantelhkpVehicleInstance). The player manager installs the
// players' source below while it exists; the track queries default to the
// sector mapper. Without a source nobody is on the track, which leaves the
// catch-up off.
class VantelCatchUpSource {
public:
  virtual ~VantelCatchUpSource() = default;
  // The player's last recorded buggy position, when the player's buggy
  // exists, the player is not dead for the level and is on the track.
  virtual bool getPlayerOnTrack(int player, hkvVec3& position) const = 0;
  // Track progress at (x, y) by the sector map's exact query; -1 off the track.
  virtual float getTrackProgress(float x, float y) const;
  // The sector map's progress per metre of track (0 without a track).
  virtual float getProgressPerMetre() const;

  // The installed source; null: none.
  static VantelCatchUpSource* sSource;
};

// The game's source: the player manager's buggies and level states.
class VantelPlayersCatchUpSource : public VantelCatchUpSource {
public:
  bool getPlayerOnTrack(int player, hkvVec3& position) const override;
};
