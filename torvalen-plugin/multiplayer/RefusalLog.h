#pragma once
#include <chrono>
#include <cstdint>

#include "engine/Vision.h"

// Warnings about messages refused from the other machine: the first few are
// reported one by one, after that at most one a second, with the count of
// those left out, so that a peer that sends thousands of them cannot bury
// the log (and the frame) in warnings.
class RefusalLog {
public:
  template <class Report> void report(Report&& warn) {
    const auto now = std::chrono::steady_clock::now();
    if (m_reported >= kReportedOneByOne && now - m_last < std::chrono::seconds(1)) {
      ++m_suppressed;
      return;
    }
    if (m_suppressed > 0)
      Vision::Error.Warning("... and %llu more refused message(s) of the other machine",
                            static_cast<unsigned long long>(m_suppressed));
    m_suppressed = 0;
    m_last = now;
    if (m_reported < kReportedOneByOne)
      ++m_reported;
    warn();
  }

private:
  static constexpr int kReportedOneByOne = 10;
  int m_reported = 0;
  std::chrono::steady_clock::time_point m_last;
  std::uint64_t m_suppressed = 0;
};
