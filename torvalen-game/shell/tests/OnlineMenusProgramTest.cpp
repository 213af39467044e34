// Two players meet over the online services through the menus alone: two
// headless games on one hub folder stand for two friends on the internet.
// One hosts a session from the host form (its lobby is what the other
// finds), the other joins from the lobby list, from a friend's invitation or
// from an invitation on the command line; both get ready and start, and
// both load the story's first level. A host whose joiner is lost in the
// lobby advertises a new lobby, which the next joiner finds. A third
// account, a stranger that the test process plays itself, tries to keep the
// friends apart: join requests at the host, invitations to the joiner; and
// crowds of stranger accounts, each in a process of its own, hold the
// host's lobby and its join while a friend or a stranger tries to get in.
//
// The games run at whatever speed the machine gives them: a joiner starts
// once the host's lobby (or invitation) exists, each script waits for what
// its game logs before the key that needs it (the session in the list, the
// joined player, the other player ready), and the test waits for what the
// games log, not for a time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "MenuKeyScript.h"
#include "MenuMeeting.h"
#include "ProgramRun.h"
#include "StrangerAccounts.h"
#include "online/SteamApi.h"

namespace {
using namespace menu_meeting;
using stranger_accounts::StrangerAccounts;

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

const char* const kJoined = "Joined the session of 'Hostess'";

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
  openSessionFromTheForm(s, password, 60);
  if (invite)
    s.waitFor("created for session").tap("H", 60);
  if (start)
    s.waitFor("Player 'Joiner' is ready to start").tap("Space");
  return s;
}

// Joiner from the lobby list: the passwords tried at the session. Then
// ready.
MenuKeyScript listJoinerScript(std::vector<const char*> tries = {nullptr}) {
  MenuKeyScript s = toInternetJoinScreen();
  tryThePasswords(s, tries);
  s.waitFor(kJoined).tap("Enter");
  return s;
}

// Joiner that follows an invitation: ready once it has joined.
MenuKeyScript invitedJoinerScript() {
  MenuKeyScript s;
  s.waitFor(kJoined).tap("Enter");
  return s;
}

// Never logged: a script that ends with this wait keeps its game running,
// at the real clock's pace, until the test ends it.
const char* const kNever = "the test ends this game";

// The stranger: a third account on the hub, online in the test's own
// process, no friend of either player.
class Stranger {
public:
  static constexpr int Account = 3;
  explicit Stranger(const std::string& hub) {
    OnlineSettings::setEnabled(true);
    OnlineSettings::setHubFolder(hub);
    OnlineSettings::setUser(Account, "Stranger");
    online = SteamAPI_Init();
  }
  ~Stranger() {
    if (online)
      SteamAPI_Shutdown();
    OnlineSettings::reset();
  }
  Stranger(const Stranger&) = delete;
  Stranger& operator=(const Stranger&) = delete;
  // The 4-byte join request of a joining game, straight at the host.
  void askToJoin(CSteamID host) {
    const std::int32_t request = 1;
    if (SteamNetworking()->SendP2PPacket(host, &request, sizeof request, k_EP2PSendReliable, 0))
      ++requests;
    SteamAPI_RunCallbacks();
  }
  // Enters the lobby through the services' own call (answered in a later
  // pump; `entered` says how).
  void enter(CSteamID lobby) {
    entered = k_EChatRoomEnterResponseError;
    entering.set(SteamMatchmaking()->JoinLobby(lobby), this, &Stranger::onEntered);
    SteamAPI_RunCallbacks();
  }
  void leave(CSteamID lobby) { SteamMatchmaking()->LeaveLobby(lobby); }
  // Reads what came in; true once the host's 4-byte join answer is among it.
  bool takeAnswer(CSteamID host) {
    SteamAPI_RunCallbacks();
    std::uint32_t size = 0;
    while (SteamNetworking()->IsP2PPacketAvailable(&size, 0)) {
      unsigned char packet[1200];
      CSteamID from;
      if (!SteamNetworking()->ReadP2PPacket(packet, sizeof packet, &size, &from, 0))
        break;
      std::int32_t value = 0;
      if (size == sizeof value && from == host) {
        std::memcpy(&value, packet, sizeof value);
        answers += value == 2 ? 1 : 0;
      }
    }
    return answers > 0;
  }
  bool online = false;
  int requests = 0;
  int answers = 0;
  EChatRoomEnterResponse entered = k_EChatRoomEnterResponseError;

private:
  void onEntered(LobbyEnter_t* event, bool failed) {
    entered = failed || !event ? k_EChatRoomEnterResponseError : event->response;
  }
  SteamCallResult<Stranger, LobbyEnter_t> entering;
};

// Strangers that try to get into the host's lobby all along, as the test
// drives them (one step per look): each enters when it can (again a few
// looks after finding the lobby full), asks once it is in, after its answer
// sends what it was told to (nothing, a plain datagram or the transport's
// connection attempt) and asks again now and then; or, flooding, asks at
// every look from the start, in the lobby or not. Each stays in the lobby
// once in, turned away or not.
class Crowd {
public:
  enum class AfterAnswer { Nothing, PlainDatagram, ConnectionAttempt };
  Crowd(StrangerAccounts& strangers, CSteamID lobby, CSteamID host, AfterAnswer after, bool flooding = false)
      : m_strangers(strangers), m_lobby(lobby), m_host(host), m_after(after), m_flooding(flooding),
        m_tries(static_cast<std::size_t>(strangers.size())) {}

