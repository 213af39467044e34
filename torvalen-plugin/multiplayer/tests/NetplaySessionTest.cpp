// Two processes on loopback play through a session: the host advertises,
// the joiner finds it on the LAN, is refused with a wrong password and
// joins with the right one, both go from the lobby into the same level with
// the same difficulty, a pause reaches each side, and the session ends with
// the host leaving or with the watchdog when the joiner stops answering.
//
// The host is the test; the joiner is this test program started again with
// the filter NetplaySession.Joiner and its script in the environment (run on its
// own it skips).
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "NetworkTestSupport.h"
#include "SecondMachine.h"
#include "engine/time/VDefaultTimer.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "multiplayer/ServerCommand.h"
#include "multiplayer/VantelMessageIds.h"
#include "multiplayer/VantelSessionInfoDataObject.h"
#include "net/BitStream.h"

namespace {
using S = VantelStates;
constexpr const char* kScriptVariable = "TORVALEN_TWO_MACHINES_JOINER";

// One machine's game side: the managers a session works with, the
// replication manager with its peer, and the frame that drives them.
class Machine {
public:
  Machine() {
    VantelStateMachine::sGlobalManager = &states;
    VantelLevelInfoManager::sGlobalManager = &levels;
    VantelPlayerManager::sGlobalManager = &players;
    fillLevelChain(levels);
    players.setGameMode(GameMode::Storymode);
    VRakNetManager::GlobalManager().OneTimeInit();
    network = std::make_unique<VantelNetworkManager>();
    VantelNetworkManager::sGlobalManager = network.get();
    Vantel::MenuTimer = new VDefaultTimer(true);
  }
  ~Machine() {
    VantelNetworkManager::sGlobalManager = nullptr;
    network.reset();
    Vantel::MenuTimer = nullptr;
    VRakNetManager::GlobalManager().OneTimeDeInit();
    VantelPlayerManager::sGlobalManager = nullptr;
    VantelLevelInfoManager::sGlobalManager = nullptr;
    VantelStateMachine::sGlobalManager = nullptr;
  }
  // One frame: the main game tick (states, network manager) and the
  // packets.
  void frame() {
    // The menu timer measures real time, as in play: the server's clock
    // messages come at real-time intervals.
    const auto now = std::chrono::steady_clock::now();
    Vantel::MenuTimer->SetTimeDifference(std::chrono::duration<float>(now - m_lastFrame).count());
    m_lastFrame = now;
    Vantel::fireWithoutData(Vantel::VantelCallback3);
    VRakNetManager::GlobalManager().ProcessPackages();
    RakSleep(1);
  }
  // Frames until `done`: at most `frames` of them (each at least a
  // millisecond long; frames, not the wall clock: the other process, which
  // may start slowly, runs fewer of its own in the same time on a loaded
  // machine, as this one does).
  template <class F> bool runUntil(F done, int frames = 60000) {
    for (int i = 0; i < frames && !done(); ++i)
      frame();
    return done();
  }
  // Shows the join screen: the manager starts the peer and searches.
  bool startSearching(unsigned short basePort) {
    network->setBasePort(basePort);
    states.setState(S::JoinGameScreen);
    frame();
    return network->isSearching();
  }
  void levelLoaded() { Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished); }
  bool isSet(S::Enum s) const { return states.isStateSet(s); }

  MessageCapture capture;
  VantelStateMachine states;
  VantelLevelInfoManager levels;
  VantelPlayerManager players;
  std::unique_ptr<VantelNetworkManager> network;

private:
  std::chrono::steady_clock::time_point m_lastFrame = std::chrono::steady_clock::now();
};

unsigned short processBasePort() {
  return static_cast<unsigned short>(21000 + (::getpid() % 900) * 40);
}

// Starts this test program as the joiner with a script; returns its pid.
pid_t startJoiner(const std::string& script) {
  return startSecondMachine("NetplaySession.Joiner", std::string(kScriptVariable) + "=" + script);
}

