#pragma once
#include <cstdint>

#include "engine/Vision.h"
#include "os/LogThrottle.h"

// Warnings about messages refused from the other machine (or a stranger):
// the first few are reported one by one, after that at most one a second,
// with the count of those left out, so that a peer that sends thousands of
// them cannot bury the log (and the frame) in warnings.
class RefusalLog {
public:
  template <class Report> void report(Report&& warn) {
    std::uint64_t leftOut = 0;
    if (!m_throttle.admit(leftOut))
      return;
    if (leftOut > 0)
      Vision::Error.Warning("... and %llu more refused message(s) of the other machine",
                            static_cast<unsigned long long>(leftOut));
    warn();
  }

private:
  os::LogThrottle m_throttle;
};
