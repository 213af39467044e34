#pragma once
// Round-trip samples of one connection: the average ping and the clock
// differential (remote clock minus local clock) of the lowest-ping sample
// among the recent ones.

#include "net/NetTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace RakNet {

class ClockSamples {
public:
  static constexpr std::size_t kKept = 5;

  // A request sent at local time sentAt, answered by the remote at its time
  // remoteTime, arrived back at local time now. Samples with a clock running
  // backwards are ignored.
  void add(Time sentAt, Time remoteTime, Time now);

  bool empty() const { return count_ == 0; }
  // -1 until the first sample.
  int averagePing() const;
  // Remote minus local, from the sample with the lowest round trip.
  std::int64_t bestDifferential() const;
  // A remote time converted into the local clock (unchanged without samples).
  Time toLocal(Time remoteTime) const;

private:
  struct Sample {
    Time ping = 0;
    std::int64_t differential = 0;
  };
  std::array<Sample, kKept> samples_{};
  std::size_t count_ = 0;
  std::size_t next_ = 0;
};

} // namespace RakNet
