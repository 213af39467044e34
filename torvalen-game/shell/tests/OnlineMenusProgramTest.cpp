// Two players meet over the online services through the menus alone: two
// headless games on one hub folder stand for two friends on the internet.
// One hosts a session from the host form (its lobby is what the other
// finds), the other joins from the lobby list, from a friend's invitation or
// from an invitation on the command line; both get ready and start, and
// both load the story's first level. A host whose joiner is lost in the
// lobby advertises a new lobby, which the next joiner finds.
//
// The games run at whatever speed the machine gives them: a joiner starts
// once the host's lobby (or invitation) exists, each script waits for what
// its game logs before the key that needs it (the session in the list, the
// joined player, the other player ready), and the test waits for what the
// games log, not for a time.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "MenuKeyScript.h"
#include "ProgramRun.h"

namespace {

namespace fs = std::filesystem;

fs::path onlineTool() {
  return ProgramRun::builtProgram().parent_path() / "torvalen-online";
}

bool gameBuilt() {
  const fs::path dir = ProgramRun::builtProgram().parent_path();
  return fs::exists(dir / "libTorvalenEnginePlugin.so") && fs::exists(onlineTool()) &&
         fs::exists(dir / "../data/bin/torvalen") && fs::exists(dir / "../data/levels/riverbed_01.vscene") &&
         fs::exists(dir / "../data/textures/gui/network/CreateServer.xml");
}

// Frames each game may run: a last resort only, far more than the meeting
// needs however slowly the other game runs (it ends the run of a game whose
// wait never ends). A game that waits for a message keeps to the real clock,
// so a wait that never ends lasts 600 s, within the suite's time-out.
constexpr int kFrames = 36000;
const char* const kSessionInList = "Session list: 'Hostesssgame'";
const char* const kJoined = "Joined the session of 'Hostess'";
const char* const kFirstLevel = "VantelLevelManager: loading levels/riverbed_01.vscene";

// From the start to the internet join screen: the intro skipped,
// Multiplayer, Story, Internet.
MenuKeyScript toInternetJoinScreen() {
  MenuKeyScript s;
  s.tap("Space", 40).tap("Down").tap("Enter", 40).tap("Enter", 40).tap("Down").tap("Down").tap("Enter", 60);
  return s;
}

// Host: create, the first slot, the form (a password when given), confirm;
// then (when asked) the invite key once the lobby exists; then start once
// the joiner is ready.
MenuKeyScript hostScript(bool invite, bool start = true, const char* password = nullptr) {
  MenuKeyScript s = toInternetJoinScreen();
  s.tap("F1", 40).tap("Enter", 60);
  if (password)
    s.tap("Down").type(password).tap("Down").tap("Down");
  else
    s.tap("Down").tap("Down").tap("Down");
  s.tap("Enter", 60);
  if (invite)
    s.waitFor("created for session").tap("H", 60);
  if (start)
    s.waitFor("Player 'Joiner' is ready to start").tap("Space");
  return s;
}

// Joiner from the lobby list: one try per password (none: a session
// without one), each on the first row once the session is in the list;
// every try but the last is refused. Then ready.
MenuKeyScript listJoinerScript(std::vector<const char*> tries = {nullptr}) {
  MenuKeyScript s = toInternetJoinScreen();
  for (std::size_t i = 0; i < tries.size(); ++i) {
    s.waitFor(kSessionInList).tap("Enter", 20);
    if (tries[i])
      s.type(tries[i], 20).tap("Enter", 40);
    if (i + 1 < tries.size())
      s.waitFor("failed with code: INVALID_PASSWORD");
  }
  s.waitFor(kJoined).tap("Enter");
  return s;
}

// Joiner that follows an invitation: ready once it has joined.
MenuKeyScript invitedJoinerScript() {
  MenuKeyScript s;
  s.waitFor(kJoined).tap("Enter");
  return s;
}

class OnlineMenusProgram : public ::testing::Test {
protected:
  enum Account { HostAccount = 1, JoinerAccount = 2 };

