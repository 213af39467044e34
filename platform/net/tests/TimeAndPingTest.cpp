#include "TestPeer.h"

#include "net/RakSleep.h"
#include "net/testing/LossyLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace nettest;

constexpr unsigned char kGameMessage = ID_USER_PACKET_ENUM + 3;
constexpr Time kAhead = 1000000; // the first peer's clock runs this far ahead

std::vector<char> stamped(unsigned char firstByte, Time time) {
  BitStream s;
  s.Write(firstByte);
  s.Write(time);
  s.Write(kGameMessage);
  return std::vector<char>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}

Time timeIn(const Received& r) {
  BitStream s(const_cast<unsigned char*>(r.data.data()), static_cast<unsigned>(r.data.size()), false);
  s.IgnoreBytes(1);
  Time t = 0;
  s.Read(t);
  return t;
}

TEST(TimeStamps, ArriveInTheReceiversClock) {
  PeerOptions aheadOptions;
  aheadOptions.clock = [] { return GetTime() + kAhead; };
  TestPeer ahead(aheadOptions);
  TestPeer plain;
  ASSERT_TRUE(connectPeers(ahead, plain));
  EXPECT_GE(ahead->now() - plain->now(), kAhead - 5);

  // Each side stamps with its own clock; the other reads it in its own.
  const auto fromAhead = stamped(ID_TIMESTAMP, ahead->now());
  ahead->Send(fromAhead.data(), static_cast<int>(fromAhead.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 1,
              plain->GetMyGUID(), false);
  const auto fromPlain = stamped(ID_TIMESTAMP, plain->now());
  plain->Send(fromPlain.data(), static_cast<int>(fromPlain.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 1,
              ahead->GetMyGUID(), false);
  ASSERT_TRUE(
      waitUntil([&] { return plain.got(ID_TIMESTAMP) && ahead.got(ID_TIMESTAMP); }, {&ahead, &plain}));

  const auto atPlain = *plain.first(ID_TIMESTAMP);
  const auto atAhead = *ahead.first(ID_TIMESTAMP);
  // Converted times lie in the receiver's past, at most a generous second back.
  EXPECT_LE(timeIn(atPlain), plain->now() + 50);
  EXPECT_GE(timeIn(atPlain) + 1000, plain->now());
  EXPECT_LE(timeIn(atAhead), ahead->now() + 50);
  EXPECT_GE(timeIn(atAhead) + 1000, ahead->now());
  // The rest of the message is untouched.
  EXPECT_EQ(atPlain.data.size(), 10u);
  EXPECT_EQ(atPlain.data[9], kGameMessage);
}

TEST(TimeStamps, OnlyMessagesThatBeginWithTheTimeStampIdAreRewritten) {
  PeerOptions aheadOptions;
  aheadOptions.clock = [] { return GetTime() + kAhead; };
  TestPeer ahead(aheadOptions);
  TestPeer plain;
  ASSERT_TRUE(connectPeers(ahead, plain));
  const auto message = stamped(kGameMessage, 0x0102030405060708ull);
  ahead->Send(message.data(), static_cast<int>(message.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
              plain->GetMyGUID(), false);
  // A time stamp with no message after it is no message at all.
  const char tooShort[] = {static_cast<char>(ID_TIMESTAMP), 1, 2, 3};
  ahead->Send(tooShort, sizeof(tooShort), HIGH_PRIORITY, RELIABLE_ORDERED, 0, plain->GetMyGUID(), false);
  const char marker[] = {static_cast<char>(kGameMessage + 1)};
  ahead->Send(marker, sizeof(marker), HIGH_PRIORITY, RELIABLE_ORDERED, 0, plain->GetMyGUID(), false);
  ASSERT_TRUE(waitUntil([&] { return plain.got(kGameMessage) && plain.got(kGameMessage + 1); },
                        {&ahead, &plain}));
  EXPECT_EQ(timeIn(*plain.first(kGameMessage)), 0x0102030405060708ull);
  EXPECT_FALSE(plain.got(ID_TIMESTAMP));
}

TEST(TimeFunctions, AreMonotonicMilliseconds) {
  const Time before = GetTime();
  RakSleep(20);
  const Time after = GetTime();
  EXPECT_GE(after, before + 20);
  const TimeMS shortForm = GetTimeMS();
  EXPECT_LE(shortForm - static_cast<TimeMS>(after), 1000u);
}

// ---------------------------------------------------------------- average ping

// The other side (or the link) stalls: the pings sent meanwhile are answered
// all at once, late, when it comes back. Those late answers count only until
// a later ping comes back promptly, and that ping goes out at once instead of
// a ping interval later. The pinging peer's clock is the test's: a stall of
// minutes on it takes no time, and its next regular ping is ten minutes of
// that clock away, which the test's real seconds never reach. Once the stall
// is over, the answers take 300 ms: long enough for the late ones to show.
TEST(AveragePing, LateAnswersOfAStallCountOnlyUntilAPromptOneThatGoesOutAtOnce) {
  std::atomic<Time> skipped{0}; // the stalls, on the pinging peer's clock
  PeerOptions options;
  options.clock = [&skipped] { return GetTime() + skipped.load(); };
  options.pingInterval = 10 * 60 * 1000;
  options.timeout = 10000;
  TestPeer pinging(options);
  TestPeer answering(withTimeout(10000));
  RakNet::testing::LossyLink link(answering.port(), {}, {}, 1);
  ASSERT_TRUE(link.ok());
  ASSERT_EQ(pinging->Connect("127.0.0.1", link.port(), nullptr, 0, nullptr, 0, 20, 500),
            CONNECTION_ATTEMPT_STARTED);
  ASSERT_TRUE(waitUntil([&] { return pinging.got(ID_CONNECTION_REQUEST_ACCEPTED); }, {&pinging, &answering}));
  const RakNetGUID other = pinging.first(ID_CONNECTION_REQUEST_ACCEPTED)->guid;
  auto ping = [&] { return pinging->GetAveragePing(other); };
  ASSERT_TRUE(waitUntil([&] { return ping() >= 0; }, {&pinging, &answering}));

  // Held on the way: two regular pings, each sent once its interval has
  // passed (two steps of the network thread after the clock moved on).
  RakNet::testing::Impairment stalled;
  stalled.hold = true;
  link.setImpairment(stalled, stalled);
  for (int regular = 0; regular < 2; ++regular) {
    skipped += options.pingInterval;
    ASSERT_TRUE(pinging->waitOutgoing(pinging->markOutgoing(), 60000));
  }
  skipped += 3 * 60 * 1000;
  RakNet::testing::Impairment answersTakeAWhile;
  answersTakeAWhile.delayMs = 300;
  link.setImpairment({}, answersTakeAWhile);

  // Answered 13 and 3 minutes late, then promptly.
  ASSERT_TRUE(waitUntil([&] { return ping() > 1000; }, {&pinging, &answering}))
      << "the late answers never counted: " << ping() << " ms";
  EXPECT_TRUE(waitUntil([&] { return ping() < 1000; }, {&pinging, &answering}))
      << "the average ping stayed at " << ping() << " ms";
}

// ---------------------------------------------------------------- unconnected ping

std::string responseOf(const Received& pong) {
  return std::string(pong.data.begin() + 5, pong.data.end());
}

TEST(OfflinePing, EveryRunningPeerAnswersWithItsResponseAndGuid) {
  TestPeer asker;
  TestPeer host;
  host->SetOfflinePingResponse("Torvalen_Multiplayer", 20);
  ASSERT_TRUE(asker->Ping("127.0.0.1", host.port(), false));
  ASSERT_TRUE(waitUntil([&] { return asker.got(ID_UNCONNECTED_PONG); }, {&asker, &host}));
  const Received pong = *asker.first(ID_UNCONNECTED_PONG);
  EXPECT_EQ(pong.guid, host->GetMyGUID());
  EXPECT_EQ(pong.address, host.address());
  EXPECT_EQ(responseOf(pong), "Torvalen_Multiplayer");

  // An empty response still answers.
  host->SetOfflinePingResponse(nullptr, 0);
  asker.log.clear();
  asker->Ping("127.0.0.1", host.port(), false);
  ASSERT_TRUE(waitUntil([&] { return asker.got(ID_UNCONNECTED_PONG); }, {&asker, &host}));
  EXPECT_EQ(asker.first(ID_UNCONNECTED_PONG)->data.size(), 5u);
  EXPECT_FALSE(host.got(ID_UNCONNECTED_PONG));
}

TEST(OfflinePing, APeerHearsItsOwnPing) {
  TestPeer peer;
  ASSERT_TRUE(peer->Ping("127.0.0.1", peer.port(), true));
  ASSERT_TRUE(waitUntil([&] { return peer.got(ID_UNCONNECTED_PONG); }, {&peer}));
  EXPECT_EQ(peer.first(ID_UNCONNECTED_PONG)->guid, peer->GetMyGUID());
}

TEST(OfflinePing, APeerNotAcceptingConnectionsAnswersOnlyPingsThatAllowIt) {
  PeerOptions closed;
  closed.maxIncoming = 0;
  TestPeer host(closed);
  host->SetOfflinePingResponse("x", 1);
  TestPeer asker;
  asker->Ping("127.0.0.1", host.port(), true);
  asker->Ping("127.0.0.1", host.port(), false);
  ASSERT_TRUE(waitUntil([&] { return asker.got(ID_UNCONNECTED_PONG); }, {&asker, &host}));
  waitUntil([] { return false; }, {&asker}, std::chrono::milliseconds(100));
  EXPECT_EQ(asker.count(ID_UNCONNECTED_PONG), 1u);
}

TEST(OfflinePing, BroadcastGoesToTheConfiguredTarget) {
  TestPeer host;
  host->SetOfflinePingResponse("lan", 3);
  TestPeer asker;
  asker->setBroadcastAddress("127.0.0.1");
  ASSERT_TRUE(asker->Ping("255.255.255.255", host.port(), true));
  ASSERT_TRUE(waitUntil([&] { return asker.got(ID_UNCONNECTED_PONG); }, {&asker, &host}));
  EXPECT_EQ(responseOf(*asker.first(ID_UNCONNECTED_PONG)), "lan");
}

TEST(OfflinePing, ResponseIsCappedAt400Bytes) {
  TestPeer host;
  const std::string big(500, 'r');
  host->SetOfflinePingResponse(big.data(), static_cast<unsigned>(big.size()));
  TestPeer asker;
  asker->Ping("127.0.0.1", host.port(), false);
  ASSERT_TRUE(waitUntil([&] { return asker.got(ID_UNCONNECTED_PONG); }, {&asker, &host}));
  EXPECT_EQ(responseOf(*asker.first(ID_UNCONNECTED_PONG)), big.substr(0, 400));
}

TEST(OfflinePing, NeedsARunningPeer) {
  TestPeer stopped(notStarted());
  EXPECT_FALSE(stopped->Ping("127.0.0.1", 1000, false));
  TestPeer running;
  EXPECT_FALSE(running->Ping("no-such-host.invalid", 1000, false));
}

} // namespace
