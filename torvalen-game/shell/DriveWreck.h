#pragma once

#include <string>

#include "engine/math/hkvVec3.h"

class VisBaseEntity_cl;

// Where player 1's wreck lies after its death in a drive start (--drive):
// the game leaves it where it came to rest until the death menu or the
// level's end. Once a second for the first ReportSeconds seconds after the
// death it logs
//   "drive: player 1's wreck N s after the death at X Y Z, S m/s, ground G"
// with G the height of the level geometry straight under the wreck, looked
// for from where the buggy died (or from the wreck, when it lies higher)
// down ReachBelow metres; "ground none" when there is none. When it follows
// the wreck no further, after those or once the play stops before (the death
// menu comes as soon as a wreck lies still where the death camera cannot see
// it), it logs where the wreck lies then:
//   "drive: player 1's wreck followed for T s: at X Y Z, S m/s, ground G"
class DriveWreck {
public:
  static constexpr int ReportSeconds = 4;
  static constexpr float ReachBelow = 1000.0f;

  // Every frame: player 1's buggy (null when it has none), whether player 1
  // is dead for good, whether the play has stopped (the death menu shows),
  // and the frame's game time.
  void frame(VisBaseEntity_cl* buggy, bool dead, bool playStopped, float dt);

private:
  // "X Y Z, S m/s, ground G" of the wreck where it lies now.
  std::string describe(VisBaseEntity_cl& buggy) const;

  bool m_dead = false;
  bool m_followed = false;
  int m_reported = 0;
  float m_since = 0.0f;
  hkvVec3 m_diedAt;
};
