#pragma once
// Round-trip samples of one connection: the average ping and the clock
// differential (remote clock minus local clock) of the lowest-ping sample
// among the recent ones.
//
// The average ping is the mean of the kept round trips, or the round trip of
// the latest ping when that is shorter. So it rises with the mean (one late
// answer among prompt ones hardly moves it) and falls with the latest answer:
// answers that come late because the link or the other side stalled for a
// while (a machine stopped for seconds) count until a later ping comes back
// sooner, not until five more pings have pushed them out, while a link whose
// every answer is late stays late in the figure.
//
// The handshake gives a connection its first sample, but the handshake's
// messages are resent until they arrive, so that sample also measures the
// resends (seconds on a lossy link). It counts only until the first sample of
// a ping exchange, which is never resent, replaces it.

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
  // The same for a sample of the handshake: kept only while no ping sample
  // has come.
  void addFromHandshake(Time sentAt, Time remoteTime, Time now);

  bool empty() const { return count_ == 0; }
  // -1 until the first sample (see above).
  int averagePing() const;
  // Remote minus local, from the sample with the lowest round trip.
  std::int64_t bestDifferential() const;
  // A remote time converted into the local clock (unchanged without samples).
  Time toLocal(Time remoteTime) const;

private:
  struct Sample {
    Time sentAt = 0;
    Time ping = 0;
    std::int64_t differential = 0;
  };
  std::array<Sample, kKept> samples_{};
  void store(Time sentAt, Time remoteTime, Time now);

  std::size_t count_ = 0;
  std::size_t next_ = 0;
  bool onlyHandshake_ = false; // the samples kept are the handshake's
};

} // namespace RakNet
