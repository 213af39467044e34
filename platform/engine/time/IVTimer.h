#pragma once
#include "engine/core/VRefCounter.h"

// A frame timer: Update measures the time since the previous Update and
// turns it into the frame's time difference.
class IVTimer : public VRefCounter {
public:
  virtual void Init() = 0;
  virtual void Update() = 0;

  // Time difference of the current frame in seconds.
  virtual float GetTimeDifference() const = 0;
  // Replaces the current frame's time difference (frame-time snapping, pause).
  virtual void SetTimeDifference(float seconds) = 0;
  // Sum of all time differences since Init.
  virtual double GetTime() const = 0;

  // A frozen timer measures nothing: its differences are 0 until unfrozen.
  virtual void SetFrozen(bool frozen) = 0;
  virtual bool IsFrozen() const = 0;
  // A paused timer reports differences of 0 as well; pause and freeze are
  // separate switches so that two owners can stop time independently.
  virtual void SetPaused(bool paused) = 0;
  virtual bool IsPaused() const = 0;
  // Factor applied to measured differences (1 normal, 0 stands still).
  virtual void SetTimeScale(float scale) = 0;
  virtual float GetTimeScale() const = 0;
  // Longest difference a single frame may report, in seconds (before scaling).
  virtual void SetMaxTimeDifference(float seconds) = 0;
  virtual float GetMaxTimeDifference() const = 0;
};
