#pragma once
// A network game of two processes, each machine with the whole game's
// level screens: the host is the test, the joiner is the same test program
// started again with a filter for its joiner test and its base port in the
// environment. The host drives the joiner through one pipe (single-character
// commands) and reads what the joiner shows from another (one line per
// change).
//
// Both processes run their frames on the fixed 1/60 s clock, and neither
// runs more than kLeadFrames frames ahead of the other (each tells the other
// its frames), so the two game clocks move together whatever the machine's
// load, and a wait of the test gives up on frames, not on seconds. The
// game's own waits on the other machine (the join's answer, the host's
// clock, the watchdog) count real time, at most a quarter second per frame,
// so a process held back for the other one counts little of that time.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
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
#include "screens/VantelLevelCompleteScreen.h"
#include "screens/VantelLoadingScreen.h"

extern char** environ;

namespace two_machines {

// The joiner's ends of the two pipes.
constexpr int kCommandFd = 3;
constexpr int kReportFd = 4;

// Counts finished level loads.
struct LoadCounter : IVisCallbackHandler_cl {
  LoadCounter() { Vantel::VantelLevelLoadingFinished.RegisterCallback(this); }
  ~LoadCounter() override { Vantel::VantelLevelLoadingFinished.DeregisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++count; }
  int count = 0;
};

// Notes the host and address of the session called `name` when a LAN
// search reports it.
struct SessionFinder : IVisCallbackHandler_cl {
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
};

// What each process sends the other besides its commands and reports: a
// beat every kBeatFrames frames, so that a wait measures the other
// process's progress (its frames), not the wall clock. The joiner's beats
// are report lines "#<frames>", the host's are '.' characters among its
// commands.
constexpr int kBeatFrames = 30;
constexpr char kHostBeat = '.';
// A process that is this many frames ahead of the other waits for it (more
// than the beats' granularity, or both could wait at once).
constexpr long kLeadFrames = 120;
static_assert(kLeadFrames > kBeatFrames, "two processes ahead of each other would both wait");
// A wait gives up once both processes have run this many frames since it
// began (far more than any step needs), or when the other process has
// shown no progress for kSilentLimit (it hangs; no level load comes close).
constexpr long kStallFrames = 20000;
constexpr auto kSilentLimit = std::chrono::minutes(10);
// A frame of game time, and the shortest a frame may take in real time: the
// game's clocks never run ahead of the network's, which counts real time.
constexpr double kFrameSeconds = 1.0 / 60.0;

// The host's process id as either process sees it: the joiner, started
// with `joinerVariable` in its environment, is the host's child. A session
// name that carries it is one no other run on this machine uses at the same
// time: two runs whose port blocks meet (their process ids alike modulo the
// blocks) must not find, and join, each other's host.
inline long hostProcessId(const char* joinerVariable) {
  return static_cast<long>(std::getenv(joinerVariable) ? ::getppid() : ::getpid());
}

// The base port of this process's suite: each suite of these tests has a
// block of its own that starts at `first` (8000 to 19999 hold one suite's
// blocks each, below every other network test's ports), so that suites
// running at the same time never search each other's ports.
inline unsigned short suiteBasePort(int first) {
  return static_cast<unsigned short>(first + (::getpid() % 50) * 40);
}

// Reads whole lines from a non-blocking descriptor; lines starting with '#'
// are the other process's beats and only count its frames.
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
  // Takes in what arrived: beats count, whole report lines wait for poll.
  void pump() {
    pending += available();
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      const std::string line = pending.substr(0, end);
      if (!line.empty() && line[0] == '#')
        beats = std::atol(line.c_str() + 1);
      else
        lines.push_back(line);
    }
  }
  // The report lines that arrived.
  std::vector<std::string> poll() {
    pump();
    std::vector<std::string> out;
    out.swap(lines);
    return out;
  }
  int fd;
  bool closed = false;
  long beats = 0; // the other process's frames as last reported

private:
  std::string pending;
  std::vector<std::string> lines;
};

