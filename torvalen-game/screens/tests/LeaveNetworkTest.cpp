// Leaving a network session while the other machine has stopped answering,
// each machine a process with the whole game: the joiner reaches the host
// through a link that the test cuts (every datagram lost both ways), then
// one machine leaves by one of the ways out a player has: the lobby's Back;
// Back and then the title screen (which also stops the network peer); the
// pause menu's Main Menu in a level, then yes. The machine that leaves runs
// its frames while its goodbye waits, and its peer (when the way out stops
// it) goes once the goodbye is out and the other machine has it, or once
// the goodbye's wait has run out; Back alone keeps the peer for the search
// it returns to. When the other machine answers again, it hears that the
// player left, not that the connection was lost.
//
// The leaving machine's real clock stands still from its leave on, so that
// the goodbye's own limit on its wait (in real seconds) never runs out
// there, however slowly the machine runs: a leave that held the frame while
// it waited would still count the wall clock, run out and give up. Where
// the wait is to run out, the clock moves on a quarter second a frame.
//
// A joiner that went back from the lobby also finds the host again in its
// list without a Refresh: the host advertises its session again once the
// leave has reached it, which here is only after the joiner's list made its
// search on returning.
//
// The host is the test; the joiner is this test program started again with
// the filter LeaveNetwork.Joiner and its ports in the environment (run on its
// own it skips).
#include <cstdio>
#include <string>

#include "TwoMachineRun.h"
#include "engine/time/VClock.h"
#include "net/testing/LossyLink.h"
#include "screens/MainMenu.h"
#include "screens/MultiplayerMenu.h"

namespace {
using namespace two_machines;
constexpr const char* kJoinerVariable = "TORVALEN_LEAVE_JOINER_PORTS";

// What the joiner shows.
struct Shown {
  int left = 0;          // it left the session
  int sending = 0;       // its goodbye is still on its way
  int goodbyeFrames = 0; // frames it ran while its goodbye was on its way
  int gaveUp = 0;        // its wait for the goodbye ran out
  int peerUp = 0;        // its network peer runs
  int title = 0;         // the title screen shows
  int playing = 0;       // the level runs
  int joinScreen = 0;    // the multiplayer menu shows the session list
  int found = 0;         // the host's session was listed since it left
  int looking = 0;       // its LAN search looks again
  bool operator==(const Shown&) const = default;
};

std::string encode(const Shown& s) {
  char line[96];
  std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d %d %d\n", s.left, s.sending, s.goodbyeFrames,
                s.gaveUp, s.peerUp, s.title, s.playing, s.joinScreen, s.found, s.looking);
  return line;
}

bool decode(const std::string& line, Shown& s) {
  return std::sscanf(line.c_str(), "%d %d %d %d %d %d %d %d %d %d", &s.left, &s.sending, &s.goodbyeFrames,
                     &s.gaveUp, &s.peerUp, &s.title, &s.playing, &s.joinScreen, &s.found, &s.looking) == 10;
}

std::string sessionName(unsigned short base) {
  return "Leave" + std::to_string(base) + "x" + std::to_string(hostProcessId(kJoinerVariable));
}

// This suite's block of ports (the level end's too: the two-machine tests
// run one at a time, and each names its session after its own process).
unsigned short processBasePort() {
  return suiteBasePort(16000);
}

bool peerRuns() {
  RakNet::RakPeerInterface* peer = VRakNetManager::GlobalManager().m_pRakPeer;
  return peer && peer->IsActive();
}

// What gives up on the goodbye says so.
bool gaveUpOnTheGoodbye(const MessageCapture& capture) {
  return capture.saw("did not send the goodbye") || capture.saw("did not close its connection");
}

class LeaveNetwork : public TwoMachineRun {
protected:
  void SetUp() override {
    TwoMachineRun::SetUp();
    static const bool screens[MainMenu::EntryCount] = {};
    title = std::make_unique<MainMenu>(*box, screens);
    pm().setGameMode(GameMode::Storymode);
    pm().setCurrentLevelID(2);
  }
  void TearDown() override {
    VManualClock::uninstallRealTime();
    multiplayer.reset();
    title.reset();
    TwoMachineRun::TearDown();
  }
  // From now on this machine's real clock stands still (`runs`: moves a
  // quarter second a frame).
  void holdRealTime() {
    realClock.time = VClock::realNow();
    realClock.installAsRealTime();
  }
  void beforeFrame() override {
    if (realTimeRuns)
      realClock.advance(NetworkWaitStep::MAX_STEP_SECONDS);
  }

  std::unique_ptr<MainMenu> title;
  std::unique_ptr<MultiplayerMenu> multiplayer;
  VManualClock realClock;
  bool realTimeRuns = false;
};

