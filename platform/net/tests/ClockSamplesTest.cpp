#include "net/ClockSamples.h"

#include <gtest/gtest.h>

namespace {

using RakNet::ClockSamples;

TEST(ClockSamples, AveragePingIsUnknownUntilTheFirstSample) {
  ClockSamples samples;
  EXPECT_EQ(samples.averagePing(), -1);
  EXPECT_EQ(samples.toLocal(5000), 5000u);
  samples.add(1000, 50000, 1010);
  samples.add(2000, 51000, 2030);
  EXPECT_EQ(samples.averagePing(), 20);
}

TEST(ClockSamples, ConvertsWithTheLowestPingSample) {
  ClockSamples samples;
  // The remote clock runs 100000 ms ahead; the slow sample is skewed by its
  // asymmetric delay, the fast one is not.
  samples.add(1000, 101000 + 190, 1200); // ping 200, remote read late
  samples.add(2000, 102000 + 5, 2010);   // ping 10
  EXPECT_EQ(samples.bestDifferential(), 100000);
  EXPECT_EQ(samples.toLocal(150000), 50000u);
}

TEST(ClockSamples, KeepsOnlyRecentSamplesAndIgnoresBackwardClocks) {
  ClockSamples samples;
  samples.add(100, 0, 50); // arrives before it was sent: ignored
  EXPECT_EQ(samples.averagePing(), -1);
  samples.add(0, 0, 2); // ping 2, will be pushed out
  for (int i = 0; i < 5; ++i) {
    samples.add(1000, 1000, 1100);
  }
  EXPECT_EQ(samples.averagePing(), 100);
}

// The handshake's messages are resent until they arrive: its sample may hold
// seconds of resends. It stands in only until the first ping sample.
TEST(ClockSamples, TheHandshakeSampleCountsOnlyUntilTheFirstPing) {
  ClockSamples samples;
  samples.addFromHandshake(1000, 101000, 4700); // resent: 3700 ms
  EXPECT_EQ(samples.averagePing(), 3700);
  samples.add(5000, 105000 + 5, 5010);
  EXPECT_EQ(samples.averagePing(), 10);
  EXPECT_EQ(samples.bestDifferential(), 100000);
  // A late handshake sample (the acceptor's confirmation) changes nothing
  // once pings are measured.
  samples.addFromHandshake(5000, 109000, 9000);
  EXPECT_EQ(samples.averagePing(), 10);
  samples.add(6000, 106000 + 15, 6030);
  EXPECT_EQ(samples.averagePing(), 20);
}

} // namespace
