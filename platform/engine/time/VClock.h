#pragma once
#include <cstdint>
#include <functional>

// Source of time for every engine timer. Real time by default; tests and
// headless runs install their own source (for example a clock that advances
// by exactly 1/60 s per frame).
class VClock {
public:
  using Source = std::function<double()>;

  // Seconds since an arbitrary start.
  static double now();
  // Installs a source; an empty function restores real time.
  static void setSource(Source source);

  // Real time for waits on another machine (its answer to a join, the
  // health of a connection), in seconds since an arbitrary start: the wall
  // clock even while a run drives `now` with its own source, since the
  // other machine answers in real time however fast this one's frames go.
  static double realNow();
  // Installs a source for realNow (tests); an empty function restores the
  // wall clock.
  static void setRealSource(Source source);

  // High-resolution timer: ticks and ticks per second.
  static std::uint64_t GetHighResTicks();
  static std::uint64_t GetHighResResolution();
};

// A clock that moves only when told; handy for tests and fixed-step runs.
class VManualClock {
public:
  double time = 0.0;
  void advance(double seconds) { time += seconds; }
  // Makes this clock the engine's clock source.
  void install();
  static void uninstall();
  // Makes this clock the source of real time (VClock::realNow).
  void installAsRealTime();
  static void uninstallRealTime();
};
