// A network game over a bad link, each machine a process with the whole
// game: the joiner reaches the host through a link that loses 30 % of the
// datagrams each way and delays every one by 100 ms. Each join attempt
// completes or fails within a bounded number of frames (a failed one goes
// back to the session list and tries again, as a player would); once in, the
// host drives its buggy through a story level and the joiner's copy follows
// it. The session may end on such a link, but only as a lost session on
// both machines (what the network overlay shows, with its way back to the
// menu), with its reason given; never silently on one side. When the host's
// records stop coming for a while, the joiner's copy of the host's buggy
// holds where it was last seen instead of driving on by itself. A buggy that
// fell below the level's death height stops there on both machines until it
// is put back, also the joiner's own while the host's word is lost.
//
// The host is the test; the joiner is this test program started again with
// the filter LossyNetwork.Joiner and its ports in the environment (run on its
// own it skips).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "TwoMachineRun.h"
#include "framework/VantelBaseEntity.h"
#include "net/testing/LossyLink.h"
#include "vehicles/VantelHavokRigidBody.h"

namespace {
using namespace two_machines;
using S = VantelStates;
constexpr const char* kJoinerVariable = "TORVALEN_LOSSY_JOINER_PORTS";
constexpr int kLevel = 2;
// A join attempt ends, one way or the other, within this many frames: the
// transport's connection attempts and the join's answer (20 s) both fit.
constexpr long kJoinFrames = 60 * 60;
constexpr int kJoinAttempts = 3;
// Frames the host drives, and frames of play the session is watched for.
constexpr long kDriveFrames = 8 * 60;
constexpr long kPlayFrames = 30 * 60;
// How close the joiner's copy of the host's buggy comes to the buggy once
// it stands.
constexpr float kFollowMetres = 1.5f;
// Metres along x from the road to where the level has no ground.
constexpr float kBeyondTheLevel = 3000.0f;

// What one machine shows. Positions in decimetres.
struct Shown {
  int attempts = 0; // join attempts that failed
  int joined = 0;
  int playing = 0;
  int lost = 0;
  int told = 0; // this machine said why its session ended
  int copy = 0; // the host's buggy exists here
  int x = 0, y = 0, z = 0;
  int still = 0; // frames the copy has not moved (at most kStillCounted)
  int own = 0;   // the joiner's own buggy exists here
  int ownX = 0, ownZ = 0;
  int ownStill = 0; // frames it has not moved (at most kStillCounted)
  int ping = -1;    // the transport's average ping, as the watchdog reads it
  bool operator==(const Shown&) const = default;
};
constexpr int kStillCounted = 600;

std::string encode(const Shown& s) {
  char line[180];
  std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d\n", s.attempts, s.joined,
                s.playing, s.lost, s.told, s.copy, s.x, s.y, s.z, s.still, s.own, s.ownX, s.ownZ, s.ownStill,
                s.ping);
  return line;
}

bool decode(const std::string& line, Shown& s) {
  return std::sscanf(line.c_str(), "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", &s.attempts, &s.joined,
                     &s.playing, &s.lost, &s.told, &s.copy, &s.x, &s.y, &s.z, &s.still, &s.own, &s.ownX,
                     &s.ownZ, &s.ownStill, &s.ping) == 15;
}

std::string sessionName(unsigned short base) {
  return "Lossy" + std::to_string(base) + "x" + std::to_string(hostProcessId(kJoinerVariable));
}

// This suite's block of ports.
unsigned short processBasePort() {
  return suiteBasePort(18000);
}

int decimetres(float metres) {
  return static_cast<int>(std::lround(metres * 10.0f));
}

