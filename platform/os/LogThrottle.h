#pragma once
// One kind of log line that a stranger can make repeat without end (a
// refused datagram, a packet of someone outside the session): the first few
// are written one by one, after that at most one a second, and the line that
// is written says how many were left out before it, so that a flood cannot
// bury the log (and the frame) in lines. Not thread-safe: each user keeps
// its own, on one thread or under its own lock.
#include <chrono>
#include <cstdint>

namespace os {

class LogThrottle {
public:
  using Clock = std::chrono::steady_clock;
  // Written one by one before the limit of one a second begins.
  static constexpr int kOneByOne = 10;

  // Whether this occurrence is written. When it is, `leftOut` is the number
  // left out since the last one written (to be told as "... and N more").
  bool admit(std::uint64_t& leftOut, Clock::time_point now = Clock::now()) {
    if (m_written >= kOneByOne && now - m_last < std::chrono::seconds(1)) {
      ++m_leftOut;
      return false;
    }
    leftOut = m_leftOut;
    m_leftOut = 0;
    m_last = now;
    if (m_written < kOneByOne)
      ++m_written;
    return true;
  }

private:
  int m_written = 0;
  Clock::time_point m_last;
  std::uint64_t m_leftOut = 0;
};

} // namespace os
