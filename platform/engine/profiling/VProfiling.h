#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/profiling/VProfilingElement.h"
#include "engine/profiling/VProfilingGroup.h"

// The engine's profiling (Vision::GetProfiling(), below): named elements in named
// groups, each summing the time between its starts and stops over a frame.
// The application's frame measures itself with FRAME_ELEMENT and calls
// update once a frame, after it stopped that element: update rolls every
// element's frame over into its last-frame figures and its running totals.
// Nobody has to read the figures; keeping them costs two clock reads per
// measured span.
//
// Element ids are handed out once per process (allocateElementIds) and stay
// valid for its whole life; a subsystem allocates its ids and names them in
// its group the first time it starts. Unknown ids are ignored everywhere, so
// a subsystem whose ids were never allocated measures nothing.
//
// Starts of one element nest: a start while the element runs only counts
// the depth, and the element stops with the matching outermost stop (one
// call, measured from the outermost start). A stop of an element that does
// not run is ignored. Different elements are measured independently, each
// with everything that runs inside it.
//
// Main thread only.
class VProfiling {
public:
  using TickSource = std::int64_t (*)();

  // The engine's own group "Engine" and its element "Frame": one scene
  // update of the application.
  static constexpr int FRAME_ELEMENT = 0;

  VProfiling();

  // `count` new consecutive ids; returns the first (-1 when count is not
  // positive). No id is ever handed out twice in a process.
  int allocateElementIds(int count);
  // The index of the group with this name; the group is created when there
  // is none yet.
  int addGroup(const char* name);
  // Names an allocated element and puts it into a group, after the group's
  // other elements. False (and nothing changes) for an unknown id or group,
  // an element that already has its name, or a name the group already has.
  bool addElement(int group, int id, const char* name);

  void start(int id);
  void stop(int id);

  // The end of a frame: every element's frame figures become its last-frame
  // figures and go into its totals; the frame figures start again at 0.
  void update();
  // Forgets the totals, the maxima and the count of frames (a span that
  // runs goes on and counts when it ends).
  void resetFigures();

  // Null for an unknown id.
  const VProfilingElement* getElement(int id) const;
  // The id of the element `element` of the group `group`, or -1.
  int findElement(const char* group, const char* element) const;
  const std::vector<VProfilingGroup>& getGroups() const { return m_groups; }
  // Frames that ended (update calls) since the figures were last reset.
  std::int64_t getFrameCount() const { return m_frames; }

  // The figures of every named element, group by group, as text lines: the
  // last frame's time and calls, the average time a frame and the most of
  // one frame, in milliseconds.
  std::vector<std::string> report() const;

  // Tests: a clock of their own, in nanoseconds; null restores the
  // monotonic clock.
  void setTickSource(TickSource source);
  // The monotonic clock in nanoseconds.
  static std::int64_t monotonicTicks();

private:
  VProfilingElement* element(int id) {
    return id >= 0 && id < static_cast<int>(m_elements.size()) ? &m_elements[static_cast<std::size_t>(id)]
                                                               : nullptr;
  }

  std::vector<VProfilingElement> m_elements;
  std::vector<VProfilingGroup> m_groups;
  std::int64_t m_frames = 0;
  TickSource m_ticks = &monotonicTicks;
};

namespace Vision {
// The engine's profiling: one for the whole process, kept over engine
// restarts.
VProfiling& GetProfiling();
} // namespace Vision