inline bool writeAll(int fd, const std::string& text) {
  return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// The joiner process as the host sees it.
class JoinerProcess {
public:
  ~JoinerProcess() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
    if (commands >= 0)
      ::close(commands);
    if (reports)
      ::close(reports->fd);
  }
  // Starts this program again with `filter` and `variable`=`base`.
  bool start(const std::string& filter, const char* variable, unsigned short base) {
    return start(filter, variable, std::to_string(base));
  }
  bool start(const std::string& filter, const char* variable, const std::string& value) {
    // A joiner that is gone must fail the wait, not end this process.
    ::signal(SIGPIPE, SIG_IGN);
    int toJoiner[2], fromJoiner[2];
    if (::pipe2(toJoiner, O_CLOEXEC) != 0 || ::pipe2(fromJoiner, O_CLOEXEC) != 0)
      return false;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      env.emplace_back(*e);
    env.push_back(std::string(variable) + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filterArg = "--gtest_filter=" + filter;
    char* argv[] = {self.data(), filterArg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toJoiner[0], kCommandFd);
    posix_spawn_file_actions_adddup2(&actions, fromJoiner[1], kReportFd);
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(toJoiner[0]);
    ::close(fromJoiner[1]);
    commands = toJoiner[1];
    reports = std::make_unique<LineReader>(fromJoiner[0]);
    if (rc != 0)
      pid = -1;
    return rc == 0;
  }
  bool tell(char command) { return writeAll(commands, std::string(1, command)); }
  // The joiner's exit code once it ended, -1 while it runs.
  int exitCode() {
    int s = 0;
    if (pid <= 0 || ::waitpid(pid, &s, WNOHANG) != pid)
      return -1;
    pid = -1;
    return WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
  }

  pid_t pid = -1;
  int commands = -1;
  std::unique_ptr<LineReader> reports;
};

// A process of the game whose waits follow the other process's progress:
// the host's joiner once it is watched (m_joiner), or the joiner's host once
// linked (linkToHost).
class LinkedRun : public HubRun {
protected:
  using S = VantelStates;

  void TearDown() override {
    m_joiner = nullptr;
    HubRun::TearDown();
  }

  // One frame of 1/60 s of game time, never sooner than 1/60 s of real time
  // after the last one.
  void tick() {
    std::this_thread::sleep_until(lastTick + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 std::chrono::duration<double>(kFrameSeconds)));
    lastTick = std::chrono::steady_clock::now();
    sClock->advance(kFrameSeconds);
    Vision::GetApplication()->Run();
    clearPresses();
    tellWhyTheSessionEnded();
  }
  // A session that ends as lost says why on the error stream, with the
  // warnings that came before (the test's own output hides them).
  void tellWhyTheSessionEnded() {
    const bool lost = sm().isStateSet(S::ConnectionLost);
    if (lost && !m_lostTold) {
      std::fprintf(stderr, "[two machines] %s: the session ended as lost after %ld frames; the last warnings "
                   "and messages:\n",
                   m_hostLink ? "joiner" : "host", m_frames);
      for (const std::vector<std::string>* list : {&capture.warnings, &capture.messages}) {
        const std::size_t n = list->size();
        for (std::size_t i = n > 8 ? n - 8 : 0; i < n; ++i)
          std::fprintf(stderr, "  %s\n", (*list)[i].c_str());
      }
    }
    m_lostTold = lost;
  }
  bool m_lostTold = false;
  // The pause key pressed for one frame.
  void pressPause() {
    VantelInputManager::GlobalManager().getInputState(PlayerNumber::Both).trigger13Pressed = 1.0f;
    tick();
  }
  // Frames until `done`. False when the other process is gone, when both
  // processes have run `stallFrames` frames since the wait began without
  // `done`, or when the other process has made no progress for
  // kSilentLimit: the verdict depends on the two processes' progress, not on
  // how busy the machine is. A process that is kLeadFrames ahead of the
  // other waits for it.
  template <class F> bool runUntil(F done, long stallFrames = kStallFrames) {
    noteJoiner();
    const long ownStart = m_frames;
    const long otherStart = otherFrames();
    long otherSeen = otherStart;
    auto otherMoved = std::chrono::steady_clock::now();
    while (!done()) {
      if (otherGone()) {
        m_waitEnd = "the other process is gone";
        return false;
      }
      const long other = otherFrames();
      const auto now = std::chrono::steady_clock::now();
      if (other != otherSeen) {
        otherSeen = other;
        otherMoved = now;
      }
      if (m_frames - ownStart >= stallFrames && other - otherStart >= stallFrames) {
        m_waitEnd = "both processes ran " + std::to_string(stallFrames) + " frames without it";
        return false;
      }
      if (now - otherMoved > kSilentLimit) {
        m_waitEnd = "the other process made no progress for ten minutes";
        return false;
      }
      if (linked() && linkedFrames() - other >= kLeadFrames) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      beforeFrame();
      tick();
      ++m_frames;
      afterFrame();
      beat();
    }
    return true;
  }
  virtual void beforeFrame() {} // input held through a wait goes here
  virtual void afterFrame() {}
  // Why the last wait that failed gave up.
  std::string m_waitEnd;

  // The host starts counting its frames for the joiner when it begins to
  // watch it.
  void noteJoiner() {
    if (m_joiner != m_watched) {
      m_watched = m_joiner;
      m_linkStart = m_frames;
    }
  }
  bool linked() const { return m_joiner != nullptr || m_hostLink != nullptr; }
  // This process's frames as its beats tell the other one.
  long linkedFrames() const { return m_joiner ? m_frames - m_linkStart : m_frames; }
  // The other process's frames as its beats tell them.
  long otherFrames() {
    if (m_joiner && m_joiner->reports) {
      m_joiner->reports->pump();
      return m_joiner->reports->beats;
    }
    if (m_hostLink) {
      takeFromHost();
      return m_hostBeats;
    }
    return m_frames; // no other process: only this one's frames count
  }
  bool otherGone() {
    if (m_joiner)
      return m_joiner->exitCode() >= 0 || (m_joiner->reports && m_joiner->reports->closed);
    if (m_hostLink) {
      takeFromHost();
      return m_hostLink->closed;
    }
    return false;
  }
  // This process's beat to the other one.
  void beat() {
    if (linkedFrames() % kBeatFrames != 0)
      return;
    if (m_joiner && m_joiner->commands >= 0)
      m_joiner->tell(kHostBeat);
    else if (m_hostLink)
      writeAll(kReportFd, "#" + std::to_string(m_frames) + "\n");
  }
  // The joiner's side: the host's beats count, its commands wait for
  // their reader.
  void takeFromHost() {
    for (char c : m_hostLink->available()) {
      if (c == kHostBeat)
        m_hostBeats += kBeatFrames;
      else
        m_hostCommands += c;
    }
  }
  // The joiner's side of the links to the host, from its first wait on.
  void linkToHost() {
    if (!m_hostLink)
      m_hostLink = std::make_unique<LineReader>(kCommandFd);
  }
  // The joiner's side: frames until the host says 'q' or is gone.
  bool waitForQuit() {
    linkToHost();
    bool quit = false;
    runUntil(
        [&] {
          takeFromHost();
          quit = quit || m_hostCommands.find('q') != std::string::npos;
          m_hostCommands.clear();
          return quit || m_hostLink->closed;
        },
        std::numeric_limits<long>::max());
    return quit;
  }
  // The host's side: tells the joiner to end and waits for its exit code.
  void endJoiner(JoinerProcess& joiner) {
    ASSERT_TRUE(joiner.tell('q'));
    int status = -1;
    // Its end is what is awaited here, not a failure.
    m_joiner = nullptr;
    ASSERT_TRUE(runUntil([&] { return (status = joiner.exitCode()) >= 0; }));
    EXPECT_EQ(status, 0);
  }

  std::chrono::steady_clock::time_point lastTick = std::chrono::steady_clock::now();
  long m_frames = 0;                       // frames of this process's waits
  JoinerProcess* m_joiner = nullptr;       // the host's joiner, once started
  JoinerProcess* m_watched = nullptr;      // the joiner whose frames m_linkStart is for
  long m_linkStart = 0;                    // the host's frames when it began to watch its joiner
  std::unique_ptr<LineReader> m_hostLink;  // the joiner's commands from the host
  std::string m_hostCommands;              // commands not yet served
  long m_hostBeats = 0;                    // the host's frames as its beats tell them
};