class LossyNetwork : public TwoMachineRun {
protected:
  void SetUp() override {
    TwoMachineRun::SetUp();
    pm().setGameMode(GameMode::Storymode);
    pm().setCurrentLevelID(kLevel);
  }
  static VantelBaseEntity* hostBuggy() { return pm().getPlayerEntity(PlayerNumber::Player1); }
  static VantelBaseEntity* joinerBuggy() { return pm().getPlayerEntity(PlayerNumber::Player2); }
  Shown shown() {
    Shown s;
    s.attempts = failedAttempts;
    s.joined = sm().isStateSet(S::NetworkSessionPlayerJoined) ? 1 : 0;
    s.playing = levelPlays() ? 1 : 0;
    s.lost = sm().isStateSet(S::ConnectionLost) ? 1 : 0;
    s.told = toldWhyItEnded() ? 1 : 0;
    if (VantelBaseEntity* buggy = hostBuggy()) {
      const hkvVec3 p = buggy->GetPosition();
      s.copy = 1;
      s.x = decimetres(p.x);
      s.y = decimetres(p.y);
      s.z = decimetres(p.z);
      // Counted once per frame (shown is asked once a frame).
      stillFrames = (p - lastCopy).getLength() < 0.001f ? std::min(stillFrames + 1, kStillCounted) : 0;
      lastCopy = p;
      s.still = stillFrames;
    }
    if (VantelBaseEntity* buggy = joinerBuggy()) {
      const hkvVec3 p = buggy->GetPosition();
      s.own = 1;
      s.ownX = decimetres(p.x);
      s.ownZ = decimetres(p.z);
      ownStillFrames = (p - lastOwn).getLength() < 0.001f ? std::min(ownStillFrames + 1, kStillCounted) : 0;
      lastOwn = p;
      s.ownStill = ownStillFrames;
    }
    s.ping = averagePing();
    return s;
  }
  // The transport's average ping to the other machine, as the watchdog reads it.
  static int averagePing() {
    RakNet::RakPeerInterface* peer = VRakNetManager::GlobalManager().m_pRakPeer;
    return peer ? peer->GetAveragePing(peer->GetSystemAddressFromIndex(0)) : -1;
  }
  // Puts a buggy where the level has no ground under it.
  static void putBeyondTheLevel(VantelBaseEntity* buggy) {
    if (auto* body = buggy ? buggy->Components().GetComponentOfType<VantelHavokRigidBody>() : nullptr)
      body->SetPosition(buggy->GetPosition() + hkvVec3(kBeyondTheLevel, 0.0f, 0.0f));
  }
  int stillFrames = 0;
  hkvVec3 lastCopy;
  int ownStillFrames = 0;
  hkvVec3 lastOwn;
  // Whether this machine said why its session ended.
  bool toldWhyItEnded() const {
    for (const std::string& w : capture.warnings)
      if (w.find("The network session ends") != std::string::npos)
        return true;
    return false;
  }

  int failedAttempts = 0;
};

class LossyNetworkHost : public JoinerHost<LossyNetwork, Shown> {
protected:
  void beforeFrame() override {
    for (PlayerNumber::Enum p : {PlayerNumber::Player1, PlayerNumber::Both})
      VantelInputManager::GlobalManager().getInputState(p).throttle = throttle;
  }
  void afterFrame() override {
    // Every line the joiner reported, so that no place of its copy is missed.
    for (const std::string& line : joiner->reports->poll()) {
      decode(line, other);
      if (other.copy)
        lowestCopy = std::min(lowestCopy, other.z);
    }
    if (VantelBaseEntity* buggy = hostBuggy()) {
      const hkvVec3 p = buggy->GetPosition();
      moved = (p - last).getLength();
      last = p;
    }
  }
  bool eitherLost() const { return sm().isStateSet(S::ConnectionLost) || other.lost; }
  // The joiner's copy of the host's buggy, in metres from the buggy.
  float copyDistance() const {
    if (!other.copy || !hostBuggy())
      return 1e9f;
    const hkvVec3 copy(other.x / 10.0f, other.y / 10.0f, other.z / 10.0f);
    return (copy - hostBuggy()->GetPosition()).getLength();
  }
  std::string both() {
    const Shown self = shown();
    char distance[32];
    std::snprintf(distance, sizeof distance, "%.1f m", static_cast<double>(copyDistance()));
    return "host " + encode(self) + "joiner " + encode(other) + "copy off by " + distance + "; " + m_waitEnd;
  }
  // Starts the joiner, which joins through `link`, and waits until it is
  // ready, its failed attempts included.
  void joinThrough(unsigned short base, const RakNet::testing::LossyLink& link) {
    ASSERT_NO_FATAL_FAILURE(startJoiner(*joiner, "LossyNetwork.Joiner", kJoinerVariable,
                                        std::to_string(base) + ":" + std::to_string(link.port())));
    ASSERT_TRUE(joinerReady(kJoinAttempts * kJoinFrames)) << "the joiner did not join: " << both();
  }
  // Opens the session and waits in its lobby (a joiner lost there lets the
  // next attempt in), lets the joiner in through `link` (made here, with
  // `each` as the impairment of both ways) and starts the level; returns
  // once both machines play it or either has lost the session.
  void playThrough(std::optional<RakNet::testing::LossyLink>& link, const RakNet::testing::Impairment& each,
                   std::uint32_t seed) {
    const unsigned short base = processBasePort();
    ASSERT_NO_FATAL_FAILURE(openSession(base, sessionName(base)));
    sm().setState(S::SessionRunningScreen);
    link.emplace(net().getPort(), each, each, seed);
    ASSERT_TRUE(link->ok());
    ASSERT_NO_FATAL_FAILURE(joinThrough(base, *link));
    net().getServerListener().sendLevelNumber();
    net().startGame();
    ASSERT_TRUE(runUntil([&] { return (levelPlays() && other.playing && other.copy) || eitherLost(); }))
        << both();
  }
  // A session that ended: both machines show it as lost within the
  // transport's time-out, and each says why.
  void expectALoudEnd() {
    EXPECT_TRUE(runUntil([&] { return sm().isStateSet(S::ConnectionLost) && other.lost; }, 60 * 60))
        << "one machine still plays a session the other ended: " << both();
    EXPECT_TRUE(toldWhyItEnded()) << both();
    EXPECT_EQ(other.told, 1) << both();
  }