  void step() {
    m_strangers.poll();
    ++m_look;
    for (int i = 0; i < m_strangers.size(); ++i) {
      Try& t = m_tries[static_cast<std::size_t>(i)];
      const StrangerAccounts::State& s = m_strangers[i];
      if (!t.in) {
        if (t.entering && !s.entering) {
          t.entering = false;
          t.in = s.entered == k_EChatRoomEnterResponseSuccess;
          t.nextEntry = m_look + kLooksBetweenEntries;
        }
        if (!t.in && !t.entering && m_look >= t.nextEntry) {
          t.entering = true;
          m_strangers.enter(i, m_lobby);
        }
      }
      if (t.in && s.answers > 0 && !t.followed) {
        t.followed = true;
        if (m_after == AfterAnswer::PlainDatagram)
          m_strangers.sendPlainDatagram(i, m_host);
        else if (m_after == AfterAnswer::ConnectionAttempt)
          m_strangers.sendConnectionAttempt(i, m_host);
      }
      if ((t.in || m_flooding) && m_look >= t.nextRequest) {
        m_strangers.ask(i, m_host);
        t.nextRequest = m_look + (m_flooding ? 1 : kLooksBetweenRequests);
      }
    }
  }
  // How many were answered, and whether one has done what follows its
  // answer.
  int answered() const {
    int n = 0;
    for (int i = 0; i < m_strangers.size(); ++i)
      n += m_strangers[i].answers > 0;
    return n;
  }
  bool oneFollowedItsAnswer() const {
    for (int i = 0; i < m_strangers.size(); ++i)
      if (m_tries[static_cast<std::size_t>(i)].followed &&
          (m_after == AfterAnswer::Nothing || m_strangers[i].sent > 0))
        return true;
    return false;
  }

private:
  static constexpr int kLooksBetweenEntries = 10;
  static constexpr int kLooksBetweenRequests = 25;
  struct Try {
    bool entering = false;
    bool in = false;
    bool followed = false;
    int nextEntry = 0;
    int nextRequest = 0;
  };
  StrangerAccounts& m_strangers;
  CSteamID m_lobby;
  CSteamID m_host;
  AfterAnswer m_after;
  bool m_flooding;
  std::vector<Try> m_tries;
  int m_look = 0;
};

class OnlineMenusProgram : public ::testing::Test {
protected:
  // Account 3 is the stranger of the tests' own process; 4 a player who is
  // no friend of the host's.
  enum Account { HostAccount = 1, JoinerAccount = 2, PasserAccount = 4 };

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

