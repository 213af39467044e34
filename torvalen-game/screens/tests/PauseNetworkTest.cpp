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
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HubRun.h"
#include "engine/time/IVTimer.h"
#include "framework/VantelLevelManager.h"
#include "multiplayer/VantelNetworkManager.h"
#include "multiplayer/VantelSessionInfoDataObject.h"
#include "replication-plugin/VRakNetManager.h"
#include "screens/DeadMenu.h"
#include "screens/InGameMenu.h"
#include "screens/TorvalenQuitConfirmationMessage.h"
#include "screens/VantelLoadingScreen.h"

extern char** environ;

namespace {
using S = VantelStates;
constexpr const char* kJoinerVariable = "TORVALEN_PAUSE_JOINER_PORT";
// The joiner's ends of the two pipes.
constexpr int kCommandFd = 3;
constexpr int kReportFd = 4;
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

// Counts finished level loads.
struct LoadCounter : IVisCallbackHandler_cl {
  LoadCounter() { Vantel::VantelLevelLoadingFinished.RegisterCallback(this); }
  ~LoadCounter() override { Vantel::VantelLevelLoadingFinished.DeregisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++count; }
  int count = 0;
};

class PauseNetwork : public HubRun {
protected:
  // The level's screens and scene loading as the game manager has them.
  void SetUp() override {
    VantelStateMachine::GlobalManager().resetStates({});
    frames(1);
    static const bool screens[InGameMenu::EntryCount] = {true, true, true, false, false, true};
    box = std::make_unique<TorvalenQuitConfirmationMessage>();
    pause = std::make_unique<InGameMenu>(*box, screens);
    dead = std::make_unique<DeadMenu>(*box);
    loading = std::make_unique<VantelLoadingScreen>();
    levels = std::make_unique<VantelLevelManager>("");
    VantelInputManager::GlobalManager().inputBlocked = true;
    pm().setGameMode(GameMode::Storymode);
    pm().setCurrentLevelID(kLevel);
  }
  void TearDown() override {
    if (VantelNetworkManager::sGlobalManager)
      net().deInit(true, true);
    VantelStateMachine::GlobalManager().resetStates({});
    frames(2);
    levels.reset();
    loading.reset();
    dead.reset();
    pause.reset();
    box.reset();
    frames(1);
    VantelInputManager::GlobalManager().inputBlocked = false;
  }

  static VantelNetworkManager& net() { return VantelNetworkManager::GlobalManager(); }

  Shown shown() const {
    Shown s;
    s.menu = pause->getLocalState();
    IVTimer* timer = Vision::GetTimer();
    s.playing = pause->getLocalState() == InGameMenu::Playing && sm().isStateSet(S::InGame) &&
                !sm().isStateSet(S::MenuVisible) && !sm().isStateSet(S::NetworkSessionOtherPaused) &&
                !sm().isStateSet(S::Loading) && !sm().isStateSet(S::WaitingForPlayer) && timer &&
                !timer->IsPaused();
    s.loads = loads.count;
    return s;
  }
  // One frame of the real time since the last one: the session's waits
  // (the joiner's wait for the host's clock while the host loads) count
  // real seconds, as in play.
  void tick() {
    const auto now = std::chrono::steady_clock::now();
    const double dt = std::chrono::duration<double>(now - lastTick).count();
    lastTick = now;
    sClock->advance(std::clamp(dt, 0.001, 0.25));
    Vision::GetApplication()->Run();
    clearPresses();
  }
  // The pause key pressed for one frame.
  void pressPause() {
    VantelInputManager::GlobalManager().getInputState(PlayerNumber::Both).trigger13Pressed = 1.0f;
    tick();
  }
  // Frames until `done`, sleeping a little so that the other process and
  // the network move on; false after `seconds` of real time.
  template <class F> bool runUntil(F done, double seconds = 120.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end)
        return false;
      tick();
      afterFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  virtual void afterFrame() {}
  bool startSearching(unsigned short base) {
    net().setBasePort(base);
    sm().setState(S::JoinGameScreen);
    frames(2);
    return net().isSearching();
  }

