// Two players meet through the menus alone: two headless games on this
// machine, each driven by its own key script, find each other on the LAN
// (searching the own machine), one hosts from the host form, the other
// joins from the session list (with the session's password when it has
// one), both get ready and start, and both load the story's first level.
// A joiner that dies in the level leaves the host with "connection lost"
// and, after the overlay's countdown, on the main menu.
//
// The two games run at whatever speed the machine gives them: the joiner
// starts once the host's session is up, each script waits for what its game
// logs before the key that needs it (the session in the list, the joined
// player, the other player ready), and the test waits for what the games
// log, not for a time.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "MenuKeyScript.h"
#include "MenuMeeting.h"
#include "ProgramRun.h"

namespace {
using namespace menu_meeting;

namespace fs = std::filesystem;

bool gameBuilt() {
  const fs::path dir = ProgramRun::builtProgram().parent_path();
  return fs::exists(dir / "libTorvalenEnginePlugin.so") && fs::exists(dir / "../data/bin/torvalen") &&
         fs::exists(dir / "../data/levels/riverbed_01.vscene") &&
         fs::exists(dir / "../data/textures/gui/network/CreateServer.xml");
}

// From the start to the LAN join screen: the intro skipped, Multiplayer,
// Story, LAN.
MenuKeyScript toJoinScreen() {
  MenuKeyScript s;
  s.tap("Space", 40).tap("Down").tap("Enter", 40).tap("Enter", 40).tap("Down").tap("Enter", 60);
  return s;
}

// Whether nobody uses a UDP port of this machine now.
bool portFree(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0)
    return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return free;
}

// The games' 32 ports: a block of 57000 to 57999, which the other network
// tests leave alone, chosen by the process id and free when chosen (the
// games search only these ports, so they meet no other test's games).
unsigned short processBasePort() {
  static const unsigned short base = [] {
    for (int k = 0; k < 25; ++k) {
      const auto candidate = static_cast<unsigned short>(57000 + ((::getpid() + k) % 25) * 40);
      bool free = true;
      for (unsigned short p = candidate; p < candidate + 32 && free; ++p)
        free = portFree(p);
      if (free)
        return candidate;
    }
    return static_cast<unsigned short>(57000 + (::getpid() % 25) * 40);
  }();
  return base;
}

class NetworkMenusProgram : public ::testing::Test {
protected:
  void SetUp() override {
    if (!gameBuilt())
      GTEST_SKIP() << "the game, its data or its dialogs are not built in this build";
  }
  void TearDown() override { stop(); }

  // Starts both games with their scripts on the LAN of this machine, each
  // in fresh folders.
  // The joiner starts once the host's session is up, so that the search
  // its join screen makes finds it.
  void start(const MenuKeyScript& hostKeys, const MenuKeyScript& joinerKeys) {
    stop();
    host = std::make_unique<ProgramRun>();
    joiner = std::make_unique<ProgramRun>();
    hostPid = start(*host, hostKeys, "Hostess");
    ASSERT_GT(hostPid, 0);
    ASSERT_TRUE(waitFor([&] { return has(*host, "Session 'Hostesssgame' created on port"); })) << logs();
    joinerPid = start(*joiner, joinerKeys, "Joiner");
    ASSERT_GT(joinerPid, 0);
  }
  static pid_t start(ProgramRun& run, const MenuKeyScript& script, const char* name) {
    writeFile(run.folder / "keys.txt", script.text);
    auto args = run.standardArgs();
    args.insert(args.end(),
                {"--frames", std::to_string(kFrames), "--input", (run.folder / "keys.txt").string(), "--set",
                 "lanLoopback=1", "--set", "networkBasePort=" + std::to_string(processBasePort()), "--set",
                 std::string("multiplayername=") + name});
    return run.start(args);
  }
  // Waits until `done` holds or both games have ended; whether it held.
  template <class Done> bool waitFor(Done done) {
    for (;;) {
      if (done())
        return true;
      const bool hostEnded = ProgramRun::ended(hostPid);
      if (ProgramRun::ended(joinerPid) && hostEnded)
        return done();
      ::usleep(20000);
    }
  }
  static void kill(pid_t& pid) { ProgramRun::stop(pid); }
  void stop() {
    kill(hostPid);
    kill(joinerPid);
  }
  bool bothInTheFirstLevel() const { return has(*host, kFirstLevel) && has(*joiner, kFirstLevel); }
  std::string logs() const {
    return "host:\n" + (host ? host->log() : "") + "\njoiner:\n" + (joiner ? joiner->log() : "");
  }
  static bool has(const ProgramRun& run, const std::string& line) {
    return run.log().find(line) != std::string::npos;
  }
  static int count(const ProgramRun& run, const std::string& line) { return run.logCount(line); }

  std::unique_ptr<ProgramRun> host;
  std::unique_ptr<ProgramRun> joiner;
  pid_t hostPid = -1;
  pid_t joinerPid = -1;
};