// The host up to a started level that both machines have loaded.
void hostIntoLevel(Machine& host, unsigned short base, const char* joinerScript, pid_t& joiner) {
  ASSERT_TRUE(host.startSearching(base));
  host.network->playerName = "Host";
  host.network->sessionName = "Loop";
  host.network->sessionPassword = "Pw";
  host.players.setCurrentLevelID(2);
  host.players.setDifficulty(Difficulty::Hard);
  ASSERT_TRUE(host.network->createSession());
  joiner = startJoiner(joinerScript);
  ASSERT_GT(joiner, 0);

  ASSERT_TRUE(host.runUntil([&] { return host.isSet(S::NetworkSessionClientReadyToStartGame); }));
  EXPECT_EQ(host.network->getClientName(), "Guest");
  EXPECT_TRUE(host.isSet(S::NetworkSessionPlayerJoined));

  // The host's choices reach the joiner before the start.
  host.network->getServerListener().sendLevelNumber();
  RakNet::BitStream difficulty;
  difficulty.Write(static_cast<unsigned char>(ServerCommandMessage));
  difficulty.Write(static_cast<std::int32_t>(ServerCommand::Difficulty));
  difficulty.Write(static_cast<std::int32_t>(host.players.getDifficulty()));
  host.network->getServerListener().sendToClient(difficulty, HIGH_PRIORITY);
  host.network->startGame();
  EXPECT_TRUE(host.isSet(S::InGame));
  EXPECT_TRUE(host.isSet(S::NetworkMultiplayer));
  host.states.unSetState(S::Loading);
  host.levelLoaded();
  EXPECT_TRUE(host.isSet(S::WaitingForPlayer));
  // The buggies come once the joiner has loaded too.
  ASSERT_TRUE(host.runUntil([&] { return !host.isSet(S::WaitingForPlayer); }));
}
} // namespace

// The joiner's side. Script: "<base port>:<scenario>"; scenario "leave"
// ends with the host leaving, "stall" runs until the host stops it.
TEST(NetplaySession, Joiner) {
  const char* script = std::getenv(kScriptVariable);
  if (!script)
    GTEST_SKIP() << "run by the NetplaySession tests";
  const std::string text = script;
  const unsigned short base = static_cast<unsigned short>(std::stoi(text.substr(0, text.find(':'))));
  const std::string scenario = text.substr(text.find(':') + 1);

  Machine joiner;
  joiner.network->playerName = "Guest";
  ASSERT_TRUE(joiner.startSearching(base));
  VRakNetManager::GlobalManager().m_pRakPeer->setBroadcastAddress("127.0.0.1");

  // Find the host on the LAN.
  struct Found : IVisCallbackHandler_cl {
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
      auto* info = static_cast<VantelSessionInfoDataObject*>(data);
      if (std::string(info->sessionName) == "Loop") {
        address = info->hostAddress;
        guid = info->hostGUID;
        password = info->passwordSet;
        found = true;
      }
    }
    RakNet::SystemAddress address;
    RakNet::RakNetGUID guid;
    bool password = false;
    bool found = false;
  } found;
  joiner.network->sessionFound.RegisterCallback(&found);
  for (int round = 0; round < 200 && !found.found; ++round) {
    joiner.network->refreshSessionList();
    joiner.runUntil([&] { return found.found; }, 50);
  }
  joiner.network->sessionFound.DeregisterCallback(&found);
  ASSERT_TRUE(found.found);
  EXPECT_TRUE(found.password);

  // One join attempt until it is answered. The transport gives an attempt a
  // few seconds of real time; on a heavily loaded machine the host process
  // may not run within them, and the attempt ends unanswered (as lost, never
  // as refused or joined): the player tries again, and so does this joiner.
  const auto join = [&](const char* password) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      joiner.states.unSetState(S::ConnectionLost);
      joiner.network->enteredPassword = password;
      joiner.network->connectToGameServer(found.address, found.guid);
      joiner.runUntil([&] { return joiner.network->getConnectPhase() == 0; });
      if (!joiner.isSet(S::ConnectionLost))
        return;
    }
  };
  // A wrong password is refused as such; the right one (in any case) joins.
  join("nope");
  EXPECT_TRUE(joiner.isSet(S::IncorrectPassword));
  EXPECT_FALSE(joiner.isSet(S::ConnectionLost));
  join("pW");
  EXPECT_FALSE(joiner.isSet(S::ConnectionLost));
  ASSERT_TRUE(joiner.runUntil([&] { return joiner.isSet(S::NetworkSessionPlayerJoined); }));
  EXPECT_EQ(joiner.network->getServerName(), "Host");
  EXPECT_EQ(VRakNetManager::GlobalManager().GetNetType(), VNT_Client);

  // Ready; the host starts; the level, difficulty and states follow.
  joiner.network->setReadyToStartGame(true);
  ASSERT_TRUE(
      joiner.runUntil([&] { return joiner.isSet(S::InGame) && joiner.isSet(S::NetworkMultiplayer); }));
  EXPECT_EQ(joiner.players.getCurrentLevelID(), 2);
  EXPECT_EQ(joiner.players.getDifficulty(), Difficulty::Hard);
  EXPECT_TRUE(VRakNetManager::GlobalManager().isClockSynchronized());
  joiner.states.unSetState(S::Loading);
  joiner.levelLoaded();

  if (scenario == "stall") {
    // The host stops this process; it never gets this far by itself.
    joiner.runUntil([] { return false; }, 60000);
    return;
  }
  // A pause on the host shows here; this side's pause shows there.
  ASSERT_TRUE(joiner.runUntil([&] { return joiner.isSet(S::NetworkSessionOtherPaused); }));
  joiner.network->sendPauseMessage(true);
  // The host leaves: the session here ends as lost.
  ASSERT_TRUE(joiner.runUntil([&] { return joiner.isSet(S::ConnectionLost); }));
  EXPECT_EQ(VRakNetManager::GlobalManager().GetNetType(), VNT_None);
}