  float throttle = 0.0f;
  hkvVec3 last;
  float moved = 0.0f;                               // metres in the last frame
  int lowestCopy = std::numeric_limits<int>::max(); // decimetres, the joiner's copy
};

} // namespace

// The joiner: finds the session, joins through the link (a failed attempt
// goes back to the session list and tries again), follows the host into
// the level, reports what it shows after every change and ends when told
// ('q') or when the host is gone.
TEST_F(LossyNetwork, Joiner) {
  const char* ports = std::getenv(kJoinerVariable);
  if (!ports)
    GTEST_SKIP() << "run by LossyNetworkHost.ASessionOverABadLinkHoldsOrEndsAsLostOnBothMachines";
  unsigned base = 0, link = 0;
  ASSERT_EQ(std::sscanf(ports, "%u:%u", &base, &link), 2);
  linkToHost();
  net().playerName = "Guest";
  bool joined = false;
  for (int attempt = 0; attempt < kJoinAttempts && !joined; ++attempt) {
    ASSERT_TRUE(startSearching(static_cast<unsigned short>(base)));
    VRakNetManager::GlobalManager().m_pRakPeer->setBroadcastAddress("127.0.0.1");
    SessionFinder found;
    found.name = sessionName(static_cast<unsigned short>(base));
    net().sessionFound.RegisterCallback(&found);
    const bool seen = runUntil([&] {
      net().refreshSessionList();
      return found.found;
    });
    net().sessionFound.DeregisterCallback(&found);
    ASSERT_TRUE(seen) << "no session: " << m_waitEnd;
    found.address.SetPortHostOrder(static_cast<unsigned short>(link));
    net().connectToGameServer(found.address, found.guid);
    const bool ended = runUntil(
        [&] { return sm().isStateSet(S::NetworkSessionPlayerJoined) || sm().isStateSet(S::ConnectionLost); },
        kJoinFrames);
    ASSERT_TRUE(ended) << "join attempt " << attempt + 1 << " neither completed nor failed: " << m_waitEnd;
    joined = sm().isStateSet(S::NetworkSessionPlayerJoined);
    if (!joined) {
      // Back to the session list, as the lost message takes the player.
      ++failedAttempts;
      writeAll(kReportFd, encode(shown()));
      net().deInit(true, true);
      sm().resetStates({});
      frames(2);
      capture.clear();
    }
  }
  ASSERT_TRUE(joined) << kJoinAttempts << " join attempts failed";
  net().setReadyToStartGame(true);

  // 'f': the joiner's own buggy goes over the level's edge.
  serveHost([&] { return shown(); }, encode,
            [&](const std::string& told) {
              if (told.find('f') != std::string::npos)
                putBeyondTheLevel(joinerBuggy());
            });
}