class LeaveNetworkHost : public JoinerHost<LeaveNetwork, Shown> {
protected:
  void afterFrame() override {
    JoinerHost::afterFrame();
    goodbyeFrames += net().isSendingGoodbye() ? 1 : 0;
  }
  // A new joiner for the next row of a table.
  void nextJoiner() {
    joiner = std::make_unique<JoinerProcess>();
    other = Shown();
  }
  // The host waits in its lobby, whose session is advertised again when
  // the joiner leaves it.
  void waitInTheLobby() {
    sm().unSetState(S::JoinGameScreen);
    sm().setState(S::SessionRunningScreen);
  }
  // Leaves the level through the pause menu: Main Menu, then yes.
  void leaveThroughThePauseMenu() {
    pressPause();
    ASSERT_TRUE(runUntil([&] { return pause->getLocalState() == InGameMenu::Paused; })) << m_waitEnd;
    pause->menu.setSelectedToIndexedElement(InGameMenu::BackToMainMenu);
    frames(2);
    press(InputActions::AcceptPressed);
    ASSERT_TRUE(runUntil([&] { return box->getLocalState() == TorvalenQuitConfirmationMessage::Shown; }))
        << m_waitEnd;
    press(InputActions::AcceptPressed);
  }

  int goodbyeFrames = 0; // frames this machine ran while its goodbye was on its way
};

} // namespace

// The joiner: joins through the link, then follows the host's commands and
// reports what it shows after every change, until told to end ('q'):
// 'l' leaves as the player does who took the ready back (a message the
// silent host cannot acknowledge, so that the goodbye waits behind it) and
// pressed the lobby's Back, with its real clock standing still from then
// on; 'b' is the lobby's Back alone; 'm' goes on to the title screen (the
// game-mode menu's Back); 'w' lets the real clock move again.
TEST_F(LeaveNetwork, Joiner) {
  const char* ports = std::getenv(kJoinerVariable);
  if (!ports)
    GTEST_SKIP() << "run by the tests of LeaveNetworkHost";
  unsigned base = 0, link = 0;
  ASSERT_EQ(std::sscanf(ports, "%u:%u", &base, &link), 2);
  const std::string name = sessionName(static_cast<unsigned short>(base));
  joinSession(static_cast<unsigned short>(base), name, static_cast<unsigned short>(link));
  if (HasFatalFailure())
    return;
  // The player is in the multiplayer menu's lobby.
  multiplayer = std::make_unique<MultiplayerMenu>();
  sm().setState(S::MultiplayerMenu);

  SessionFinder finder;
  finder.name = name;
  Shown s;
  serveHost(
      [&] {
        s.sending = net().isSendingGoodbye() ? 1 : 0;
        s.goodbyeFrames += s.sending;
        s.gaveUp = gaveUpOnTheGoodbye(capture) ? 1 : 0;
        s.peerUp = peerRuns() ? 1 : 0;
        s.title = title->getLocalState() == MainMenu::Title ? 1 : 0;
        s.playing = levelPlays() ? 1 : 0;
        s.joinScreen = multiplayer->getLocalState() == MultiplayerMenu::JoinScreen ? 1 : 0;
        s.found = finder.found ? 1 : 0;
        s.looking = net().getLANSession().isLookingAgain() ? 1 : 0;
        return s;
      },
      encode,
      [&](const std::string& told) {
        if (told.find('l') != std::string::npos) {
          holdRealTime();
          net().setReadyToStartGame(false);
        }
        if (told.find_first_of("lb") != std::string::npos) {
          net().sessionFound.RegisterCallback(&finder);
          NetworkBackButtonAction().executeAction();
          s.left = 1;
        }
        if (told.find('m') != std::string::npos)
          sm().resetStates({S::Mainmenu});
        if (told.find('w') != std::string::npos)
          realTimeRuns = true;
      });
  net().sessionFound.DeregisterCallback(&finder);
}

