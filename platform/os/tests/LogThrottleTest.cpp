#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "os/LogThrottle.h"

namespace {

using os::LogThrottle;
using namespace std::chrono_literals;

// A flood at a fixed pace, on a made-up clock: what is written and what it
// says was left out before it.
struct Written {
  int index;
  std::uint64_t leftOut;
  bool operator==(const Written&) const = default;
};

std::vector<Written> flood(int count, LogThrottle::Clock::duration every) {
  LogThrottle throttle;
  const LogThrottle::Clock::time_point start{1h};
  std::vector<Written> written;
  for (int i = 0; i < count; ++i) {
    std::uint64_t leftOut = 99;
    if (throttle.admit(leftOut, start + i * every))
      written.push_back({i, leftOut});
  }
  return written;
}

TEST(LogThrottle, WritesTheFirstFewThenOneASecondWithTheCountLeftOut) {
  // 3000 lines in 3 s (every millisecond): ten one by one, then the ones a
  // second apart, each telling what came between.
  const std::vector<Written> written = flood(3000, 1ms);
  ASSERT_EQ(written.size(), 12u);
  for (int i = 0; i < LogThrottle::kOneByOne; ++i)
    EXPECT_EQ(written[i], (Written{i, 0}));
  EXPECT_EQ(written[10], (Written{1009, 999})); // one second after the tenth
  EXPECT_EQ(written[11], (Written{2009, 999}));
}

TEST(LogThrottle, LinesASecondOrMoreApartAreAllWritten) {
  EXPECT_EQ(flood(30, 1s).size(), 30u);
}

} // namespace