TEST_F(LossyNetworkHost, ASessionOverABadLinkHoldsOrEndsAsLostOnBothMachines) {
  // Into the level: both load it and play, or the session ends on both.
  std::optional<RakNet::testing::LossyLink> link;
  ASSERT_NO_FATAL_FAILURE(playThrough(link, {.drop = 0.3, .delayMs = 100}, 8));
  if (eitherLost())
    return expectALoudEnd();

  // The host drives off and lets the buggy roll out; the joiner's copy
  // follows it to where it stands.
  ASSERT_NE(hostBuggy(), nullptr);
  const hkvVec3 start = hostBuggy()->GetPosition();
  const long started = m_frames;
  throttle = 1.0f;
  ASSERT_TRUE(runUntil([&] { return m_frames >= started + kDriveFrames || eitherLost(); })) << both();
  throttle = 0.0f;
  ASSERT_TRUE(runUntil([&] {
    return (m_frames >= started + kDriveFrames + 60 && moved < 0.002f) ||
           m_frames >= started + kDriveFrames + 20 * 60 || eitherLost();
  })) << both();
  if (!eitherLost()) {
    EXPECT_GT((hostBuggy()->GetPosition() - start).getLength(), 10.0f) << "the host's buggy hardly moved";
    EXPECT_TRUE(runUntil([&] { return copyDistance() < kFollowMetres || eitherLost(); }, 20 * 60))
        << "the joiner's copy does not follow: " << both();
  }

  // Play on: the session holds, or ends as lost on both machines.
  ASSERT_TRUE(runUntil([&] { return m_frames >= started + kPlayFrames || eitherLost(); })) << both();
  if (eitherLost())
    return expectALoudEnd();
  EXPECT_FALSE(sm().isStateSet(S::ConnectionLost));
  EXPECT_EQ(other.lost, 0);
  EXPECT_LT(copyDistance(), kFollowMetres) << both();
  const RakNet::testing::LinkCounts to = link->countsToTarget(), from = link->countsFromTarget();
  EXPECT_GT(to.dropped * 5, to.passed) << "the link lost less than it should";
  EXPECT_GT(from.dropped * 5, from.passed) << "the link lost less than it should";

  endJoiner(*joiner);
}

// The host's records stop reaching the joiner for 4 s while the host drives
// on (the joiner's still reach the host): the joiner's copy of the host's
// buggy comes to a stand where it was last seen, instead of driving on by
// itself with the last controls (off the road, through the world). Once the
// records come again it follows the buggy; or the session ends on both
// machines, each saying why.
TEST_F(LossyNetworkHost, TheJoinersCopyHoldsWhereItWasLastSeenWhileTheHostsRecordsAreLost) {
  std::optional<RakNet::testing::LossyLink> link;
  ASSERT_NO_FATAL_FAILURE(playThrough(link, {}, 8));
  ASSERT_FALSE(eitherLost()) << both();

  // Driving, the copy follows; then the host's records are lost.
  throttle = 1.0f;
  long from = m_frames;
  ASSERT_TRUE(runUntil([&] { return m_frames >= from + 120 || eitherLost(); })) << both();
  ASSERT_FALSE(eitherLost()) << both();
  RakNet::testing::Impairment dark;
  dark.drop = 1.0;
  link->setImpairment({}, dark);
  ASSERT_NE(hostBuggy(), nullptr);
  const hkvVec3 darkFrom = hostBuggy()->GetPosition();
  from = m_frames;
  int longestStill = 0;
  ASSERT_TRUE(runUntil([&] {
    longestStill = std::max(longestStill, other.still);
    return m_frames >= from + 240 || eitherLost();
  })) << both();
  link->setImpairment({}, {});
  // The joiner saw at least 120 of those frames (it keeps within 120 of the
  // host), the first 60 of them (HOLD_AFTER_MS) with the copy on its own.
  EXPECT_GE(longestStill, 30) << "the copy drove on without records: " << both();
  EXPECT_GT((hostBuggy()->GetPosition() - darkFrom).getLength(), 3.0f)
      << "the host's buggy stood still too: " << both();

  throttle = 0.0f;
  from = m_frames;
  ASSERT_TRUE(runUntil([&] {
    return (m_frames >= from + 60 && moved < 0.002f) || m_frames >= from + 20 * 60 || eitherLost();
  })) << both();
  if (eitherLost())
    return expectALoudEnd();
  EXPECT_TRUE(runUntil([&] { return copyDistance() < kFollowMetres || eitherLost(); }, 20 * 60))
      << "the joiner's copy does not follow again: " << both();
  if (eitherLost())
    return expectALoudEnd();
  endJoiner(*joiner);
}