  // What the hub tool prints (its first line).
  std::string toolOutput(const std::string& arguments) {
    const std::string command = "'" + onlineTool().string() + "' --hub '" + hub.str() + "' " + arguments;
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char line[256];
      if (std::fgets(line, sizeof line, pipe))
        out = line;
      ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
      out.pop_back();
    return out;
  }
  // A statement on the hub's file, as any program on the machine can run
  // one; for a query, its first number (-1 when it failed).
  long long onHub(const std::string& sql) {
    sqlite3* db = nullptr;
    long long value = -1;
    if (sqlite3_open((hub.str() + "/hub.sqlite").c_str(), &db) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 10000);
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        const int rc = sqlite3_step(statement);
        value = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : rc == SQLITE_DONE ? 0 : -1;
      }
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
  }

  // Starts a game as the account with its script; extra arguments go to the
  // game. The run's index.
  std::size_t start(Account account, const MenuKeyScript& keys, std::vector<std::string> extra = {}) {
    auto run = std::make_unique<ProgramRun>();
    run->env["TORVALEN_ONLINE_USER"] = std::to_string(int(account));
    writeFile(run->folder / "keys.txt", keys.text);
    std::vector<std::string> args = {"--headless",
                                     "--user-dir",
                                     run->userDir.string(),
                                     "--online-hub",
                                     hub.str(),
                                     "--log",
                                     run->logFile.string(),
                                     "--frames",
                                     std::to_string(kFrames),
                                     "--input",
                                     (run->folder / "keys.txt").string(),
                                     "--set",
                                     "networkBasePort=" + std::to_string(basePort()),
                                     "--set",
                                     std::string("multiplayername=") +
                                         (account == HostAccount ? "Hostess" : "Joiner")};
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
  // `meanwhile` runs between two looks (every 20 ms).
  template <class Done, class Meanwhile> bool waitFor(Done done, Meanwhile meanwhile) {
    for (;;) {
      if (done())
        return true;
      meanwhile();
      bool running = false;
      for (pid_t& pid : pids)
        running = !ProgramRun::ended(pid) || running;
      if (!running)
        return done();
      ::usleep(20000);
    }
  }
  template <class Done> bool waitFor(Done done) {
    return waitFor(done, [] {});
  }
  // Waits until host and joiner are both in the first level or the joiner
  // gave up; whether both got there.
  template <class Meanwhile>
  bool bothReachTheFirstLevel(std::size_t host, std::size_t joiner, Meanwhile meanwhile) {
    waitFor([&] { return bothInTheFirstLevel(host, joiner) || has(joiner, "cannot be joined"); }, meanwhile);
    return bothInTheFirstLevel(host, joiner);
  }
  bool bothReachTheFirstLevel(std::size_t host, std::size_t joiner) {
    return bothReachTheFirstLevel(host, joiner, [] {});
  }
  bool bothInTheFirstLevel(std::size_t host, std::size_t joiner) const {
    return has(host, kFirstLevel) && has(joiner, kFirstLevel);
  }
  static void kill(pid_t& pid) { ProgramRun::stop(pid); }
  bool has(std::size_t run, const std::string& line) const {
    return runs[run]->log().find(line) != std::string::npos;
  }
  int count(std::size_t run, const std::string& line) const { return runs[run]->logCount(line); }
  // The id of the last lobby the run's game created ("" before).
  std::string lastLobby(std::size_t run) const {
    static const std::regex created("Lobby ([0-9]+) created for session");
    const std::string log = runs[run]->log();
    std::string id;
    for (std::sregex_iterator it(log.begin(), log.end(), created), end; it != end; ++it)
      id = (*it)[1];
    return id;
  }
  // The places of the lobby and the members that hold one (not its host).
  long long lobbyPlaces(const std::string& lobby) {
    return onHub("SELECT max_members FROM lobbies WHERE id = " + lobbyNumber(lobby));
  }
  long long lobbyMembers(const std::string& lobby) {
    return onHub("SELECT COUNT(*) FROM lobby_members WHERE lobby = " + lobbyNumber(lobby));
  }
  static std::string lobbyNumber(const std::string& lobby) {
    return std::to_string(CSteamID(std::stoull(lobby)).GetAccountNumber());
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
      // It waits for the friend, who accepts it (as the friend's overlay would).
      ASSERT_EQ(tool("accept 2 " + lastLobby(host)), 0) << logs();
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

// A stranger sends the host the join request every 20 ms, from the moment
// its lobby exists until both friends play: the host answers only the
// member of its lobby (the friend who chose it in the list), closes the
// stranger's peer-to-peer session each time it asks for one, and the
// stranger's requests neither take the friend's join over nor fill the log.
TEST_F(OnlineMenusProgram, AStrangersJoinRequestsKeepNoFriendOut) {
  Stranger stranger(hub.str());
  ASSERT_TRUE(stranger.online);
  const CSteamID hostId = CSteamID::Individual(HostAccount);
  auto interfere = [&] { stranger.askToJoin(hostId); };
  const std::size_t host = start(HostAccount, hostScript(false));
  ASSERT_TRUE(waitFor([&] { return !lastLobby(host).empty(); }, interfere)) << logs();
  const std::size_t joiner = start(JoinerAccount, listJoinerScript());
  EXPECT_TRUE(waitFor([&] { return has(host, kFirstLevel) && has(joiner, kFirstLevel); }, interfere))
      << logs();
  EXPECT_TRUE(has(host, "Player 'Joiner' joined the session")) << logs();
  const std::string joinerId = std::to_string(CSteamID::Individual(JoinerAccount).ConvertToUint64());
  EXPECT_EQ(count(host, "Join request of user " + joinerId + " answered"), 1) << logs();
  const std::string strangerId = std::to_string(CSteamID::Individual(Stranger::Account).ConvertToUint64());
  EXPECT_TRUE(has(host, "Peer-to-peer session of user " + strangerId + " closed")) << logs();
  // A few lines for all of them: the first ones, then one a second at most,
  // while the stranger sends fifty a second.
  ASSERT_GT(stranger.requests, 50);
  EXPECT_LT(count(host, "refused") + count(host, "closed: "), 10 + stranger.requests / 20)
      << stranger.requests << " requests";
}

// A stranger enters the host's lobby (its one free place) through the
// services' own call, asks to join, reads the answer and never connects:
// within seconds of its answer the host turns it away for the rest of the
// session, whether it sits in the lobby or left it to come back with a
// fresh answer, and a friend joins while it keeps trying (in the lobby,
// asking fifty times a second).
TEST_F(OnlineMenusProgram, AStrangerWhoHoldsTheLobbysPlaceKeepsNoFriendOut) {
  struct Case {
    const char* name;
    bool leavesAndComesBack;
    const char* turnedAway; // the host's words
  };
  for (const Case& c : {Case{"it sits in the lobby", false, "did not try to connect within 5 seconds"},
                        Case{"it leaves and comes back", true, "left the lobby without joining"}}) {
    SCOPED_TRACE(c.name);
    Stranger stranger(hub.str());
    ASSERT_TRUE(stranger.online);
    const CSteamID hostId = CSteamID::Individual(HostAccount);
    const std::string strangerId = std::to_string(CSteamID::Individual(Stranger::Account).ConvertToUint64());
    const std::size_t host = start(HostAccount, hostScript(false));
    ASSERT_TRUE(waitFor([&] { return !lastLobby(host).empty(); })) << logs();
    const CSteamID lobby(std::stoull(lastLobby(host)));
    auto enterLobby = [&] {
      stranger.enter(lobby);
      return waitFor([&] { return stranger.entered == k_EChatRoomEnterResponseSuccess; },
                     [&] { SteamAPI_RunCallbacks(); });
    };
    ASSERT_TRUE(enterLobby()) << logs();
    stranger.askToJoin(hostId);
    ASSERT_TRUE(waitFor([&] { return stranger.takeAnswer(hostId); })) << logs();
    if (c.leavesAndComesBack)
      stranger.leave(lobby);
    const std::string turnedAway = "User " + strangerId + " was answered but " + c.turnedAway;
    ASSERT_TRUE(waitFor([&] { return has(host, turnedAway); },
                        [&] {
                          if (!c.leavesAndComesBack)
                            stranger.askToJoin(hostId);
                        }))
        << logs();
    if (c.leavesAndComesBack)
      ASSERT_TRUE(enterLobby()) << logs();

    const std::size_t joiner = start(JoinerAccount, listJoinerScript());
    int tries = 0;
    auto keepTrying = [&] {
      // Out and in again twice a second, when it leaves at all.
      if (c.leavesAndComesBack && ++tries % 25 == 0)
        stranger.leave(lobby);
      if (c.leavesAndComesBack && tries % 25 == 1)
        stranger.enter(lobby);
      stranger.askToJoin(hostId);
      stranger.takeAnswer(hostId);
    };
    EXPECT_TRUE(bothReachTheFirstLevel(host, joiner, keepTrying)) << logs();
    EXPECT_TRUE(has(host, "Player 'Joiner' joined the session")) << logs();
    // Never answered once turned away.
    const std::string hostLog = runs[host]->log();
    EXPECT_EQ(hostLog.find("Join request of user " + strangerId + " answered", hostLog.find(turnedAway)),
              std::string::npos)
        << logs();
    EXPECT_TRUE(has(host, "closed: it held a place in the lobby without joining")) << logs();
    for (pid_t& pid : pids)
      kill(pid);
    runs.clear();
    pids.clear();
  }

  // Three stranger accounts (A, B and C, each online in a process of its
  // own) play the lobby through the services' own calls before the friend
  // comes, each move once the one before has had its effect. Every one of
  // them loses its place within seconds, whatever it asked and however
  // often it comes back, and counts once in the lobby's places: one place
  // stays free. The friend joins while all three keep asking.
  enum Move { Enters, Asks, IsAnswered, Leaves, IsRefused, IsTurnedAway };
  struct Step {
    int who;
    Move move;
    const char* words = nullptr; // the host's
  };
  struct Row {
    const char* name;
    std::vector<Step> steps;
  };
  const int A = 0, B = 1, C = 2;
  const char* const underWay = "another player's join is under way";
  const char* const heldAPlace = "it held a place in the lobby without joining";
  const Row rows[] = {
      {"asks while another's join is under way, then sits",
       {{A, Enters},
        {A, Asks},
        {A, IsAnswered},
        {A, Leaves},
        {A, IsTurnedAway, "was answered but left the lobby without joining"},
        {B, Enters},
        {B, Asks},
        {B, IsAnswered},
        {C, Enters},
        {C, Asks},
        {C, IsRefused, underWay},
        {B, IsTurnedAway, "was answered but did not try to connect within 5 seconds"},
        {A, Enters},
        {C, IsTurnedAway, "entered the lobby but did not join within 5 seconds"}}},
      {"a turned-away user comes back",
       {{A, Enters},
        {A, Asks},
        {A, IsAnswered},
        {A, IsTurnedAway, "was answered but did not try to connect within 5 seconds"},
        {A, Leaves},
        {B, Enters},
        {B, Asks},
        {B, IsAnswered},
        {C, Enters},
        {C, Asks},
        {C, IsRefused, underWay},
        {B, Leaves},
        {B, IsTurnedAway, "was answered but left the lobby without joining"},
        {A, Enters},
        {A, Asks},
        {A, IsRefused, heldAPlace},
        {B, Enters},
        {B, Asks},
        {B, IsRefused, heldAPlace},
        {C, IsTurnedAway, "entered the lobby but did not join within 5 seconds"},
        {A, Leaves},
        {A, Enters},
        {B, Leaves},
        {B, Enters},
        {C, Leaves},
        {C, Enters}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StrangerAccounts strangers(hub.str(), 10, 3);
    auto pump = [&] { strangers.poll(); };
    const CSteamID hostId = CSteamID::Individual(HostAccount);
    const std::size_t host = start(HostAccount, hostScript(false));
    ASSERT_TRUE(waitFor([&] { return !lastLobby(host).empty() && strangers.allOnline(); }, pump)) << logs();
    const std::string lobbyText = lastLobby(host);
    const CSteamID lobby(std::stoull(lobbyText));
    for (std::size_t n = 0; n < row.steps.size(); ++n) {
      const Step& step = row.steps[n];
      SCOPED_TRACE("step " + std::to_string(n));
      const StrangerAccounts::State before = strangers[step.who];
      const std::string user = strangers.idText(step.who);
      switch (step.move) {
      case Enters:
        strangers.enter(step.who, lobby);
        ASSERT_TRUE(waitFor([&] { return !strangers[step.who].entering; }, pump)) << logs();
        ASSERT_EQ(strangers[step.who].entered, k_EChatRoomEnterResponseSuccess) << logs();
        break;
      case Asks:
        strangers.ask(step.who, hostId);
        ASSERT_TRUE(waitFor([&] { return strangers[step.who].requests > before.requests; }, pump)) << logs();
        break;
      case IsAnswered:
        ASSERT_TRUE(waitFor([&] { return strangers[step.who].answers > 0; }, pump)) << logs();
        break;
      case Leaves:
        strangers.leave(step.who, lobby);
        ASSERT_TRUE(waitFor([&] { return strangers[step.who].left > before.left; }, pump)) << logs();
        break;
      case IsRefused:
        // Its request, or (once it was turned away) its peer-to-peer session.
        ASSERT_TRUE(waitFor(
            [&] {
              return has(host, "Join request of user " + user + " refused: " + step.words) ||
                     has(host, "Peer-to-peer session of user " + user + " closed: " + step.words);
            },
            pump))
            << logs();
        break;
      case IsTurnedAway:
        ASSERT_TRUE(waitFor([&] { return has(host, "User " + user + " " + step.words); }, pump)) << logs();
        break;
      }
    }
    // Each of the three counts once, and the lobby has a place for the
    // next player.
    EXPECT_EQ(lobbyPlaces(lobbyText), 5) << logs();
    EXPECT_EQ(lobbyMembers(lobbyText), 3) << logs();

    strangers.poll();
    int answers[3];
    for (int i = 0; i < 3; ++i)
      answers[i] = strangers[i].answers;
    const std::size_t joiner = start(JoinerAccount, listJoinerScript());
    auto keepAsking = [&] {
      strangers.poll();
      for (int i = 0; i < 3; ++i)
        strangers.ask(i, hostId);
    };
    EXPECT_TRUE(bothReachTheFirstLevel(host, joiner, keepAsking)) << logs();
    strangers.poll();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(strangers[i].answers, answers[i]) << "stranger " << i << " was answered again";
    for (pid_t& pid : pids)
      kill(pid);
    runs.clear();
    pids.clear();
  }
}

// Fifty stranger accounts try to get in all along: each enters the lobby
// when it can, after its answer sends the transport's connection attempt
// (which gives it the longest the host waits for a join), and asks at every
// look of the test, in the lobby or not (far more senders between two
// frames of the host than the host once kept). A friend of the host who picks the
// session from the list, and a friend who follows the host's invitation,
// come while a stranger holds the join: each gets in at its first try,
// answered at its first request.
TEST_F(OnlineMenusProgram, AFriendJoinsAheadOfFiftyStrangers) {
  struct Case {
    const char* name;
    bool invited;
  };
  for (const Case& c : {Case{"a friend of the host from the list", false}, Case{"an invited friend", true}}) {
    SCOPED_TRACE(c.name);
    StrangerAccounts strangers(hub.str(), 10, 50);
    const CSteamID hostId = CSteamID::Individual(HostAccount);
    const std::size_t host = start(HostAccount, hostScript(c.invited));
    ASSERT_TRUE(
        waitFor([&] { return !lastLobby(host).empty() && strangers.allOnline(); }, [&] { strangers.poll(); }))
        << logs();
    Crowd crowd(strangers, CSteamID(std::stoull(lastLobby(host))), hostId,
                Crowd::AfterAnswer::ConnectionAttempt, true);
    auto tryAll = [&] { crowd.step(); };
    ASSERT_TRUE(waitFor([&] { return crowd.oneFollowedItsAnswer(); }, tryAll)) << logs();
    if (c.invited) {
      ASSERT_TRUE(waitFor([&] { return has(host, "1 friend(s) invited to lobby"); }, tryAll)) << logs();
      ASSERT_EQ(tool("accept 2 " + lastLobby(host)), 0) << logs();
    }
    const auto started = std::chrono::steady_clock::now();
    const int answeredBefore = crowd.answered();
    const std::size_t joiner = c.invited
                                   ? start(JoinerAccount, invitedJoinerScript(), {"--set", "start=menu"})
                                   : start(JoinerAccount, listJoinerScript());
    const bool joined = bothReachTheFirstLevel(host, joiner, tryAll);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(joined) << logs();
    EXPECT_FALSE(has(joiner, "cannot be joined")) << logs();
    const std::string friendId = std::to_string(CSteamID::Individual(JoinerAccount).ConvertToUint64());
    EXPECT_EQ(count(host, "Join request of user " + friendId + " answered"), 1) << logs();
    EXPECT_FALSE(has(host, "Join request of user " + friendId + " refused")) << logs();
    std::printf("%s: %s %.1f s after its game started; %d of 50 strangers answered before, %d by then%s\n",
                c.name, has(joiner, kFirstLevel) ? "in the first level" : "still out", seconds,
                answeredBefore, crowd.answered(),
                has(host, "gives way to user " + friendId) ? "; a stranger's join gave way" : "");
    for (pid_t& pid : pids)
      kill(pid);
    runs.clear();
    pids.clear();
  }
}

// With no friend waiting, strangers still join a public game, first come
// first served: the first stranger in the lobby holds the join, the next
// finds the lobby full and, no member, its peer-to-peer session closed (its
// request is never read); once the first one's seconds have run out, a
// stranger's game joins the session.
TEST_F(OnlineMenusProgram, AStrangerJoinsAPublicGameFirstComeFirstServed) {
  ASSERT_EQ(tool("user 4 --persona Passer --online"), 0);
  StrangerAccounts strangers(hub.str(), 10, 2);
  auto pump = [&] { strangers.poll(); };
  const CSteamID hostId = CSteamID::Individual(HostAccount);
  const std::size_t host = start(HostAccount, hostScript(false));
  ASSERT_TRUE(waitFor([&] { return !lastLobby(host).empty() && strangers.allOnline(); }, pump)) << logs();
  const CSteamID lobby(std::stoull(lastLobby(host)));
  strangers.enter(0, lobby);
  ASSERT_TRUE(waitFor([&] { return !strangers[0].entering; }, pump)) << logs();
  ASSERT_EQ(strangers[0].entered, k_EChatRoomEnterResponseSuccess);
  strangers.ask(0, hostId);
  ASSERT_TRUE(waitFor([&] { return strangers[0].answers > 0; }, pump)) << logs();
  strangers.enter(1, lobby);
  ASSERT_TRUE(waitFor([&] { return !strangers[1].entering; }, pump)) << logs();
  EXPECT_EQ(strangers[1].entered, k_EChatRoomEnterResponseFull);
  strangers.ask(1, hostId);
  EXPECT_TRUE(waitFor(
      [&] {
        return has(host, "Peer-to-peer session of user " + strangers.idText(1) +
                             " closed: neither a member of the lobby");
      },
      pump))
      << logs();
  ASSERT_TRUE(
      waitFor([&] { return has(host, "User " + strangers.idText(0) + " was answered but did not"); }, pump))
      << logs();

  const std::size_t joiner = start(PasserAccount, listJoinerScript());
  EXPECT_TRUE(bothReachTheFirstLevel(host, joiner)) << logs();
  const std::string passerId = std::to_string(CSteamID::Individual(PasserAccount).ConvertToUint64());
  EXPECT_TRUE(has(host, "Join request of user " + passerId + " answered")) << logs();
}

// Only the transport's own connection attempt counts as trying to connect:
// a stranger that sends the host any other datagram after its answer gets
// no more than the seconds of one that sends nothing.
TEST_F(OnlineMenusProgram, OnlyAConnectionAttemptCountsAsTryingToConnect) {
  struct Case {
    const char* name;
    Crowd::AfterAnswer sends;
    const char* turnedAway; // the host's words
  };
  for (const Case& c : {Case{"a plain datagram", Crowd::AfterAnswer::PlainDatagram,
                             "did not try to connect within 5 seconds"},
                        Case{"the transport's connection attempt", Crowd::AfterAnswer::ConnectionAttempt,
                             "did not join within 20 seconds"}}) {
    SCOPED_TRACE(c.name);
    StrangerAccounts strangers(hub.str(), 10, 1);
    auto pump = [&] { strangers.poll(); };
    const CSteamID hostId = CSteamID::Individual(HostAccount);
    const std::size_t host = start(HostAccount, hostScript(false));
    ASSERT_TRUE(waitFor([&] { return !lastLobby(host).empty() && strangers.allOnline(); }, pump)) << logs();
    strangers.enter(0, CSteamID(std::stoull(lastLobby(host))));
    ASSERT_TRUE(waitFor([&] { return !strangers[0].entering; }, pump)) << logs();
    strangers.ask(0, hostId);
    ASSERT_TRUE(waitFor([&] { return strangers[0].answers > 0; }, pump)) << logs();
    if (c.sends == Crowd::AfterAnswer::PlainDatagram)
      strangers.sendPlainDatagram(0, hostId);
    else
      strangers.sendConnectionAttempt(0, hostId);
    ASSERT_TRUE(waitFor([&] { return strangers[0].sent > 0; }, pump)) << logs();
    const std::string said = "User " + strangers.idText(0) + " was answered but ";
    ASSERT_TRUE(waitFor([&] { return has(host, said); }, pump)) << logs();
    EXPECT_TRUE(has(host, said + c.turnedAway)) << logs();
    for (pid_t& pid : pids)
      kill(pid);
    runs.clear();
    pids.clear();
  }
}

// A join that gets no answer ends within a bounded time, with the reason in
// the log and the lost-connection message that leads back to the menu:
// an invitation (here on the command line) to a lobby whose host is not
// running, to the player's own lobby, or to a host that never answers.
TEST_F(OnlineMenusProgram, AJoinThatGetsNoAnswerEndsWithAReason) {
  Stranger silent(hub.str()); // online, but never answers
  ASSERT_TRUE(silent.online);
  ASSERT_EQ(tool("user 4 --persona Gone --online"), 0);
  struct Case {
    std::uint64_t hostAccount;
    const char* reason;
  };
  for (const Case& c :
       {Case{4, "its host is not online"}, Case{JoinerAccount, "it is this player's own session"},
        Case{Stranger::Account, "its host did not answer the join request within 20 seconds"}}) {
    SCOPED_TRACE(c.reason);
    const std::string serverId = std::to_string(CSteamID::Individual(c.hostAccount).ConvertToUint64());
    const std::string lobby = toolOutput("lobby 1 serverID=" + serverId);
    ASSERT_FALSE(lobby.empty());
    MenuKeyScript keys;
    keys.waitFor(kNever);
    const std::size_t joiner = start(JoinerAccount, keys, {"+connect_lobby", lobby});
    EXPECT_TRUE(waitFor([&] { return has(joiner, "cannot be joined"); })) << logs();
    EXPECT_TRUE(has(joiner, std::string("cannot be joined: ") + c.reason)) << logs();
    EXPECT_TRUE(waitFor([&] { return has(joiner, "The online session could not be joined"); })) << logs();
    for (pid_t& pid : pids)
      kill(pid);
    runs.clear();
    pids.clear();
  }
}

// While two friends play, nothing a stranger writes into the hub pulls the
// joiner out: the hub tool refuses a stranger's invitation, an invitation
// row the stranger writes itself (even marked accepted) is dropped by the
// joiner's services, and a friend's invitation waits until the joiner
// accepts it.
TEST_F(OnlineMenusProgram, InvitationsTheJoinerDidNotAcceptEndNoSession) {
  MenuKeyScript hostKeys = hostScript(false);
  hostKeys.waitFor(kNever);
  MenuKeyScript joinerKeys = listJoinerScript();
  joinerKeys.waitFor(kNever);
  const std::size_t host = start(HostAccount, hostKeys);
  ASSERT_TRUE(waitFor([&] { return !lastLobby(host).empty(); })) << logs();
  const std::size_t joiner = start(JoinerAccount, joinerKeys);
  ASSERT_TRUE(waitFor([&] { return has(host, kFirstLevel) && has(joiner, kFirstLevel); })) << logs();

  const std::string lobby = toolOutput("lobby 3 serverID=1");
  ASSERT_FALSE(lobby.empty());
  EXPECT_NE(tool("invite 3 2 " + lobby), 0) << "the stranger is no friend of the joiner's";
  ASSERT_EQ(tool("invite 1 2 " + lobby), 0);
  const std::string number = std::to_string(CSteamID(std::stoull(lobby)).GetAccountNumber());
  // Each hostile row is gone once the joiner's services read it: the second
  // one shows that the first was handled a frame before.
  for (int row = 0; row < 2; ++row) {
    ASSERT_EQ(onHub("INSERT INTO invitations(lobby, from_account, to_account, accepted) VALUES(" + number +
                    ", 3, 2, 1)"),
              0);
    EXPECT_TRUE(waitFor([&] { return onHub("SELECT COUNT(*) FROM invitations WHERE accepted <> 0") == 0; }))
        << logs();
  }
  EXPECT_EQ(onHub("SELECT COUNT(*) FROM invitations WHERE accepted = 0"), 1) << "the friend's waits";
  EXPECT_FALSE(has(joiner, "InvitationAccepted accepted")) << logs();
  EXPECT_FALSE(has(joiner, "The network session ends")) << logs();
  EXPECT_FALSE(has(host, "The network session ends")) << logs();
}

// A player who leaves the lobby of a session on purpose (Back) is heard at
// once on the other machine, with the reason, not after the time-out: the
// goodbye goes out before the peer-to-peer session is closed.
TEST_F(OnlineMenusProgram, ALeaveInTheLobbyReachesTheOtherMachineWithItsReason) {
  struct Case {
    const char* name;
    bool hostLeaves;
  };
  for (const Case& c : {Case{"the joiner leaves", false}, Case{"the host leaves", true}}) {
    SCOPED_TRACE(c.name);
    MenuKeyScript hostKeys = hostScript(false, false);
    hostKeys.waitFor("Player 'Joiner' is ready to start");
    if (c.hostLeaves)
      hostKeys.tap("Escape");
    hostKeys.waitFor(kNever);
    MenuKeyScript joinerKeys = listJoinerScript();
    if (!c.hostLeaves)
      joinerKeys.tap("Escape", 40);
    joinerKeys.waitFor(kNever);
    const std::size_t host = start(HostAccount, hostKeys);
    ASSERT_TRUE(waitFor([&] { return !lastLobby(host).empty(); })) << logs();
    const std::string first = lastLobby(host);
    const std::size_t joiner = start(JoinerAccount, joinerKeys);
    if (c.hostLeaves) {
      EXPECT_TRUE(waitFor([&] { return has(joiner, "The network session ends"); })) << logs();
      EXPECT_TRUE(has(joiner, "The network session ends: the host ended it")) << logs();
    } else {
      EXPECT_TRUE(waitFor([&] { return has(host, "The joined player"); })) << logs();
      EXPECT_TRUE(has(host, "The joined player left; the session is advertised again")) << logs();
      // Found again by the next player, and by the one who left: its list
      // shows the new lobby without a Refresh.
      EXPECT_TRUE(waitFor([&] { return lastLobby(host) != first; })) << logs();
      EXPECT_TRUE(waitFor([&] { return count(joiner, kSessionInList) >= 2; })) << logs();
    }
    for (pid_t& pid : pids)
      kill(pid);
    runs.clear();
    pids.clear();
  }
}

// However a player quits, the other machine hears at once that it left, not
// by its time-out: here the joiner's window is closed (by its button, or by
// the desktop's Alt+F4) while both play the first level.
TEST_F(OnlineMenusProgram, AJoinerWhoseWindowIsClosedIsHeardLeaving) {
  MenuKeyScript hostKeys = hostScript(false);
  hostKeys.waitFor(kNever);
  MenuKeyScript joinerKeys = listJoinerScript();
  joinerKeys.waitFor(kFirstLevel).waitFor("player spawned buggy").closeWindow();
  const std::size_t host = start(HostAccount, hostKeys);
  ASSERT_TRUE(waitFor([&] { return !lastLobby(host).empty(); })) << logs();
  const std::size_t joiner = start(JoinerAccount, joinerKeys);
  EXPECT_TRUE(waitFor([&] { return has(host, "The network session ends"); })) << logs();
  EXPECT_TRUE(has(host, "The network session ends: the other player left the session")) << logs();
  // The joiner's game ends as every game does, its leave after its last frame.
  EXPECT_TRUE(waitFor([&] { return ProgramRun::ended(pids[joiner]); })) << logs();
  const std::string joinerLog = runs[joiner]->log();
  EXPECT_NE(joinerLog.find("closeP2PSession", joinerLog.find("Frame loop ended")), std::string::npos)
      << logs();
}

} // namespace

namespace {

// How long a friend waits to get into a host's session while strangers try
// to get in all along (Crowd), printed for a few crowds: the figures of the
// host's rules, not a pass or fail. The friend follows an invitation on the
// command line, and tries again (a new game) each time a try fails; it is
// timed from its first try's start, for at most kGiveUpSeconds.
struct Crowding {
  int strangers;
  Crowd::AfterAnswer after;
};

class OnlineLobbyWaitProgram : public OnlineMenusProgram, public ::testing::WithParamInterface<Crowding> {
protected:
  static constexpr double kGiveUpSeconds = 300.0;
};

TEST_P(OnlineLobbyWaitProgram, AFriendWaitsWhileStrangersTry) {
  const Crowding crowding = GetParam();
  StrangerAccounts strangers(hub.str(), 10, crowding.strangers);
  MenuKeyScript hostKeys = hostScript(false, false);
  hostKeys.waitFor(kNever);
  const std::size_t host = start(HostAccount, hostKeys);
  ASSERT_TRUE(
      waitFor([&] { return !lastLobby(host).empty() && strangers.allOnline(); }, [&] { strangers.poll(); }))
      << logs();
  const std::string lobby = lastLobby(host);
  Crowd crowd(strangers, CSteamID(std::stoull(lobby)), CSteamID::Individual(HostAccount), crowding.after);
  auto tryAll = [&] { crowd.step(); };
  ASSERT_TRUE(waitFor([&] { return crowd.oneFollowedItsAnswer(); }, tryAll)) << logs();

  const auto started = std::chrono::steady_clock::now();
  auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  int tries = 1;
  std::size_t attempt = start(JoinerAccount, invitedJoinerScript(), {"+connect_lobby", lobby});
  double waited = -1.0;
  waitFor(
      [&] {
        if (has(attempt, kJoined)) {
          waited = seconds();
          return true;
        }
        if (seconds() > kGiveUpSeconds)
          return true;
        if (has(attempt, "could not be joined") || has(attempt, "The network session ends") ||
            ProgramRun::ended(pids[attempt])) {
          kill(pids[attempt]);
          attempt = start(JoinerAccount, invitedJoinerScript(), {"+connect_lobby", lobby});
          ++tries;
        }
        return false;
      },
      tryAll);
  const char* sends = crowding.after == Crowd::AfterAnswer::PlainDatagram       ? ", each sending a datagram"
                      : crowding.after == Crowd::AfterAnswer::ConnectionAttempt ? ", each trying to connect"
                                                                                : "";
  if (waited >= 0.0)
    std::printf("%d stranger(s)%s after its answer: the friend joined after %.1f s, at try %d\n",
                crowding.strangers, sends, waited, tries);
  else
    std::printf("%d stranger(s)%s after its answer: the friend was kept out for %.0f s, %d tries\n",
                crowding.strangers, sends, kGiveUpSeconds, tries);
  std::printf("  strangers answered meanwhile: %d\n", crowd.answered());
}

INSTANTIATE_TEST_SUITE_P(Crowds, OnlineLobbyWaitProgram,
                         ::testing::Values(Crowding{1, Crowd::AfterAnswer::Nothing},
                                           Crowding{3, Crowd::AfterAnswer::Nothing},
                                           Crowding{50, Crowd::AfterAnswer::Nothing},
                                           Crowding{15, Crowd::AfterAnswer::PlainDatagram},
                                           Crowding{50, Crowd::AfterAnswer::ConnectionAttempt}));

} // namespace