// One row per way out, and for one of them the row where the other machine
// never answers again.
TEST_F(LeaveNetworkHost, LeavingAMachineThatStoppedAnsweringKeepsTheGameRunning) {
  enum class Way { LobbyBack, BackThenTitle, PauseMenuTitle };
  struct Case {
    const char* name;
    Way way;
    bool answersAgain;
  };
  const Case cases[] = {
      {"the joiner's lobby Back", Way::LobbyBack, true},
      {"the joiner's Back, then the title screen", Way::BackThenTitle, true},
      {"the joiner's Back, then the title screen; the host never answers again", Way::BackThenTitle, false},
      {"the host's pause menu: Main Menu, then yes", Way::PauseMenuTitle, true},
  };
  const RakNet::testing::Impairment cut{.drop = 1.0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nextJoiner();
    capture.warnings.clear();
    capture.messages.clear();
    const unsigned short base = processBasePort();
    ASSERT_NO_FATAL_FAILURE(openSession(base, sessionName(base)));
    RakNet::testing::LossyLink link(net().getPort(), {}, {});
    ASSERT_TRUE(link.ok());
    ASSERT_NO_FATAL_FAILURE(startJoiner(*joiner, "LeaveNetwork.Joiner", kJoinerVariable,
                                        std::to_string(base) + ":" + std::to_string(link.port())));
    ASSERT_TRUE(joinerReady()) << "the joiner did not join: " << m_waitEnd;

    if (c.way == Way::PauseMenuTitle) {
      net().getServerListener().sendLevelNumber();
      net().startGame();
      ASSERT_TRUE(runUntil([&] { return levelPlays() && other.playing == 1; })) << m_waitEnd;
      // The joiner stops answering; the host leaves for the title screen.
      link.setImpairment(cut, cut);
      holdRealTime();
      ASSERT_NO_FATAL_FAILURE(leaveThroughThePauseMenu());
      ASSERT_TRUE(runUntil([&] { return title->getLocalState() == MainMenu::Title; })) << m_waitEnd;
      ASSERT_TRUE(net().isSendingGoodbye()) << "the title screen held the game until the goodbye was done";
      EXPECT_TRUE(peerRuns());
      // The frames go on while the goodbye waits.
      ASSERT_TRUE(runUntil([&, start = goodbyeFrames] { return goodbyeFrames > start; })) << m_waitEnd;
      EXPECT_TRUE(peerRuns());
      // The joiner answers again: it hears that the host ended the session
      // and closes its connection, and the peer goes.
      link.setImpairment({}, {});
      ASSERT_TRUE(runUntil([&] { return !peerRuns(); })) << m_waitEnd;
      EXPECT_FALSE(net().isSendingGoodbye());
      EXPECT_FALSE(gaveUpOnTheGoodbye(capture));
    } else {
      // The host stops answering; the joiner leaves.
      link.setImpairment(cut, cut);
      tellJoiner('l');
      ASSERT_TRUE(runUntil([&] { return other.left == 1; })) << m_waitEnd;
      if (c.way == Way::BackThenTitle) {
        tellJoiner('m');
        ASSERT_TRUE(runUntil([&] { return other.title == 1; })) << m_waitEnd;
      }
      ASSERT_EQ(other.sending, 1) << "the leave held the game until its wait for the goodbye ran out";
      EXPECT_EQ(other.gaveUp, 0);
      EXPECT_EQ(other.peerUp, 1);
      // The frames go on while the goodbye waits.
      ASSERT_TRUE(runUntil([&, start = other.goodbyeFrames] { return other.goodbyeFrames > start; }))
          << m_waitEnd;
      if (c.answersAgain) {
        // The goodbye reaches the host, which lets the joiner go as one
        // that left.
        link.setImpairment({}, {});
        ASSERT_TRUE(runUntil([&] { return net().getServerListener().clientGUID == 0; })) << m_waitEnd;
        EXPECT_TRUE(capture.saw("The network session ends: the other player left the session"));
        ASSERT_TRUE(runUntil([&] { return other.sending == 0; })) << m_waitEnd;
        EXPECT_EQ(other.gaveUp, 0);
      } else {
        tellJoiner('w');
        ASSERT_TRUE(runUntil([&] { return other.sending == 0; })) << m_waitEnd;
        EXPECT_EQ(other.gaveUp, 1);
      }
      // Back alone keeps the peer for the search it returns to.
      EXPECT_EQ(other.peerUp, c.way == Way::LobbyBack ? 1 : 0);
    }
    ASSERT_NO_FATAL_FAILURE(endJoiner(*joiner));
    VManualClock::uninstallRealTime();
    net().deInit(true, true);
    sm().resetStates({});
    frames(2);
  }
}

TEST_F(LeaveNetworkHost, AJoinerBackFromTheLobbyFindsTheHostAgainWithoutRefresh) {
  const unsigned short base = processBasePort();
  ASSERT_NO_FATAL_FAILURE(openSession(base, sessionName(base)));
  waitInTheLobby();
  RakNet::testing::LossyLink link(net().getPort(), {}, {});
  ASSERT_TRUE(link.ok());
  ASSERT_NO_FATAL_FAILURE(startJoiner(*joiner, "LeaveNetwork.Joiner", kJoinerVariable,
                                      std::to_string(base) + ":" + std::to_string(link.port())));
  ASSERT_TRUE(joinerReady()) << "the joiner did not join: " << m_waitEnd;

  // The joiner's Back reaches the host only after the joiner's list made
  // its search on returning, which the host answers without a session.
  const RakNet::testing::Impairment cut{.drop = 1.0};
  link.setImpairment(cut, cut);
  tellJoiner('b');
  ASSERT_TRUE(runUntil([&] { return other.left == 1 && other.joinScreen == 1; })) << m_waitEnd;
  EXPECT_EQ(other.found, 0);
  link.setImpairment({}, {});
  ASSERT_TRUE(runUntil([&] { return other.found == 1 || other.looking == 0; })) << m_waitEnd;
  EXPECT_EQ(other.found, 1) << "the list showed the host's session again only after a Refresh";
  EXPECT_TRUE(capture.sawMessage("the session is advertised again"));

  endJoiner(*joiner);
}