// The host's buggy is put beyond the level's edge, where nothing is under
// it, and falls: its states reach the joiner as it falls, then none once it
// is below the level's death height, until it is put back on the road.
// Meanwhile the joiner's copy, a wreck left to its own physics, stops below
// the death height instead of falling on by itself (out of the world), and
// it follows the buggy again once the buggy is back.
TEST_F(LossyNetworkHost, TheJoinersCopyOfABuggyThatFellStopsBelowTheDeathHeight) {
  std::optional<RakNet::testing::LossyLink> link;
  ASSERT_NO_FATAL_FAILURE(playThrough(link, {}, 9));
  ASSERT_TRUE(runUntil([&] { return copyDistance() < kFollowMetres || eitherLost(); }, 20 * 60)) << both();
  ASSERT_FALSE(eitherLost()) << both();

  ASSERT_NE(hostBuggy()->Components().GetComponentOfType<VantelHavokRigidBody>(), nullptr);
  const float roadX = hostBuggy()->GetPosition().x;
  putBeyondTheLevel(hostBuggy());
  lowestCopy = std::numeric_limits<int>::max();
  // Where the buggy was when it passed the death height (taken for fallen).
  float fellAt = 0.0f;
  bool fell = false;
  ASSERT_TRUE(runUntil(
      [&] {
        VantelBaseEntity* buggy = hostBuggy();
        if (!fell && buggy && buggy->GetPosition().z < pm().getDeathHeight()) {
          fell = true;
          fellAt = buggy->GetPosition().z;
        }
        return (fell && buggy && std::fabs(buggy->GetPosition().x - roadX) < kBeyondTheLevel / 2 &&
                copyDistance() < kFollowMetres) ||
               eitherLost();
      },
      20 * 60))
      << "the buggy is not back, or its copy does not follow it: " << both();
  ASSERT_FALSE(eitherLost()) << both();
  // Its last state left in the frame before it was taken for fallen; moved
  // forward by the ping, then a frame or two of its own fall until the
  // host's word made it a wreck, it stops a few metres lower (a copy that
  // fell on would be tens of metres further down by the time it is back).
  EXPECT_GE(lowestCopy, decimetres(fellAt - 6.0f)) << "the copy fell on by itself: " << both();
  endJoiner(*joiner);
}

// The joiner's own buggy goes over the level's edge while the host's
// records and word are lost for 4 s (the joiner's still reach the host).
// The joiner does not put its own buggy back: it waits for the host's word.
// Meanwhile its buggy stops below the level's death height instead of
// falling on; once the link is back, the host's word puts it back on the
// road.
TEST_F(LossyNetworkHost, TheJoinersOwnBuggyStopsBelowTheDeathHeightWhileTheHostsWordIsLost) {
  std::optional<RakNet::testing::LossyLink> link;
  ASSERT_NO_FATAL_FAILURE(playThrough(link, {}, 10));
  ASSERT_FALSE(eitherLost()) << both();
  ASSERT_TRUE(runUntil([&] { return other.own == 1 || eitherLost(); })) << both();
  ASSERT_FALSE(eitherLost()) << both();
  const int roadX = other.ownX;

  RakNet::testing::Impairment dark;
  dark.drop = 1.0;
  link->setImpairment({}, dark);
  tellJoiner('f');
  // Below the death height and still there for half a second of the
  // joiner's, long before the link's time-out could end the session.
  int lowest = std::numeric_limits<int>::max();
  bool stopped = false;
  ASSERT_TRUE(runUntil(
      [&] {
        lowest = std::min(lowest, other.ownZ);
        stopped = stopped || (other.ownZ < decimetres(pm().getDeathHeight()) && other.ownStill >= 30);
        return stopped || eitherLost();
      },
      20 * 60))
      << both();
  EXPECT_TRUE(stopped) << "the joiner's buggy fell on until the session ended: " << both();
  // 4 s of the host's in the dark in all.
  const long from = m_frames;
  ASSERT_TRUE(runUntil([&] {
    lowest = std::min(lowest, other.ownZ);
    return m_frames >= from + 150 || eitherLost();
  })) << both();
  link->setImpairment({}, {});
  EXPECT_GE(lowest, decimetres(pm().getDeathHeight() - 3.0f)) << "the joiner's buggy fell on: " << both();
  if (eitherLost())
    return expectALoudEnd();

  ASSERT_TRUE(runUntil(
      [&] {
        return (other.own && std::abs(other.ownX - roadX) < decimetres(kBeyondTheLevel / 2) &&
                other.ownZ > decimetres(pm().getDeathHeight())) ||
               eitherLost();
      },
      30 * 60))
      << "the joiner's buggy is not put back: " << both();
  if (eitherLost())
    return expectALoudEnd();
  endJoiner(*joiner);
}