  std::chrono::steady_clock::time_point lastTick = std::chrono::steady_clock::now();
  LoadCounter loads;
  std::unique_ptr<TorvalenQuitConfirmationMessage> box;
  std::unique_ptr<InGameMenu> pause;
  std::unique_ptr<DeadMenu> dead;
  std::unique_ptr<VantelLoadingScreen> loading;
  std::unique_ptr<VantelLevelManager> levels;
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

// Reads whole lines from a non-blocking descriptor.
class LineReader {
public:
  explicit LineReader(int fd) : fd(fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }
  // What arrived since the last call; `closed` once the writer is gone.
  std::string available() {
    std::string text;
    char buffer[256];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n == 0)
        closed = true;
      if (n <= 0)
        break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }
  // The whole lines that arrived.
  std::vector<std::string> poll() {
    pending += available();
    std::vector<std::string> lines;
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      lines.push_back(pending.substr(0, end));
    return lines;
  }
  int fd;
  bool closed = false;

private:
  std::string pending;
};

bool writeAll(int fd, const std::string& text) {
  return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// The host's session, told apart from any other test's.
std::string sessionName(unsigned short base) {
  return "PauseVisit" + std::to_string(base);
}

// Above the ranges of the other two-process tests, so that parallel runs
// never search each other's ports.
unsigned short processBasePort() {
  return static_cast<unsigned short>(58000 + (::getpid() % 180) * 40);
}

class PauseNetworkHost : public PauseNetwork {
protected:
  void TearDown() override {
    if (joiner > 0) {
      ::kill(joiner, SIGKILL);
      int status = 0;
      ::waitpid(joiner, &status, 0);
    }
    if (commands >= 0)
      ::close(commands);
    if (reports)
      ::close(reports->fd);
    PauseNetwork::TearDown();
  }
  void afterFrame() override {
    for (const std::string& line : reports->poll())
      decode(line, other);
  }
  // Starts the joiner with its base port and the pipes.
  bool startJoiner(unsigned short base) {
    int toJoiner[2], fromJoiner[2];
    if (::pipe2(toJoiner, O_CLOEXEC) != 0 || ::pipe2(fromJoiner, O_CLOEXEC) != 0)
      return false;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      env.emplace_back(*e);
    env.push_back(std::string(kJoinerVariable) + "=" + std::to_string(base));
    std::vector<char*> envp;
    for (std::string& e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=PauseNetwork.Joiner";
    char* argv[] = {self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toJoiner[0], kCommandFd);
    posix_spawn_file_actions_adddup2(&actions, fromJoiner[1], kReportFd);
    const int rc = posix_spawn(&joiner, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(toJoiner[0]);
    ::close(fromJoiner[1]);
    commands = toJoiner[1];
    reports = std::make_unique<LineReader>(fromJoiner[0]);
    if (rc != 0)
      joiner = -1;
    return rc == 0;
  }
  bool bothPlay() { return shown().playing && other.playing; }
  bool hostPausedJoinerShows() {
    return shown().menu == InGameMenu::Paused && other.menu == InGameMenu::PausedByOther && !other.playing;
  }
  bool joinerPausedHostShows() {
    return other.menu == InGameMenu::Paused && shown().menu == InGameMenu::PausedByOther && !shown().playing;
  }
  void tellJoiner(char command) { ASSERT_TRUE(writeAll(commands, std::string(1, command))); }

  pid_t joiner = -1;
  int commands = -1;
  std::unique_ptr<LineReader> reports;
  Shown other;
};

} // namespace

// The joiner: joins, follows the host into the level, presses the pause
// key when told ('p'), reports what it shows after every change and ends
// when told ('q') or when the host is gone.
TEST_F(PauseNetwork, Joiner) {
  const char* port = std::getenv(kJoinerVariable);
  if (!port)
    GTEST_SKIP() << "run by PauseNetworkHost.PauseResumeAndRestartActOnceOnBothMachines";
  const unsigned short base = static_cast<unsigned short>(std::stoi(port));
  net().playerName = "Guest";
  ASSERT_TRUE(startSearching(base));
  VRakNetManager::GlobalManager().m_pRakPeer->setBroadcastAddress("127.0.0.1");
  struct Found : IVisCallbackHandler_cl {
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
      auto* info = static_cast<VantelSessionInfoDataObject*>(data);
      if (std::string(info->sessionName) == name) {
        address = info->hostAddress;
        guid = info->hostGUID;
        found = true;
      }
    }
    std::string name;
    RakNet::SystemAddress address;
    RakNet::RakNetGUID guid;
    bool found = false;
  } found;
  found.name = sessionName(base);
  net().sessionFound.RegisterCallback(&found);
  ASSERT_TRUE(runUntil([&] {
    net().refreshSessionList();
    return found.found;
  }));
  net().sessionFound.DeregisterCallback(&found);
  net().connectToGameServer(found.address, found.guid);
  ASSERT_TRUE(runUntil([&] { return sm().isStateSet(S::NetworkSessionPlayerJoined); }));
  net().setReadyToStartGame(true);

  LineReader commands(kCommandFd);
  Shown reported;
  bool quit = false;
  ASSERT_TRUE(runUntil(
      [&] {
        // Commands are single characters; two presses never come in one
        // frame (the host waits for their effect in between).
        const std::string told = commands.available();
        quit = quit || told.find('q') != std::string::npos;
        if (told.find('p') != std::string::npos)
          pressPause();
        const Shown now = shown();
        if (!(now == reported)) {
          reported = now;
          writeAll(kReportFd, encode(now));
        }
        return quit || commands.closed;
      },
      600.0));
  EXPECT_TRUE(quit) << "the host went away";
}

TEST_F(PauseNetworkHost, PauseResumeAndRestartActOnceOnBothMachines) {
  const unsigned short base = processBasePort();
  net().playerName = "Host";
  ASSERT_TRUE(startSearching(base));
  net().sessionName = sessionName(base).c_str();
  ASSERT_TRUE(net().createSession());
  ASSERT_TRUE(startJoiner(base));
  ASSERT_TRUE(runUntil([&] { return sm().isStateSet(S::NetworkSessionClientReadyToStartGame); }))
      << "the joiner did not join";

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
    runUntil([&] { return bothPlay() || (!hostPausedJoinerShows() && !joinerPausedHostShows()); }, 60.0);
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

  tellJoiner('q');
  int status = -1;
  ASSERT_TRUE(runUntil([&] {
    int s = 0;
    if (::waitpid(joiner, &s, WNOHANG) != joiner)
      return false;
    status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
    joiner = -1;
    return true;
  }));
  EXPECT_EQ(status, 0);
}