TEST(NetplaySession, HostAndJoinerPlayOneSessionUntilTheHostLeaves) {
  Machine host;
  const unsigned short base = processBasePort();
  pid_t joiner = -1;
  hostIntoLevel(host, base, (std::to_string(base) + ":leave").c_str(), joiner);
  if (HasFatalFailure()) {
    if (joiner > 0)
      ::kill(joiner, SIGKILL), exitStatusOf(joiner);
    return;
  }
  host.network->sendPauseMessage(true);
  EXPECT_TRUE(host.runUntil([&] { return host.isSet(S::NetworkSessionOtherPaused); }));
  host.network->deInit(true, true);
  // Let the shutdown message leave before the peer goes.
  host.runUntil([] { return false; }, 200);
  EXPECT_EQ(exitStatusOf(joiner), 0);
}

TEST(NetplaySession, TheWatchdogEndsASessionWhoseJoinerStopsAnswering) {
  Machine host;
  const unsigned short base = static_cast<unsigned short>(processBasePort() + 1000);
  pid_t joiner = -1;
  hostIntoLevel(host, base, (std::to_string(base) + ":stall").c_str(), joiner);
  if (HasFatalFailure()) {
    if (joiner > 0)
      ::kill(joiner, SIGKILL), exitStatusOf(joiner);
    return;
  }
  ::kill(joiner, SIGSTOP);
  // Reliable messages pile up unanswered; after five seconds of game time
  // the watchdog gives up.
  bool pause = true;
  const bool lost = host.runUntil([&] {
    host.network->sendPauseMessage(pause = !pause);
    return host.isSet(S::ConnectionLost);
  });
  ::kill(joiner, SIGKILL);
  exitStatusOf(joiner);
  EXPECT_TRUE(lost);
  EXPECT_TRUE(VMessageCapture::contains(host.capture.messages, "About to disconnect"));
  EXPECT_EQ(VRakNetManager::GlobalManager().GetNetType(), VNT_None);
}