  void SetUp() override {
    if (!gameBuilt())
      GTEST_SKIP() << "the game, its data, its dialogs or the hub tool are not built in this build";
    ASSERT_EQ(tool("user 1 --persona Hostess --online"), 0);
    ASSERT_EQ(tool("user 2 --persona Joiner --online"), 0);
    ASSERT_EQ(tool("friends 1 2"), 0);
  }
  void TearDown() override {
    for (pid_t& pid : pids)
      kill(pid);
  }

  // Runs the hub tool on the shared hub; its exit code.
  int tool(const std::string& arguments) {
    const std::string command =
        "'" + onlineTool().string() + "' --hub '" + hub.str() + "' " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str());
  }

  // Starts a game as the account with its script; extra arguments go to the
  // game. The run's index.
  std::size_t start(Account account, const MenuKeyScript& keys, std::vector<std::string> extra = {}) {
    auto run = std::make_unique<ProgramRun>();
    run->env["TORVALEN_ONLINE_USER"] = std::to_string(int(account));
    writeFile(run->folder / "keys.txt", keys.text);
    std::vector<std::string> args = {"--headless", "--user-dir", run->userDir.string(), "--online-hub", hub.str(),
                                     "--log", run->logFile.string(), "--frames", std::to_string(kFrames),
                                     "--input", (run->folder / "keys.txt").string(), "--set",
                                     "networkBasePort=" + std::to_string(basePort()), "--set",
                                     std::string("multiplayername=") + (account == HostAccount ? "Hostess" : "Joiner")};
    args.insert(args.end(), extra.begin(), extra.end());
    pids.push_back(run->start(args));
    EXPECT_GT(pids.back(), 0);
    runs.push_back(std::move(run));
    return runs.size() - 1;
  }

  // The peers' own ports: away from the game's and the LAN tests' (an
  // online session finds no one by port, so a busy port only moves a
  // peer to the next).
  static unsigned short basePort() { return static_cast<unsigned short>(56000 + (::getpid() % 25) * 40); }

  // Waits until `done` holds or every game has ended; whether it held.
  template <class Done> bool waitFor(Done done) {
    for (;;) {
      if (done())
        return true;
      bool running = false;
      for (pid_t& pid : pids)
        running = !exited(pid) || running;
      if (!running)
        return done();
      ::usleep(20000);
    }
  }
  static bool exited(pid_t& pid) {
    if (pid <= 0)
      return true;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return true;
    }
    return false;
  }
  static void kill(pid_t& pid) {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ProgramRun::finish(pid);
      pid = -1;
    }
  }
  bool has(std::size_t run, const std::string& line) const {
    return runs[run]->log().find(line) != std::string::npos;
  }
  int count(std::size_t run, const std::string& line) const {
    const std::string log = runs[run]->log();
    int n = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
      ++n;
    return n;
  }
  // The id of the last lobby the run's game created ("" before).
  std::string lastLobby(std::size_t run) const {
    static const std::regex created("Lobby ([0-9]+) created for session");
    const std::string log = runs[run]->log();
    std::string id;
    for (std::sregex_iterator it(log.begin(), log.end(), created), end; it != end; ++it)
      id = (*it)[1];
    return id;
  }
  std::string logs() const {
    std::string text;
    for (std::size_t i = 0; i < runs.size(); ++i)
      text += "game " + std::to_string(i) + ":\n" + runs[i]->log() + "\n";
    return text;
  }

  TempFolder hub;
  std::vector<std::unique_ptr<ProgramRun>> runs;
  std::vector<pid_t> pids;
};

TEST_F(OnlineMenusProgram, FriendsMeetThroughTheLobbyListAndBothLoadTheFirstLevel) {
  const std::size_t host = start(HostAccount, hostScript(false));
  // The joiner's list must find the session: it starts once the lobby exists.
  ASSERT_TRUE(waitFor([&] { return !lastLobby(host).empty(); })) << logs();
  const std::size_t joiner = start(JoinerAccount, listJoinerScript());
  EXPECT_TRUE(waitFor([&] { return has(host, kFirstLevel) && has(joiner, kFirstLevel); })) << logs();
  EXPECT_TRUE(has(host, "Player 'Joiner' joined the session")) << logs();
  EXPECT_TRUE(has(joiner, "answered the join request")) << logs();
}