// One machine of the game: the level's screens and scene loading as the game
// manager has them, frames on the fixed clock and the session's set-up.
class TwoMachineRun : public LinkedRun {
protected:
  void SetUp() override {
    VantelStateMachine::GlobalManager().resetStates({});
    frames(1);
    static const bool screens[InGameMenu::EntryCount] = {true, true, true, false, false, true};
    box = std::make_unique<TorvalenQuitConfirmationMessage>();
    pause = std::make_unique<InGameMenu>(*box, screens);
    dead = std::make_unique<DeadMenu>(*box);
    loading = std::make_unique<VantelLoadingScreen>();
    complete = std::make_unique<VantelLevelCompleteScreen>();
    levels = std::make_unique<VantelLevelManager>("");
    VantelInputManager::GlobalManager().inputBlocked = true;
  }
  void TearDown() override {
    m_joiner = nullptr;
    if (VantelNetworkManager::sGlobalManager)
      net().deInit(true, true);
    VantelStateMachine::GlobalManager().resetStates({});
    frames(2);
    levels.reset();
    complete.reset();
    loading.reset();
    dead.reset();
    pause.reset();
    box.reset();
    frames(1);
    VantelInputManager::GlobalManager().inputBlocked = false;
  }

  static VantelNetworkManager& net() { return VantelNetworkManager::GlobalManager(); }