namespace {

// A session over a link that loses a share of the datagrams each way and
// delays every one by 50 ms, played for minutes: the host drives now and then
// and the joiner follows. The session holds the whole time on both machines;
// at the end the host prints what the link passed and lost and the most
// messages waiting for acknowledgement and the highest ping it saw. Each case
// takes minutes of real time (the suite is labelled long: `ctest -L long`).
struct HeavyLossCase {
  const char* name;
  double drop;
  long minutes;
};

class LossyNetworkSession : public LossyNetworkHost, public ::testing::WithParamInterface<HeavyLossCase> {
protected:
  void afterFrame() override {
    LossyNetworkHost::afterFrame();
    RakNet::RakPeerInterface* peer = VRakNetManager::GlobalManager().m_pRakPeer;
    if (!playing || !peer || peer->NumberOfConnections() == 0)
      return;
    const RakNet::SystemAddress address = peer->GetSystemAddressFromIndex(0);
    if (const RakNet::RakNetStatistics* statistics = peer->GetStatistics(address))
      mostWaiting = std::max(mostWaiting, statistics->messageInResendBuffer);
    highestPing = std::max(highestPing, peer->GetAveragePing(address));
  }
  bool playing = false; // the figures are those of the play
  unsigned mostWaiting = 0;
  int highestPing = -1;
};

void PrintTo(const HeavyLossCase& c, std::ostream* out) {
  *out << c.name;
}

} // namespace

TEST_P(LossyNetworkSession, HoldsForMinutes) {
  const HeavyLossCase& c = GetParam();
  std::optional<RakNet::testing::LossyLink> link;
  ASSERT_NO_FATAL_FAILURE(playThrough(link, {.drop = c.drop, .delayMs = 50}, 11));
  ASSERT_FALSE(eitherLost()) << both();

  // Four seconds of driving in every twenty.
  playing = true;
  const long started = m_frames;
  const long frames = c.minutes * 60 * 60;
  const bool held = runUntil(
      [&] {
        throttle = (m_frames - started) % (20 * 60) < 4 * 60 ? 1.0f : 0.0f;
        return m_frames >= started + frames || eitherLost();
      },
      frames + 60 * 60);
  throttle = 0.0f;
  const long played = m_frames - started;
  const RakNet::testing::LinkCounts to = link->countsToTarget(), from = link->countsFromTarget();
  auto share = [](const RakNet::testing::LinkCounts& n) {
    return n.passed + n.dropped > 0
               ? 100.0 * static_cast<double>(n.passed) / static_cast<double>(n.passed + n.dropped)
               : 0.0;
  };
  std::printf(
      "[heavy loss] %.0f %% each way, 50 ms: the session %s after %.0f s of play; datagrams to the host "
      "%llu passed (%.0f %%), from it %llu passed (%.0f %%); at most %u messages waiting for their "
      "acknowledgement on the host, highest ping %d ms\n",
      c.drop * 100.0, eitherLost() ? "ended" : "held", static_cast<double>(played) / 60.0,
      static_cast<unsigned long long>(to.passed), share(to), static_cast<unsigned long long>(from.passed),
      share(from), mostWaiting, highestPing);
  ASSERT_TRUE(held) << both();
  EXPECT_FALSE(eitherLost()) << "the session ended after " << played / 60 << " s: " << both();
  if (!eitherLost())
    endJoiner(*joiner);
}

