#pragma once
#include <string>
#include <vector>

#include "engine/math/hkvVec3.h"

class VantelBaseEntity;

// What the level's movers and grounds do during a drive start (--drive),
// for the developer and the tests that read the log:
//   "drive: ground at T s, M m: friction F, damping D, wheel effect E, extra sound S (playing|silent)"
//   whenever the wheels of player 1's buggy get another friction, the
//   buggy another damping or another effect or sound (a wheel effect zone
//   entered or left; "none" for no effect or sound);
//   a second after each landing of player 1's buggy from a flight of
//   MinFlight or more (no wheel touching anything) "drive: landing at T s,
//   M m, after F s in the air: S km/h, R km/h a second later" (the
//   landing's time, place along the track and speed, then the speed a
//   second on), or, when player 1's buggy is put back on the track before
//   then (it fell below the level), "drive: landing at T s, M m, after F s
//   in the air: S km/h, then put back on the track at P s";
//   every second of game time "drive: buggy at T s: position X Y Z, S km/h"
//   and for each keyed mover (easy transform, path follower, floating body,
//   hovering object) "drive: mover KEY at T s: position X Y Z,
//   orientation YAW PITCH ROLL" (degrees, as the engine's objects take them) with
//   ", path M m" for a path follower and ", water W" for a floating body;
//   at the end (report), for each breakable obstacle
//   "drive: breakable KEY: broken|whole, pieces moved N of P" (a piece
//   counts as moved when it is more than a metre from where it stood).
class DriveMoverReport {
public:
  static constexpr float ReportInterval = 1.0f;
  // Shorter flights (a bump, a kerb) are not landings of the report.
  static constexpr float MinFlight = 0.25f;

  // Once a frame with player 1's buggy (null when there is none) and the
  // frame's time.
  void frame(VantelBaseEntity* buggy, float dt);
  void report() const;

private:
  struct Ground {
    float friction = 1.0f;
    float damping = 0.0f;
    std::string effect = "none";
    std::string sound = "none";
    bool playing = false;
    bool operator==(const Ground&) const = default;
  };
  // Where the pieces of a breakable obstacle stood on the first frame, by
  // the obstacle's key (looked up again at the end: the level may have
  // removed it).
  struct Breakable {
    std::string key;
    std::vector<hkvVec3> pieces;
  };

  static Ground groundOf(VantelBaseEntity* buggy);
  void watchLanding(VantelBaseEntity* buggy, float dt);
  void reportMovers(VantelBaseEntity* buggy) const;
  void findBreakables();

  float m_time = 0.0f;
  float m_nextReport = ReportInterval;
  bool m_groundKnown = false;
  Ground m_ground;
  float m_flight = 0.0f;       // seconds in the air so far
  float m_landedAt = -1.0f;    // the landing that waits for its second (-1: none)
  float m_landedMetres = -1.0f;
  float m_landedFlight = 0.0f;
  float m_landedKmh = 0.0f;
  const VantelBaseEntity* m_buggy = nullptr; // player 1's buggy of the frame before
  bool m_breakablesFound = false;
  std::vector<Breakable> m_breakables;
};
