// The clock every machine of a session shares: the server's broadcasts, who
// may set it, SyncToServerTime, and the per-frame refresh.

#include "ManagerFixture.h"
#include "engine/net/VMessageSettings.h"
#include "engine/net/tests/NetTestSupport.h"
#include "engine/time/IVTimer.h"
#include "engine/time/VClock.h"
#include "net/PeerPlugin.h"

#include <cstdlib>
#include <limits>

namespace {

using namespace repltest;

// The server time this machine reckons now, against the time the other
// machine's clock says the server has now.
std::int64_t clockError(VRakNetManager& manager, RawPeer& server, std::int64_t serverAhead) {
  runFrame();
  const std::int64_t expected = static_cast<std::int64_t>(server->now()) + serverAhead;
  return std::llabs(manager.m_Context.m_iServerTimeMS - expected);
}

TEST_F(ManagerTest, OnlyThisClientsServerSetsTheClock) {
  const std::uint64_t stranger = raw.guid() ^ 0x5555;
  const struct {
    const char* what;
    VNetType_e netType;
    std::uint64_t serverSlot;
    bool accepted;
  } cases[] = {
      {"client of that server", VNT_Client, raw.guid(), true},
      {"client that has not named its server, with one connection", VNT_Client, 0, true},
      {"client of another server", VNT_Client, stranger, false},
      {"server", VNT_Server, raw.guid(), false},
      {"peer", VNT_Peer, raw.guid(), false},
      {"no session", VNT_None, raw.guid(), false},
  };
  std::int64_t ahead = 1000000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MessageCatcher messages;
    manager.SetNetType(c.netType);
    manager.m_iServerGUID = c.serverSlot;
    const std::int64_t offsetBefore = manager.getClockOffset();
    ahead += 1000;
    raw.send(serverTime(static_cast<std::int64_t>(raw->now()) + ahead, raw->now()), 1);
    ASSERT_TRUE(frameUntil([&] { return listener.first(ServerTimeMessage) != nullptr; }));
    listener.seen.clear();
    if (c.accepted) {
      EXPECT_TRUE(manager.isClockSynchronized());
      EXPECT_LE(clockError(manager, raw, ahead), 10);
      EXPECT_TRUE(messages.warnings.empty());
    } else {
      EXPECT_EQ(manager.getClockOffset(), offsetBefore);
      EXPECT_TRUE(messages.saw("not this client's server"));
    }
  }
}

TEST_F(ManagerTest, ServerTimeWithoutTimeStampBecomesTheOffset) {
  manager.SetTypeClient();
  manager.m_iServerGUID = raw.guid();
  std::vector<unsigned char> bytes{ServerTimeMessage};
  appendBE(bytes, 123456, 8);
  raw.send(bytes, 1);
  ASSERT_TRUE(frameUntil([&] { return listener.first(ServerTimeMessage) != nullptr; }));
  EXPECT_EQ(manager.getClockOffset(), 123456);
}

TEST_F(ManagerTest, AListenerThatTakesTheServerTimeKeepsTheClock) {
  manager.SetTypeClient();
  manager.m_iServerGUID = raw.guid();
  listener.consume = {ServerTimeMessage};
  const std::int64_t offsetBefore = manager.getClockOffset();
  raw.send(serverTime(static_cast<std::int64_t>(raw->now()) + 777777, raw->now()), 1);
  ASSERT_TRUE(frameUntil([&] { return listener.first(ServerTimeMessage) != nullptr; }));
  EXPECT_EQ(manager.getClockOffset(), offsetBefore);
}

// An engine clock time far beyond every earlier one a case set (a million
// seconds on), so beyond every broadcast the manager made before, also in an
// earlier run of the same case (--gtest_repeat): the manager keeps its last
// broadcast.
double unusedClockTime() {
  static double time = 0.0;
  return time += 1e6;
}

TEST_F(ManagerTest, OnlyTheServerBroadcastsItsClockAndOnlyAfterMoreThanASecond) {
  const struct {
    VNetType_e netType;
    std::size_t broadcasts;
  } cases[] = {{VNT_Server, 2}, {VNT_Client, 0}, {VNT_Peer, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.netType);
    raw.log.clear();
    VManualClock clock;
    clock.time = unusedClockTime();
    const double start = clock.time;
    clock.install();
    manager.SetNetType(c.netType);
    runFrame();         // the first frame: more than a second after "last broadcast" 0
    clock.advance(0.5); // 500 ms after it
    runFrame();
    clock.advance(0.5); // exactly 1000 ms
    runFrame();
    clock.advance(0.002); // more than 1000 ms
    runFrame();
    VManualClock::uninstall();
    // Same ordering channel as the server time: the sentinel comes after every broadcast.
    VMessageSettings clockChannel(VMessageSettings::PRIORITY_HIGH, VMessageSettings::RELIABLE_ORDERED, 1);
    manager.SendDataBlockMessage(entity, kSentinelBlock, nullptr, 0, 0, false, &clockChannel);
    ASSERT_TRUE(frameUntil([&] { return raw.count(DataBlockMessage) == 1; }));
    const auto times = raw.withId(ServerTimeMessage);
    ASSERT_EQ(times.size(), c.broadcasts);
    if (c.broadcasts == 2) {
      // [27][time of the sender][135][server milliseconds]
      ASSERT_EQ(times[0].size(), 18u);
      EXPECT_EQ(times[0][0], RakNet::ID_TIMESTAMP);
      std::vector<unsigned char> startMilliseconds;
      appendBE(startMilliseconds, static_cast<std::uint64_t>(start * 1000.0), 8);
      EXPECT_EQ(std::vector<unsigned char>(times[0].begin() + 10, times[0].end()), startMilliseconds);
      EXPECT_TRUE(manager.isClockSynchronized());
    }
    manager.SetNetType(VNT_None);
  }
}

