// Pause, resume and restart of a network game, each machine a process with
// the whole game: both load a story level, then the host pauses and
// resumes, the joiner pauses and resumes, both press pause at once (one
// menu, no deadlock, both play after resuming) and the host restarts the
// level from its pause menu (both load it again and play).
//
// The host is the test; the joiner is this test program started again with
// the filter PauseNetwork.Joiner and its port in the environment (run on its
// own it skips). The host drives the joiner's keys through a pipe and reads
// the joiner's state from another.
#include <cstdio>
#include <string>

#include "TwoMachineRun.h"

namespace {
using namespace two_machines;
using S = VantelStates;
constexpr const char* kJoinerVariable = "TORVALEN_PAUSE_JOINER_PORT";
// A story level that is neither the first nor a boss level.
constexpr int kLevel = 2;

// What one machine shows: the pause menu's local state, whether the level
// runs (loaded, not paused) and how many levels it has loaded.
struct Shown {
  int menu = -1;
  bool playing = false;
  int loads = 0;
  bool operator==(const Shown&) const = default;
};

class PauseNetwork : public TwoMachineRun {
protected:
  void SetUp() override {
    TwoMachineRun::SetUp();
    pm().setGameMode(GameMode::Storymode);
    pm().setCurrentLevelID(kLevel);
  }
  Shown shown() const {
    Shown s;
    s.menu = pause->getLocalState();
    s.playing = levelPlays();
    s.loads = loads.count;
    return s;
  }
};

std::string encode(const Shown& s) {
  return std::to_string(s.menu) + " " + std::to_string(s.playing ? 1 : 0) + " " + std::to_string(s.loads) +
         "\n";
}

bool decode(const std::string& line, Shown& s) {
  int playing = 0;
  if (std::sscanf(line.c_str(), "%d %d %d", &s.menu, &playing, &s.loads) != 3)
    return false;
  s.playing = playing != 0;
  return true;
}

// The host's session, told apart from any other test's.
std::string sessionName(unsigned short base) {
  return "PauseVisit" + std::to_string(base) + "x" + std::to_string(hostProcessId(kJoinerVariable));
}

// This suite's block of ports.
unsigned short processBasePort() {
  return suiteBasePort(12000);
}

class PauseNetworkHost : public JoinerHost<PauseNetwork, Shown> {
protected:
  bool bothPlay() { return shown().playing && other.playing; }
  bool hostPausedJoinerShows() {
    return shown().menu == InGameMenu::Paused && other.menu == InGameMenu::PausedByOther && !other.playing;
  }
  bool joinerPausedHostShows() {
    return other.menu == InGameMenu::Paused && shown().menu == InGameMenu::PausedByOther && !shown().playing;
  }
};

} // namespace

// The joiner: joins, follows the host into the level, presses the pause
// key when told ('p'), reports what it shows after every change and ends
// when told ('q') or when the host is gone.
TEST_F(PauseNetwork, Joiner) {
  const unsigned short base = joinerBasePort(kJoinerVariable);
  if (!base)
    GTEST_SKIP() << "run by PauseNetworkHost.PauseResumeAndRestartActOnceOnBothMachines";
  joinSession(base, sessionName(base));
  if (HasFatalFailure())
    return;

  serveHost([&] { return shown(); }, encode,
            [&](const std::string& told) {
              if (told.find('p') != std::string::npos)
                pressPause();
            });
}

TEST_F(PauseNetworkHost, PauseResumeAndRestartActOnceOnBothMachines) {
  const unsigned short base = processBasePort();
  hostSession(base, sessionName(base), *joiner, "PauseNetwork.Joiner", kJoinerVariable);
  if (HasFatalFailure())
    return;

  // Into the level: both load it, the buggies come, both play.
  net().getServerListener().sendLevelNumber();
  net().startGame();
  ASSERT_TRUE(runUntil([&] { return bothPlay(); })) << "host " << shown().menu << "/" << shown().playing
                                                    << ", joiner " << other.menu << "/" << other.playing;
  const int hostLoads = shown().loads, joinerLoads = other.loads;

  // The host pauses: the joiner shows the host's pause; the host resumes.
  pressPause();
  ASSERT_TRUE(runUntil([&] { return hostPausedJoinerShows(); }));
  pressPause();
  ASSERT_TRUE(runUntil([&] { return bothPlay(); }));

  // The joiner pauses and resumes.
  tellJoiner('p');
  ASSERT_TRUE(runUntil([&] { return joinerPausedHostShows(); }));
  tellJoiner('p');
  ASSERT_TRUE(runUntil([&] { return bothPlay(); }));

  // Both press at once: one machine shows its own pause, the other the
  // "paused by" notice. Whoever holds its own pause resumes; a joiner whose
  // press waited under the host's pause gets its own pause back and resumes
  // too. Then both play.
  tellJoiner('p');
  pressPause();
  for (int round = 0; round < 3 && !bothPlay(); ++round) {
    ASSERT_TRUE(runUntil([&] { return hostPausedJoinerShows() || joinerPausedHostShows() || bothPlay(); }))
        << "round " << round << ": host " << shown().menu << ", joiner " << other.menu;
    if (hostPausedJoinerShows()) {
      pressPause();
    } else if (joinerPausedHostShows()) {
      tellJoiner('p');
    }
    runUntil([&] { return bothPlay() || (!hostPausedJoinerShows() && !joinerPausedHostShows()); });
  }
  ASSERT_TRUE(runUntil([&] { return bothPlay(); }));

  // The host restarts from its pause menu: both load the level again and
  // play.
  pressPause();
  ASSERT_TRUE(runUntil([&] { return hostPausedJoinerShows(); }));
  EXPECT_TRUE(pause->isEntryEnabled(InGameMenu::RestartLevel));
  pause->menu.setSelectedToIndexedElement(InGameMenu::RestartLevel);
  frames(2);
  press(InputActions::AcceptPressed);
  ASSERT_TRUE(runUntil([&] {
    return shown().loads == hostLoads + 1 && other.loads == joinerLoads + 1 && bothPlay();
  })) << "host "
      << shown().menu << "/" << shown().playing << "/" << shown().loads << ", joiner " << other.menu << "/"
      << other.playing << "/" << other.loads;

  endJoiner(*joiner);
}
