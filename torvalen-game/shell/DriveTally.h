#pragma once
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"

class VantelBaseEntity;

// What a drive start (--drive) went through, counted frame by frame for the
// play-through of the levels, up to the level's completion:
//   "drive: tally: enemies spawned S, killed K, lost L; player deaths D,
//   falls F; frames off the map O, frames stuck T, of N"
// Enemies count once each when they join the level's enemy list (a slot of
// the list that holds another enemy than in the frame before; prefab
// instances share the unique id stored in their prefab, so ids do not tell
// them apart); killed are the announced enemy deaths, lost those the AI
// driver removed for falling too far behind or ahead. A death is player 1's
// buggy destroyed (a fall below the level is counted apart); off the map is
// a frame in which the buggy lies on no sector of the track; stuck a frame
// in which it moves slower than StuckSpeed (after it first got going, and
// not while it waits to be put back after a fall).
class DriveTally : public IVisCallbackHandler_cl {
public:
  static constexpr float StuckSpeed = 1.5f;  // metres a second
  static constexpr float MovingSpeed = 5.0f; // the buggy has got going

  DriveTally();
  ~DriveTally() override;
  DriveTally(const DriveTally&) = delete;
  DriveTally& operator=(const DriveTally&) = delete;

  // One frame of player 1's buggy (null when it has none); nothing is
  // counted once `levelComplete`.
  void frame(VantelBaseEntity* buggy, bool levelComplete);
  void report() const;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  int spawned() const { return m_spawned; }
  int killed() const { return m_killed; }
  int deaths() const { return m_deaths; }
  int falls() const { return m_falls; }
  int framesOffTheMap() const { return m_offTheMap; }
  int framesStuck() const { return m_stuck; }

private:
  std::vector<const void*> m_slots; // the enemy list's entities in the last frame
  int m_spawned = 0;
  int m_killed = 0;
  int m_lost = 0;
  int m_deaths = 0;
  int m_falls = 0;
  int m_offTheMap = 0;
  int m_stuck = 0;
  int m_frames = 0;
  bool m_moving = false;
  bool m_complete = false;
};
