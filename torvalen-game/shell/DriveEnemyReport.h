#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

// What the enemies do during a drive start (--drive), for the developer
// and the tests that read the log:
//   "drive: enemy died: KEY (N so far); player 1 score S, gold G, at T s" at each
//   announced enemy death, "drive: enemy KEY gone at T s" when an enemy (or
//   its wreck) leaves the game,
//   every 5 s of game time "drive: player 1 at T s: progress P, health H, alive" (or "dead") and for each
//   live enemy
//   "drive: enemy KEY at T s: frontBack F, leftRight L, height H above the road, damage D of M",
//   and at the end (report) "drive: enemies alive N, lost L, died D, enemy entities left E".
class DriveEnemyReport : public IVisCallbackHandler_cl {
public:
  static constexpr float ReportInterval = 5.0f;

  DriveEnemyReport();
  ~DriveEnemyReport() override;
  DriveEnemyReport(const DriveEnemyReport&) = delete;
  DriveEnemyReport& operator=(const DriveEnemyReport&) = delete;

  void report() const;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

private:
  void reportEnemies() const;

  int m_died = 0;
  float m_time = 0.0f;
  float m_nextReport = ReportInterval;
};
