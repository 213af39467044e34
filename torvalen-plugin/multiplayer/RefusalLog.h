#pragma once
#include <cstdint>

#include "engine/Vision.h"
#include "os/LogThrottle.h"

// Lines about messages refused from the other machine (or a stranger), or
// otherwise repeated at a sender's will: the first few are reported one by
// one, after that at most one a second, with the count of those left out,
// so that a peer that sends thousands of them cannot bury the log (and the
// frame) in lines.
class RefusalLog {
public:
  // `leftOut` names what the count of those left out counts.
  explicit RefusalLog(const char* leftOut = "refused message(s) of the other machine") : m_leftOut(leftOut) {}

  template <class Report> void report(Report&& warn) {
    std::uint64_t leftOut = 0;
    if (!m_throttle.admit(leftOut))
      return;
    if (leftOut > 0)
      Vision::Error.Warning("... and %llu more %s", static_cast<unsigned long long>(leftOut), m_leftOut);
    warn();
  }

private:
  os::LogThrottle m_throttle;
  const char* m_leftOut;
};