// Host: create, the first slot, the form (a password when given), confirm;
// then start once the joiner is ready.
MenuKeyScript hostScript(const char* password) {
  MenuKeyScript s = toJoinScreen();
  openSessionFromTheForm(s, password, 40);
  s.waitFor("Player 'Joiner' is ready to start").tap("Space");
  return s;
}

// Joiner: the passwords tried at the session; after a last try that gets
// in: ready.
MenuKeyScript joinerScript(std::vector<const char*> tries, bool getsIn) {
  MenuKeyScript s = toJoinScreen();
  tryThePasswords(s, tries);
  if (getsIn)
    s.waitFor("Joined the session of 'Hostess'").tap("Enter");
  return s;
}

TEST_F(NetworkMenusProgram, HostAndJoinerMeetOnTheLANAndBothLoadTheFirstLevel) {
  start(hostScript(nullptr), joinerScript({nullptr}, true));
  EXPECT_TRUE(waitFor([&] { return bothInTheFirstLevel(); })) << logs();
  EXPECT_TRUE(has(*host, "Session 'Hostesssgame' created on port")) << logs();
  EXPECT_TRUE(has(*host, "Player 'Joiner' joined the session")) << logs();
}

TEST_F(NetworkMenusProgram, TheRightPasswordLetsTheJoinerInAndAWrongOneDoesNot) {
  struct Case {
    const char* name;
    std::vector<const char*> tries;
    int refusals;
    bool joins;
  };
  for (const Case& c : {Case{"right at once, in any case", {"TiGeR"}, 0, true},
                        Case{"wrong twice", {"lion", "lion"}, 2, false},
                        Case{"wrong, then right at once", {"lion", "tiger"}, 1, true}}) {
    SCOPED_TRACE(c.name);
    start(hostScript("tiger"), joinerScript(c.tries, c.joins));
    if (c.joins) {
      EXPECT_TRUE(waitFor([&] { return bothInTheFirstLevel(); })) << logs();
      EXPECT_TRUE(has(*host, "with a password")) << logs();
    } else {
      EXPECT_TRUE(waitFor([&] { return count(*joiner, kRefused) >= c.refusals; })) << logs();
      EXPECT_FALSE(has(*host, "joined the session")) << logs();
    }
    EXPECT_EQ(count(*joiner, kRefused), c.refusals) << logs();
  }
}

TEST_F(NetworkMenusProgram, AJoinerThatDiesInTheLevelLeavesTheHostOnTheMainMenu) {
  // The host's script holds until the host has let the lost joiner go, so
  // that it waits at the real clock's pace for the loss to show.
  MenuKeyScript hostKeys = hostScript(nullptr);
  hostKeys.waitFor("closeP2PSession");
  start(hostKeys, joinerScript({nullptr}, true));
  ASSERT_TRUE(waitFor([&] { return bothInTheFirstLevel(); })) << logs();
  kill(joinerPid);
  const std::size_t before = host->log().size();
  EXPECT_TRUE(waitFor([&] {
    const std::string log = host->log();
    const std::size_t lost = log.find("closeP2PSession", before);
    return lost != std::string::npos && log.find("VantelLevelManager: loading", lost) != std::string::npos;
  })) << host->log().substr(before);
}

// The join screens' name field typed into as a player types: F (the key
// that moves the keyboard into the field; its letter comes with it), eight
// BackSpaces over the name "Player 1", then "Ada". The F's letter went into
// the field too, and the name saved was "PAda": the field ignores the keys
// of the moment the focus comes only the first time it gets the focus, and
// that was when the dialog showed, before the field let it go again.
TEST(JoinNameField, TheKeyThatMovesTheKeyboardIntoTheFieldIsNotTyped) {
  if (!gameBuilt())
    GTEST_SKIP() << "the game, its data or its dialogs are not built in this build";
  for (const auto& [list, downs] : {std::pair{"LAN", 1}, std::pair{"online", 2}}) {
    SCOPED_TRACE(list);
    ProgramRun run;
    std::filesystem::create_directories(run.userDir);
    writeFile(run.userDir / "game.cfg", "multiplayername = Player 1\n");
    MenuKeyScript s;
    s.tap("Space", 40)
        .waitFor(shown::MainMenu)
        .tap("Down")
        .tap("Enter", 40)
        .tap("Enter", 40)
        .taps("Down", downs);
    s.tap("Enter").waitFor(shown::JoinScreen).press("F", "f");
    s.taps("BackSpace", 8).press("A", "A").press("D", "d").press("A", "a").closeWindow();
    writeFile(run.folder / "keys.txt", s.text);
    auto args = run.standardArgs();
    args.insert(args.end(),
                {"--frames", std::to_string(kFrames), "--input", (run.folder / "keys.txt").string()});
    EXPECT_EQ(run.run(args), 0) << run.errors();
    const std::string settings = readFile(run.userDir / "game.cfg");
    EXPECT_NE(settings.find("multiplayername = Ada\n"), std::string::npos) << settings;
  }
}

} // namespace
