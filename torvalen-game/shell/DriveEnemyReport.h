#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvVec3.h"

class VisBaseEntity_cl;

// What the enemies do during a drive start (--drive), for the developer
// and the tests that read the log:
//   "drive: enemy died: KEY (N so far); player 1 score S, gold G, at T s" at each
//   announced enemy death, "drive: enemy KEY gone at T s" when an enemy (or
//   its wreck) leaves the game,
//   every 5 s of game time "drive: player 1 at T s: progress P, health H, alive" (or "dead") and for each
//   live enemy
//   "drive: enemy KEY at T s: frontBack F, leftRight L, height H above the road, damage D of M",
//   and at the end (report) "drive: enemies alive N, lost L, died D, enemy entities left E".
// Every frame in which player 1's health falls: "drive: player 1 hurt at T s: health H".
// Every frame it watches the creatures riding enemies and their wrecks (a
// child keyed "rider"): where the rider sits in its vehicle's frame and whether its
// animation moved on. When the enemy leaves the game (or at the end):
//   "drive: rider of KEY: F frames, seat moved M m, tilted A degrees, animation moved in N frames, played
//   NAME,NAME,..." (the seat's and the tilt's largest departure from the first frame, the sequences in the
//   order they started), once per rider.
class DriveEnemyReport : public IVisCallbackHandler_cl {
public:
  static constexpr float ReportInterval = 5.0f;

  DriveEnemyReport();
  ~DriveEnemyReport() override;
  DriveEnemyReport(const DriveEnemyReport&) = delete;
  DriveEnemyReport& operator=(const DriveEnemyReport&) = delete;

  void report() const;
  // Reports nothing more (the game has taken over from the drive).
  void stop();
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

private:
  struct Rider {
    std::string key; // the enemy's
    int frames = 0;
    int moved = 0; // frames in which the animation moved on
    hkvVec3 seat;  // in the vehicle's frame, on the first frame
    hkvMat3 pose;  // the rider's turn against the vehicle's, on the first frame
    float seatMoved = 0.0f, tilted = 0.0f;
    std::string sequence;
    float sequenceTime = -1.0f;
    std::vector<std::string> played;
  };

  void reportEnemies() const;
  void watchPlayerHealth();
  void watchRiders();
  static void reportRider(const Rider& rider);

  int m_died = 0;
  float m_time = 0.0f;
  float m_nextReport = ReportInterval;
  float m_health = 1.0f; // player 1's, at the last frame
  mutable std::map<const VisBaseEntity_cl*, Rider> m_riders; // reported once
};
