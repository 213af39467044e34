/*
 * Measures named spans of time for the profiler, reading a clock that counts in nanoseconds. Spans
 * are bracketed by start and stop, and only the outermost start and stop of an element read the
 * clock. update folds each element's figures for the frame into its last-frame, total and maximum
 * figures, and report turns those into text in milliseconds. Element ids index one vector that
 * only grows, and groups hold lists of those ids.
 */
#include "engine/profiling/VProfiling.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {
double ticksToMilliseconds(std::int64_t ticks) {
  // Ticks are nanoseconds, so 2,500,000 ticks come out as 2.5 ms.
  return static_cast<double>(ticks) / 1.0e6;
}
} // namespace

VProfiling::VProfiling() {
  // Id 0 is allocated before anything else, so FRAME_ELEMENT exists; addElement refuses ids that
  // were not allocated.
  allocateElementIds(1);
  addElement(addGroup("Engine"), FRAME_ELEMENT, "Frame");
}

std::int64_t VProfiling::monotonicTicks() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void VProfiling::setTickSource(TickSource source) {
  m_ticks = source ? source : &monotonicTicks;
}

int VProfiling::allocateElementIds(int count) {
  if (count <= 0)
    return -1;
  // The new ids start at the old size. With one element already present, a count of 3 yields ids
  // 1, 2 and 3 and returns 1; elements are never removed, so ids are never reused.
  const int first = static_cast<int>(m_elements.size());
  m_elements.resize(m_elements.size() + static_cast<std::size_t>(count));
  return first;
}

int VProfiling::addGroup(const char* name) {
  // A null name counts as the empty name, so repeated null calls return the same group.
  const std::string wanted = name ? name : "";
  for (std::size_t i = 0; i < m_groups.size(); ++i) {
    if (m_groups[i].name == wanted)
      return static_cast<int>(i);
  }
  m_groups.push_back({wanted, {}});
  return static_cast<int>(m_groups.size() - 1);
}

bool VProfiling::addElement(int group, int id, const char* name) {
  VProfilingElement* e = element(id);
  // An element that already has a name is refused, so each element belongs to at most one group.
  if (!e || group < 0 || group >= static_cast<int>(m_groups.size()) || !name || !*name || !e->name.empty())
    return false;
  VProfilingGroup& g = m_groups[static_cast<std::size_t>(group)];
  // Names only have to be unique within a group; the same name may appear in different groups.
  for (int other : g.elements) {
    if (m_elements[static_cast<std::size_t>(other)].name == name)
      return false;
  }
  e->name = name;
  e->group = group;
  g.elements.push_back(id);
  return true;
}

void VProfiling::start(int id) {
  VProfilingElement* e = element(id);
  // The depth rises on every start, but the clock is read only on the step from 0 to 1. Start,
  // start, stop, stop reads the clock twice and counts one call.
  if (!e || e->depth++ > 0)
    return;
  e->startedAt = m_ticks();
}

void VProfiling::stop(int id) {
  VProfilingElement* e = element(id);
  // A stop at depth 0 is ignored, so the depth never goes below 0. Inner stops only lower the
  // depth.
  if (!e || e->depth == 0 || --e->depth > 0)
    return;
  // A span's whole time counts toward the frame in which it stops, even if it started in an
  // earlier frame.
  e->frameTicks += m_ticks() - e->startedAt;
  ++e->frameCalls;
}

void VProfiling::update() {
  for (VProfilingElement& e : m_elements) {
    e.lastTicks = e.frameTicks;
    e.lastCalls = e.frameCalls;
    e.totalTicks += e.frameTicks;
    e.totalCalls += e.frameCalls;
    // The maximum is kept per frame, not per call.
    e.maxTicks = std::max(e.maxTicks, e.frameTicks);
    e.frameTicks = 0;
    e.frameCalls = 0;
  }
  ++m_frames;
}

// Depths, start times and the last-frame figures are left alone, so spans that are running still
// finish correctly.
void VProfiling::resetFigures() {
  for (VProfilingElement& e : m_elements) {
    e.totalTicks = 0;
    e.totalCalls = 0;
    e.maxTicks = 0;
  }
  m_frames = 0;
}

const VProfilingElement* VProfiling::getElement(int id) const {
  return id >= 0 && id < static_cast<int>(m_elements.size()) ? &m_elements[static_cast<std::size_t>(id)]
                                                             : nullptr;
}

int VProfiling::findElement(const char* group, const char* name) const {
  if (!group || !name)
    return -1;
  for (const VProfilingGroup& g : m_groups) {
    if (g.name != group)
      continue;
    for (int id : g.elements) {
      // addGroup never creates two groups with the same name, so at most one group can match here.
      if (m_elements[static_cast<std::size_t>(id)].name == name)
        return id;
    }
  }
  return -1;
}

std::vector<std::string> VProfiling::report() const {
  std::vector<std::string> lines;
  // snprintf truncates anything past 255 characters, so a very long name shortens its line.
  char line[256];
  std::snprintf(line, sizeof line,
                "Profiling over %lld frames (milliseconds):", static_cast<long long>(m_frames));
  lines.emplace_back(line);
  for (const VProfilingGroup& g : m_groups) {
    lines.push_back(g.name + ":");
    for (int id : g.elements) {
      const VProfilingElement& e = m_elements[static_cast<std::size_t>(id)];
      // The average divides by the frames since the last reset. For example, 30,000,000 ticks over
      // 10 frames gives 3.000. With no frames the average is 0, which avoids dividing by zero.
      const double average =
          m_frames > 0 ? ticksToMilliseconds(e.totalTicks) / static_cast<double>(m_frames) : 0.0;
      std::snprintf(line, sizeof line, "  %s: last frame %.3f in %lld %s, average %.3f, most %.3f",
                    e.name.c_str(), ticksToMilliseconds(e.lastTicks), static_cast<long long>(e.lastCalls),
                    e.lastCalls == 1 ? "call" : "calls", average, ticksToMilliseconds(e.maxTicks));
      lines.emplace_back(line);
    }
  }
  return lines;
}
