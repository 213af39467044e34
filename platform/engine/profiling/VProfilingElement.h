#pragma once
#include <cstdint>
#include <string>

// One measured element of the engine's profiling: the time spent between its
// starts and stops, in ticks of the profiling clock (nanoseconds), summed per
// frame. A span counts in the frame it ends in.
struct VProfilingElement {
  std::string name; // empty until the element is added to a group
  int group = -1;

  // The span that runs now: how deep its starts are nested, and when the
  // outermost began.
  int depth = 0;
  std::int64_t startedAt = 0;

  // The frame that runs now, so far.
  std::int64_t frameTicks = 0;
  std::int64_t frameCalls = 0;

  // The last frame that ended.
  std::int64_t lastTicks = 0;
  std::int64_t lastCalls = 0;

  // Every frame that ended since the figures were last reset.
  std::int64_t totalTicks = 0;
  std::int64_t totalCalls = 0;
  std::int64_t maxTicks = 0; // the most of one frame
};