// A host's session after an earlier one on an engine clock that was further
// on (a later run of the engine in this process starts a clock of its own):
// the session starts with a broadcast, as the game's session does, and the
// regular ones follow every second after it, as in the first session.
TEST_F(ManagerTest, ASessionOnAClockThatStartedOverBroadcastsEverySecond) {
  VMessageSettings clockChannel(VMessageSettings::PRIORITY_HIGH, VMessageSettings::RELIABLE_ORDERED, 1);
  // What the other machine got of this session's broadcasts.
  auto broadcastsArrived = [&] {
    manager.SendDataBlockMessage(entity, kSentinelBlock, nullptr, 0, 0, false, &clockChannel);
    EXPECT_TRUE(frameUntil([&] { return raw.count(DataBlockMessage) == 1; }));
    const std::size_t times = raw.withId(ServerTimeMessage).size();
    raw.log.clear();
    return times;
  };
  struct Session {
    const char* name;
    double start;
  };
  const Session sessions[] = {{"the first, late on its clock", unusedClockTime()},
                              {"the next, on a clock started over", 0.0}};
  for (const Session& s : sessions) {
    SCOPED_TRACE(s.name);
    VManualClock clock;
    clock.time = s.start;
    clock.install();
    manager.SetTypeServer();
    manager.BroadcastServerTime();
    for (int frame = 0; frame < 4; ++frame) {
      clock.advance(0.501); // frames at 0.501, 1.002, 1.503 and 2.004 s
      runFrame();
    }
    // The clock stands while the other machine takes in what was sent.
    EXPECT_EQ(broadcastsArrived(), 3u) << "the session's start, then after 1.002 and 2.004 s";
    manager.SetNetType(VNT_None);
    VManualClock::uninstall();
  }
}

// Counts the packets the peer hands out for the first time.
class ArrivalCounter : public RakNet::PeerPlugin {
public:
  RakNet::PluginReceiveResult onReceive(RakNet::Packet* packet) override {
    if (!packet->fromPlugin())
      ++arrived;
    return RakNet::PluginReceiveResult::Continue;
  }
  int arrived = 0;
};

TEST_F(ManagerTest, SyncToServerTimeLeavesOtherPacketsAndAnswersFalseTheFirstTime) {
  manager.SetTypeClient();
  manager.m_iServerGUID = raw.guid();
  ArrivalCounter counter;
  manager.m_pRakPeer->AttachPlugin(&counter);
  listener.seen.clear();
  auto pumpOther = [&] { raw.pump(); };

  // Only other packets: false, and they stay where they were, in order.
  raw.send({200, 1});
  raw.send({201, 2});
  ASSERT_TRUE(waitUntil([&] { return counter.arrived == 2; },
                        [&] {
                          EXPECT_FALSE(manager.SyncToServerTime());
                          pumpOther();
                        }));
  EXPECT_TRUE(listener.seen.empty());
  manager.ProcessPackages();
  EXPECT_EQ(listener.ids(), (std::vector<unsigned char>{200, 201}));

  // A server time from a machine that is not this client's server is
  // dropped with a message and counts for nothing.
  {
    MessageCatcher messages;
    manager.m_iServerGUID = raw.guid() ^ 0x5555;
    const std::int64_t offsetBefore = manager.getClockOffset();
    raw.send(serverTime(static_cast<std::int64_t>(raw->now()) + 3, raw->now()), 1);
    ASSERT_TRUE(waitUntil([&] { return messages.saw("does not come from this client's server"); },
                          [&] {
                            EXPECT_FALSE(manager.SyncToServerTime());
                            pumpOther();
                          }));
    EXPECT_EQ(manager.getClockOffset(), offsetBefore);
    listener.seen.clear();
    manager.ProcessPackages();
    EXPECT_TRUE(listener.seen.empty());
    manager.m_iServerGUID = raw.guid();
  }

  // The first server time of the process synchronises, yet answers false
  // (when this test runs on its own, as CTest runs it).
  const bool firstOfProcess = VRakNetManager::serverTimesTaken() == 0;
  std::int64_t ahead = 500000;
  raw.send(serverTime(static_cast<std::int64_t>(raw->now()) + ahead, raw->now()), 1);
  const std::int64_t offsetBefore = manager.getClockOffset();
  ASSERT_TRUE(waitUntil([&] { return manager.getClockOffset() != offsetBefore; },
                        [&] {
                          const bool synced = manager.SyncToServerTime();
                          if (firstOfProcess)
                            EXPECT_FALSE(synced);
                          pumpOther();
                        }));
  EXPECT_LE(clockError(manager, raw, ahead), 10);

  // Every later one answers true; packets before it wait for ProcessPackages.
  for (int round = 0; round < 2; ++round) {
    listener.seen.clear();
    ahead += 1000;
    raw.send({202, static_cast<unsigned char>(round)});
    raw.send(serverTime(static_cast<std::int64_t>(raw->now()) + ahead, raw->now()), 1);
    bool synced = false;
    ASSERT_TRUE(waitUntil([&] { return synced; },
                          [&] {
                            synced = manager.SyncToServerTime();
                            pumpOther();
                          }));
    EXPECT_LE(clockError(manager, raw, ahead), 10);
    EXPECT_EQ(listener.ids(), std::vector<unsigned char>{202});
  }
  manager.m_pRakPeer->DetachPlugin(&counter);
}

