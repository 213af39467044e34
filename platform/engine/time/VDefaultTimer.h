#pragma once
#include "engine/time/IVTimer.h"

// The engine's timer, reading VClock.
class VDefaultTimer : public IVTimer {
public:
  // The longest difference a frame reports until SetMaxTimeDifference says
  // otherwise (seconds).
  static constexpr float DefaultMaxTimeDifference = 0.25f;

  // `uiTimer` marks a timer that drives the user interface (menus, fades);
  // such a timer is never paused by the game.
  explicit VDefaultTimer(bool uiTimer = false) : m_uiTimer(uiTimer) {}

  void Init() override;
  void Update() override;
  float GetTimeDifference() const override { return m_diff; }
  void SetTimeDifference(float seconds) override { m_diff = seconds; }
  double GetTime() const override { return m_time; }
  void SetFrozen(bool frozen) override { m_frozen = frozen; }
  bool IsFrozen() const override { return m_frozen; }
  void SetPaused(bool paused) override { m_paused = paused; }
  bool IsPaused() const override { return m_paused; }
  void SetTimeScale(float scale) override { m_scale = scale; }
  float GetTimeScale() const override { return m_scale; }
  void SetMaxTimeDifference(float seconds) override { m_maxDiff = seconds; }
  float GetMaxTimeDifference() const override { return m_maxDiff; }
  bool IsUITimer() const { return m_uiTimer; }

private:
  bool m_uiTimer;
  bool m_initialized = false;
  double m_last = 0.0;
  double m_time = 0.0;
  float m_diff = 0.0f;
  float m_maxDiff = DefaultMaxTimeDifference;
  float m_scale = 1.0f;
  bool m_frozen = false;
  bool m_paused = false;
};
