#pragma once
// The real time a frame took, for the waits on the other machine (the
// connecting overlay, the join's answer, the host's clock, the watchdog):
// the other machine answers in real time, whatever this machine's frame
// clock does (a headless run's fixed frames go faster or slower than real
// time). In a windowed game the two agree.
class NetworkWaitStep {
public:
  // A frame counts at most this much, as the frame timer caps a frame: a
  // stall of this machine (its own long frame, a starved process) is no
  // silence of the other.
  static constexpr float MAX_STEP_SECONDS = 0.25f;

  // Real seconds since the previous call (0 on the first), at most
  // MAX_STEP_SECONDS.
  float next();

private:
  double m_last = -1.0;
};