// The frame's packet pass takes server times too, and they count towards the
// process's first synchronisation as those SyncToServerTime takes: a client
// that waits for its first synchronisation across frames sees each one.
TEST_F(ManagerTest, ServerTimesTheFrameTakesCountForTheFirstSynchronisation) {
  manager.SetTypeClient();
  manager.m_iServerGUID = raw.guid();
  const std::uint64_t before = VRakNetManager::serverTimesTaken();
  for (int i = 1; i <= 2; ++i) {
    listener.seen.clear();
    raw.send(serverTime(static_cast<std::int64_t>(raw->now()) + 7000, raw->now()), 1);
    ASSERT_TRUE(frameUntil([&] { return listener.first(ServerTimeMessage) != nullptr; }));
    runFrame();
    EXPECT_EQ(VRakNetManager::serverTimesTaken(), before + static_cast<std::uint64_t>(i));
  }
  EXPECT_TRUE(VRakNetManager::isSyncedToServerTime());
  // One that is not its server's counts for nothing.
  manager.m_iServerGUID = raw.guid() ^ 1;
  listener.seen.clear();
  raw.send(serverTime(1, raw->now()), 1);
  ASSERT_TRUE(frameUntil([&] { return listener.first(ServerTimeMessage) != nullptr; }));
  EXPECT_EQ(VRakNetManager::serverTimesTaken(), before + 2);
}

// Server times at the ends of their range, through the frame's packet pass
// and through SyncToServerTime: the offset and the clock wrap around as the
// machines' clocks would and never overflow.
TEST_F(ManagerTest, ServerTimesAtTheEndsOfTheRangeDoNotOverflow) {
  manager.SetTypeClient();
  manager.m_iServerGUID = raw.guid();
  for (std::int64_t extreme :
       {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    listener.seen.clear();
    raw.send(serverTime(extreme, raw->now()), 1);
    ASSERT_TRUE(frameUntil([&] { return listener.first(ServerTimeMessage) != nullptr; }));
    runFrame();
    EXPECT_TRUE(manager.isClockSynchronized());
  }
  // Each is waited for by the count of server times taken, not by a change of
  // the offset: the two ends are 2^64 - 1 apart, so when the transport's
  // estimate of the other clock moves by 1 ms between them (its time stamps
  // are turned into this machine's time) the offset comes out the same.
  for (std::int64_t extreme :
       {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    const std::uint64_t takenBefore = VRakNetManager::serverTimesTaken();
    raw.send(serverTime(extreme, 1), 1);
    ASSERT_TRUE(waitUntil([&] { return VRakNetManager::serverTimesTaken() > takenBefore; },
                          [&] {
                            manager.SyncToServerTime();
                            raw.pump();
                          }));
    runFrame();
  }
}

TEST_F(ManagerTest, EachFrameRefreshesTheClockAndTicksTheViews) {
  GroupedObject ticking(1);
  ScriptedGroup& group = ticking.a;
  Vision::GetTimer()->SetTimeDifference(0.125f);
  manager.m_Context.m_iServerTimeMS = 0;
  // The server time is this machine's clock plus the offset, read during the
  // tick: taken back to this machine's clock (wrapping as the clocks do, for
  // whatever offset earlier cases left), it lies between the readings taken
  // before and after.
  const std::uint64_t before = manager.m_pRakPeer->now();
  Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
  const std::uint64_t after = manager.m_pRakPeer->now();
  EXPECT_EQ(group.ticks, 1);
  EXPECT_FLOAT_EQ(group.lastDelta, 0.125f);
  const std::uint64_t local = static_cast<std::uint64_t>(manager.m_Context.m_iServerTimeMS) -
                              static_cast<std::uint64_t>(manager.getClockOffset());
  EXPECT_GE(local, before);
  EXPECT_LE(local, after);

  Vision::Callbacks.OnUpdateSceneFinished.TriggerCallbacks();
  EXPECT_EQ(group.ticks, 1);
}

} // namespace