  // The level runs: loaded, not paused, no menu over it.
  bool levelPlays() const {
    IVTimer* timer = Vision::GetTimer();
    return pause->getLocalState() == InGameMenu::Playing && sm().isStateSet(S::InGame) &&
           !sm().isStateSet(S::MenuVisible) && !sm().isStateSet(S::NetworkSessionOtherPaused) &&
           !sm().isStateSet(S::Loading) && !sm().isStateSet(S::WaitingForPlayer) &&
           !sm().isStateSet(S::PlayerDead) && !sm().isStateSet(S::LevelComplete) && timer &&
           !timer->IsPaused();
  }
  // The base port the host gave its joiner in `variable`; 0 when this
  // process is no joiner (the joiner's test runs on its own).
  static unsigned short joinerBasePort(const char* variable) {
    const char* port = std::getenv(variable);
    return port ? static_cast<unsigned short>(std::stoi(port)) : 0;
  }
  // The joiner's side of a test: every frame the host's single-character
  // commands go to `obey`, and what `show` returns is reported through
  // `encode` whenever it changed; until the host says 'q'. A host that is
  // gone first, or neither within ten minutes, fails the test.
  template <class Show, class Encode, class Obey> void serveHost(Show show, Encode encode, Obey obey) {
    linkToHost();
    decltype(show()) reported{};
    bool quit = false;
    bool hostGone = false;
    // As long as the host lives: it ends this process with 'q'.
    const bool served = runUntil(
        [&] {
          // Two commands never come in one frame: the host waits for the
          // effect of one before it sends the next.
          takeFromHost();
          std::string told;
          told.swap(m_hostCommands);
          quit = quit || told.find('q') != std::string::npos;
          obey(told);
          const auto now = show();
          if (!(now == reported)) {
            reported = now;
            writeAll(kReportFd, encode(now));
          }
          hostGone = m_hostLink->closed;
          return quit || hostGone;
        },
        std::numeric_limits<long>::max());
    ASSERT_TRUE(served || hostGone);
    EXPECT_TRUE(quit) << "the host went away";
  }
  bool startSearching(unsigned short base) {
    net().setBasePort(base);
    sm().setState(S::JoinGameScreen);
    frames(2);
    return net().isSearching();
  }
  // The joiner's way in: finds the session called `name` on the loopback
  // address, joins it (through the port `via` of the loopback address when
  // given: a link in front of the host) and says it is ready. A join that
  // fails (the connection refused or lost on a machine too busy to answer
  // in time) is tried again from the search, as a player would.
  void joinSession(unsigned short base, const std::string& name, unsigned short via = 0) {
    linkToHost();
    bool joined = false;
    for (int attempt = 1; attempt <= kSessionJoinAttempts && !joined; ++attempt) {
      net().playerName = "Guest";
      ASSERT_TRUE(startSearching(base));
      VRakNetManager::GlobalManager().m_pRakPeer->setBroadcastAddress("127.0.0.1");
      SessionFinder found;
      found.name = name;
      net().sessionFound.RegisterCallback(&found);
      const bool seen = runUntil([&] {
        net().refreshSessionList();
        return found.found;
      });
      net().sessionFound.DeregisterCallback(&found);
      ASSERT_TRUE(seen) << "no session " << name << ": " << m_waitEnd;
      if (via != 0)
        found.address.SetPortHostOrder(via);
      net().connectToGameServer(found.address, found.guid);
      ASSERT_TRUE(runUntil([&] { return sm().isStateSet(S::NetworkSessionPlayerJoined) || joinFailed(); }))
          << m_waitEnd;
      joined = sm().isStateSet(S::NetworkSessionPlayerJoined);
      if (!joined) {
        std::fprintf(stderr, "[two machines] joiner: join attempt %d failed; searching again\n", attempt);
        leaveForTheSessionList();
      }
    }
    ASSERT_TRUE(joined) << kSessionJoinAttempts << " join attempts failed";
    net().setReadyToStartGame(true);
  }
  // A join that ended without a session.
  bool joinFailed() const {
    return sm().isStateSet(S::ConnectionLost) || sm().isStateSet(S::IncorrectPassword);
  }
  // Back to where a search starts, as the lost message takes the player.
  void leaveForTheSessionList() {
    net().deInit(true, true);
    sm().resetStates({});
    frames(2);
  }
  static constexpr int kSessionJoinAttempts = 3;
  // The host's way in: opens the session called `name` and starts the
  // joiner, then waits until it is ready.
  void hostSession(unsigned short base, const std::string& name, JoinerProcess& joiner,
                   const std::string& filter, const char* variable) {
    ASSERT_NO_FATAL_FAILURE(openSession(base, name));
    ASSERT_NO_FATAL_FAILURE(startJoiner(joiner, filter, variable, std::to_string(base)));
    ASSERT_TRUE(joinerReady()) << "the joiner did not join: " << m_waitEnd;
  }
  // The host's session called `name`, open for a joiner.
  void openSession(unsigned short base, const std::string& name) {
    net().playerName = "Host";
    ASSERT_TRUE(startSearching(base));
    net().sessionName = name.c_str();
    ASSERT_TRUE(net().createSession());
  }
  // Starts the joiner with `variable`=`value` and watches its progress.
  void startJoiner(JoinerProcess& joiner, const std::string& filter, const char* variable,
                   const std::string& value) {
    ASSERT_TRUE(joiner.start(filter, variable, value));
    m_joiner = &joiner;
  }
  // Frames until the joiner is ready to start the game.
  bool joinerReady(long stallFrames = kStallFrames) {
    return runUntil([&] { return sm().isStateSet(S::NetworkSessionClientReadyToStartGame); }, stallFrames);
  }
  LoadCounter loads;
  std::unique_ptr<TorvalenQuitConfirmationMessage> box;
  std::unique_ptr<InGameMenu> pause;
  std::unique_ptr<DeadMenu> dead;
  std::unique_ptr<VantelLoadingScreen> loading;
  std::unique_ptr<VantelLevelCompleteScreen> complete;
  std::unique_ptr<VantelLevelManager> levels;
};

// The host's side of a suite on `Machine`: the joiner process, and what
// the joiner last showed (each report line read by the suite's
// `decode(line, Shown&)`).
template <class Machine, class Shown> class JoinerHost : public Machine {
protected:
  void TearDown() override {
    joiner.reset();
    Machine::TearDown();
  }
  void afterFrame() override { readJoiner(); }
  // Takes in the joiner's reports that arrived.
  void readJoiner() {
    for (const std::string& line : joiner->reports->poll())
      decode(line, other);
  }
  void tellJoiner(char command) { ASSERT_TRUE(joiner->tell(command)); }

  std::unique_ptr<JoinerProcess> joiner = std::make_unique<JoinerProcess>();
  Shown other;
};

} // namespace two_machines
