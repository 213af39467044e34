#include "net/ClockSamples.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using RakNet::ClockSamples;
using RakNet::Time;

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

// The average ping rises with the mean of the kept round trips and falls with
// the latest: answers that came late while the other side stalled count
// until a later ping is answered promptly, a link whose every answer is late
// stays late, and a single late answer among prompt ones hardly counts.
TEST(ClockSamples, TheAveragePingFallsWithTheLatestAnswerAndRisesWithTheMean) {
  struct RoundTrip {
    Time sentAt;
    Time answeredAt;
  };
  struct Case {
    const char* name;
    std::vector<RoundTrip> roundTrips;
    int averagePing;
  };
  for (const Case& c : {
           Case{"three pings of a 5 s stall answered at once",
                {{0, 10}, {2000, 2010}, {4000, 9000}, {6000, 9000}, {8000, 9000}},
                1000},
           Case{"then a prompt one",
                {{0, 10}, {2000, 2010}, {4000, 9000}, {6000, 9000}, {8000, 9000}, {9000, 9010}},
                10},
           Case{"answered out of order: the latest sent counts",
                {{0, 10}, {2000, 2010}, {4000, 4010}, {8000, 8020}, {6000, 9000}},
                20},
           Case{"every answer 600 ms late",
                {{0, 600}, {2000, 2600}, {4000, 4600}, {6000, 6600}, {8000, 8600}},
                600},
           Case{"one late answer among prompt ones, the last",
                {{0, 10}, {2000, 2010}, {4000, 4010}, {6000, 6010}, {8000, 10000}},
                408},
       }) {
    SCOPED_TRACE(c.name);
    ClockSamples samples;
    for (const RoundTrip& r : c.roundTrips)
      samples.add(r.sentAt, r.sentAt + 100000, r.answeredAt);
    EXPECT_EQ(samples.averagePing(), c.averagePing);
  }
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