TEST_F(OnlineMenusProgram, AHostAnswersAgainWhenAJoinerGotThePasswordWrong) {
  const std::size_t host = start(HostAccount, hostScript(false, true, "tiger"));
  // The joiner's first choice of a row must find the session: it starts once
  // the lobby exists.
  ASSERT_TRUE(waitFor([&] { return !lastLobby(host).empty(); })) << logs();
  const std::size_t joiner = start(JoinerAccount, listJoinerScript({"lion", "TiGeR"}));
  EXPECT_TRUE(waitFor([&] { return has(host, kFirstLevel) && has(joiner, kFirstLevel); })) << logs();
  EXPECT_EQ(count(joiner, "failed with code: INVALID_PASSWORD"), 1) << logs();
  EXPECT_GE(count(host, "Join request of user"), 2) << logs();
}

TEST_F(OnlineMenusProgram, AFriendFollowsAnInvitationFromTheOverlayOrFromTheCommandLine) {
  struct Case {
    const char* name;
    bool fromOverlay;
  };
  for (const Case& c : {Case{"overlay", true}, Case{"command line", false}}) {
    SCOPED_TRACE(c.name);
    const std::size_t host = start(HostAccount, hostScript(c.fromOverlay));
    // The friend's game starts once the invitation exists: on the main menu
    // for the overlay's, with the lobby on the command line otherwise.
    if (c.fromOverlay) {
      ASSERT_TRUE(waitFor([&] { return has(host, "1 friend(s) invited to lobby"); })) << logs();
    } else {
      ASSERT_TRUE(waitFor([&] { return !lastLobby(host).empty(); })) << logs();
    }
    const std::size_t joiner =
        c.fromOverlay ? start(JoinerAccount, invitedJoinerScript(), {"--set", "start=menu"})
                      : start(JoinerAccount, invitedJoinerScript(), {"+connect_lobby", lastLobby(host)});
    EXPECT_TRUE(waitFor([&] { return has(host, kFirstLevel) && has(joiner, kFirstLevel); })) << logs();
    EXPECT_TRUE(has(joiner, "InvitationAccepted accepted")) << logs();
    EXPECT_FALSE(has(joiner, "Intro")) << logs();
    for (pid_t& pid : pids)
      kill(pid);
    runs.clear();
    pids.clear();
  }
}

TEST_F(OnlineMenusProgram, AHostWhoseJoinerIsLostInTheLobbyAdvertisesANewLobby) {
  // The host's script holds until both joiners have joined, so that the
  // host waits at the real clock's pace for the second one.
  MenuKeyScript hostKeys = hostScript(false, false);
  hostKeys.waitFor("Player 'Joiner' joined the session").waitFor("Player 'Joiner' joined the session");
  const std::size_t host = start(HostAccount, hostKeys);
  ASSERT_TRUE(waitFor([&] { return !lastLobby(host).empty(); })) << logs();
  start(JoinerAccount, listJoinerScript());
  ASSERT_TRUE(waitFor([&] { return has(host, "Player 'Joiner' joined the session"); })) << logs();
  const std::string first = lastLobby(host);
  // The joined host left its lobby: nobody else finds it.
  kill(pids[1]);
  ASSERT_TRUE(waitFor([&] { return !lastLobby(host).empty() && lastLobby(host) != first; })) << logs();
  const std::size_t next = start(JoinerAccount, listJoinerScript());
  EXPECT_TRUE(waitFor([&] { return count(host, "Player 'Joiner' joined the session") == 2; })) << logs();
  EXPECT_TRUE(has(next, "answered the join request")) << logs();
}

} // namespace
