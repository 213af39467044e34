// A joiner that leaves while the host has stopped answering, each machine a
// process with the whole game: the joiner reaches the host through a link
// that the host cuts (every datagram lost both ways); the joiner then takes
// its ready back (a message the host does not acknowledge) and leaves the
// session. Its goodbye waits behind that message while the game runs on,
// frame after frame; once the host answers again (the link is mended when
// the joiner shows that it left), the goodbye reaches it: the host hears
// that the joiner left, not that it was lost, and the joiner's wait for
// its goodbye did not run out.
//
// The joiner's real clock stands still from its leave on, so that the
// goodbye's own limit on its wait (in real seconds) never runs out here,
// however slowly the machine runs: a leave that held the frame while it
// waited would still count the wall clock, run out and give up.
//
// The host is the test; the joiner is this test program started again with
// the filter LeaveNetwork.Joiner and its ports in the environment (run on its
// own it skips).
#include <cstdio>
#include <string>

#include "TwoMachineRun.h"
#include "engine/time/VClock.h"
#include "net/testing/LossyLink.h"

namespace {
using namespace two_machines;
constexpr const char* kJoinerVariable = "TORVALEN_LEAVE_JOINER_PORTS";

// What the joiner shows.
struct Shown {
  int left = 0;          // it left the session
  int sending = 0;       // its goodbye is still on its way
  int goodbyeFrames = 0; // frames it ran while its goodbye was on its way
  int gaveUp = 0;        // its wait for the goodbye ran out
  bool operator==(const Shown&) const = default;
};

std::string encode(const Shown& s) {
  char line[64];
  std::snprintf(line, sizeof line, "%d %d %d %d\n", s.left, s.sending, s.goodbyeFrames, s.gaveUp);
  return line;
}

bool decode(const std::string& line, Shown& s) {
  return std::sscanf(line.c_str(), "%d %d %d %d", &s.left, &s.sending, &s.goodbyeFrames, &s.gaveUp) == 4;
}

std::string sessionName(unsigned short base) {
  return "Leave" + std::to_string(base) + "x" + std::to_string(hostProcessId(kJoinerVariable));
}

// This suite's block of ports (the level end's too: the two-machine tests
// run one at a time, and each names its session after its own process).
unsigned short processBasePort() {
  return suiteBasePort(16000);
}

class LeaveNetwork : public TwoMachineRun {
protected:
  void TearDown() override {
    VManualClock::uninstallRealTime();
    TwoMachineRun::TearDown();
  }
};

class LeaveNetworkHost : public JoinerHost<LeaveNetwork, Shown> {};

} // namespace

// The joiner: joins through the link, leaves when told ('l') and reports
// what it shows after every change, until told to end ('q').
TEST_F(LeaveNetwork, Joiner) {
  const char* ports = std::getenv(kJoinerVariable);
  if (!ports)
    GTEST_SKIP() << "run by LeaveNetworkHost.AJoinerLeavingAHostThatStoppedAnsweringKeepsPlayingAndIsHeard";
  unsigned base = 0, link = 0;
  ASSERT_EQ(std::sscanf(ports, "%u:%u", &base, &link), 2);
  joinSession(static_cast<unsigned short>(base), sessionName(static_cast<unsigned short>(base)),
              static_cast<unsigned short>(link));
  if (HasFatalFailure())
    return;

  Shown s;
  VManualClock realClock;
  serveHost(
      [&] {
        s.sending = net().isSendingGoodbye() ? 1 : 0;
        s.goodbyeFrames += s.sending;
        s.gaveUp = capture.saw("did not send the goodbye") ? 1 : 0;
        return s;
      },
      encode,
      [&](const std::string& told) {
        if (told.find('l') == std::string::npos)
          return;
        realClock.time = VClock::realNow();
        realClock.installAsRealTime();
        net().setReadyToStartGame(false);
        net().deInit(true, true);
        s.left = 1;
      });
}

TEST_F(LeaveNetworkHost, AJoinerLeavingAHostThatStoppedAnsweringKeepsPlayingAndIsHeard) {
  const unsigned short base = processBasePort();
  ASSERT_NO_FATAL_FAILURE(openSession(base, sessionName(base)));
  RakNet::testing::LossyLink link(net().getPort(), {}, {});
  ASSERT_TRUE(link.ok());
  ASSERT_NO_FATAL_FAILURE(startJoiner(*joiner, "LeaveNetwork.Joiner", kJoinerVariable,
                                      std::to_string(base) + ":" + std::to_string(link.port())));
  ASSERT_TRUE(joinerReady()) << "the joiner did not join: " << m_waitEnd;

  // The host stops answering; the joiner leaves.
  const RakNet::testing::Impairment cut{.drop = 1.0};
  link.setImpairment(cut, cut);
  tellJoiner('l');
  ASSERT_TRUE(runUntil([&] { return other.left == 1; })) << m_waitEnd;
  EXPECT_EQ(other.gaveUp, 0) << "the leave held the game until its wait for the goodbye ran out";

  // The host answers again: the goodbye reaches it, and the host lets the
  // joiner go as one that left.
  link.setImpairment({}, {});
  ASSERT_TRUE(runUntil([&] { return net().getServerListener().clientGUID == 0; })) << m_waitEnd;
  EXPECT_TRUE(capture.saw("The network session ends: the other player left the session"));
  ASSERT_TRUE(runUntil([&] { return other.sending == 0; })) << m_waitEnd;
  EXPECT_EQ(other.gaveUp, 0);
  EXPECT_GT(other.goodbyeFrames, 0) << "the joiner ran no frame while its goodbye was on its way";

  endJoiner(*joiner);
}