INSTANTIATE_TEST_SUITE_P(HeavyLoss, LossyNetworkSession,
                         ::testing::Values(HeavyLossCase{"loss20_five_minutes", 0.2, 5},
                                           HeavyLossCase{"loss30_three_minutes", 0.3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A fault of the link in play: a stall of 5 s (the other machine stopped, a
// long hitch) whose datagrams all arrive once it is over, late, not lost; or
// a link whose every round trip takes longer than the 500 ms the watchdog
// calls healthy. The watchdog ends only the session whose link stays poor.
struct LinkFault {
  const char* name;
  RakNet::testing::Impairment fault; // each way
  double liftedAfterSeconds;         // < 0: it stays
  bool sessionHolds;
};

class LossyNetworkFault : public LossyNetworkHost, public ::testing::WithParamInterface<LinkFault> {
protected:
  // Both machines' watchdogs read a healthy ping.
  bool bothPingsPrompt() const {
    const int own = averagePing();
    return own >= 0 && own <= 500 && other.ping >= 0 && other.ping <= 500;
  }
};

void PrintTo(const LinkFault& c, std::ostream* out) {
  *out << c.name;
}

} // namespace

TEST_P(LossyNetworkFault, TheWatchdogEndsOnlyASessionWhoseLinkStaysPoor) {
  const LinkFault& c = GetParam();
  std::optional<RakNet::testing::LossyLink> link;
  ASSERT_NO_FATAL_FAILURE(playThrough(link, {}, 12));
  ASSERT_TRUE(runUntil([&] { return bothPingsPrompt() || eitherLost(); })) << both();
  ASSERT_FALSE(eitherLost()) << both();

  link->setImpairment(c.fault, c.fault);
  if (c.liftedAfterSeconds >= 0) {
    // The fault lasts its seconds, as the transport and the watchdog count
    // them (real time).
    const auto from = std::chrono::steady_clock::now();
    const auto lasts = std::chrono::duration<double>(c.liftedAfterSeconds);
    ASSERT_TRUE(runUntil([&] { return std::chrono::steady_clock::now() - from >= lasts || eitherLost(); }))
        << both();
    link->setImpairment({}, {});
  }
  // From the fault's end (or start, when it stays) until well past the
  // watchdog's seconds: the session holds, and both watchdogs read a healthy
  // ping again; or it ends. When the ping was last poor, for the figure.
  const auto lifted = std::chrono::steady_clock::now();
  const auto pastTheWatchdog = std::chrono::duration<double>(VantelNetworkManager::WATCHDOG_SECONDS + 1.0);
  double lastPoorMs = 0.0;
  ASSERT_TRUE(runUntil([&] {
    const auto since = std::chrono::steady_clock::now() - lifted;
    if (!bothPingsPrompt())
      lastPoorMs = std::chrono::duration<double, std::milli>(since).count();
    return (since >= pastTheWatchdog && bothPingsPrompt()) || eitherLost();
  })) << both();
  if (!c.sessionHolds) {
    expectALoudEnd();
    EXPECT_TRUE(capture.sawMessage("About to disconnect!")) << "the host's watchdog never counted down";
    return;
  }
  EXPECT_FALSE(eitherLost()) << "the session ended after the fault was over: " << both();
  std::printf(
      "[link fault] %s: either machine's watchdog read a ping above 500 ms up to %.0f ms after it ended "
      "(0: in no frame)\n",
      c.name, lastPoorMs);
  if (!eitherLost())
    endJoiner(*joiner);
}

INSTANTIATE_TEST_SUITE_P(LinkFaults, LossyNetworkFault,
                         ::testing::Values(LinkFault{"stall_5s_answered_late", {.hold = true}, 5.0, true},
                                           LinkFault{
                                               "every_round_trip_600ms", {.delayMs = 300}, -1.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });
