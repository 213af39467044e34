#pragma once
// Stranger accounts of an online hub, each online in a process of its own
// (the online services take one user per process), that the test drives
// through the services' own calls, as any program on the machine can: enter
// and leave a lobby, send a host the join request, a plain datagram or the
// transport's connection attempt, and read the host's answers.
//
// The processes are forked from the test's before it starts the online
// services itself (a test that forks these must not run them in its own
// process). Commands go down a pipe and take effect in the account's next
// round; what they lead to comes back up another, read by poll().
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/RakPeerInterface.h"
#include "net/SocketLayer.h"
#include "online/SteamApi.h"

namespace stranger_accounts {

// The bytes a game's transport sends first when it connects to a
// peer-to-peer address: what a host sees of a joiner that tries to connect.
inline std::vector<char> transportConnectionAttempt() {
  struct Capture : RakNet::SocketLayerOverride {
    int SendTo(RakNet::SocketHandle, const char* data, int length, const RakNet::SystemAddress&) override {
      std::lock_guard<std::mutex> lock(mutex);
      if (first.empty() && length > 0)
        first.assign(data, data + length);
      return length;
    }
    int RecvFrom(RakNet::SocketHandle, char*, RakNet::SystemAddress*) override { return 0; }
    std::mutex mutex;
    std::vector<char> first;
  } capture;
  std::vector<char> bytes;
  RakNet::RakPeerInterface* peer = RakNet::RakPeerInterface::GetInstance();
  RakNet::SocketDescriptor socket(0, "127.0.0.1");
  if (peer->Startup(1, &socket, 1) == RakNet::RAKNET_STARTED) {
    RakNet::SocketLayer::SetSocketLayerOverride(&capture);
    peer->Connect("2.0.0.0", 256, nullptr, 0, nullptr, 0, 12, 500);
    // Rounds of a millisecond or more, only a guard: the peer's network
    // thread sends it within its first few steps.
    for (int round = 0; round < 20000 && bytes.empty(); ++round) {
      {
        std::lock_guard<std::mutex> lock(capture.mutex);
        bytes = capture.first;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    RakNet::SocketLayer::SetSocketLayerOverride(nullptr);
  }
  RakNet::RakPeerInterface::DestroyInstance(peer);
  return bytes;
}

// One account's process: commands in, reports out, one line each.
class AccountProcess {
public:
  AccountProcess(int commands, int reports) : m_commands(commands), m_reports(reports) {}

  void run() {
    report(std::string("online ") + (SteamAPI_Init() ? "1" : "0"));
    std::string pending;
    for (;;) {
      pollfd p{m_commands, POLLIN, 0};
      ::poll(&p, 1, 5);
      if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        char buffer[4096];
        const ssize_t got = ::read(m_commands, buffer, sizeof buffer);
        if (got <= 0)
          break; // the test is done with it
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
          execute(pending.substr(0, end));
          pending.erase(0, end + 1);
        }
      }
      SteamAPI_RunCallbacks();
      takeAnswers();
    }
    SteamAPI_Shutdown();
  }

private:
  void report(const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(m_reports, text.data(), text.size());
  }
  void execute(const std::string& line) {
    const std::size_t space = line.find(' ');
    const std::string command = line.substr(0, space);
    const CSteamID target(space == std::string::npos ? 0 : std::stoull(line.substr(space + 1)));
    if (command == "enter") {
      m_entering.set(SteamMatchmaking()->JoinLobby(target), this, &AccountProcess::onEntered);
    } else if (command == "leave") {
      SteamMatchmaking()->LeaveLobby(target);
      report("left");
    } else if (command == "ask") {
      const std::int32_t request = 1;
      report(std::string("asked ") +
             (SteamNetworking()->SendP2PPacket(target, &request, sizeof request, k_EP2PSendReliable, 0)
                  ? "1"
                  : "0"));
    } else if (command == "plain" || command == "attempt") {
      // A datagram of the transport's size that opens nothing, or the
      // transport's own connection attempt.
      std::vector<char> bytes(96, 0x55);
      if (command == "attempt") {
        if (m_attempt.empty())
          m_attempt = transportConnectionAttempt();
        bytes = m_attempt;
      }
      const bool sent = !bytes.empty() && SteamNetworking()->SendP2PPacket(
                                              target, bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                              k_EP2PSendReliable, 0);
      report(std::string("sent ") + (sent ? "1" : "0"));
    }
  }
  void onEntered(LobbyEnter_t* event, bool failed) {
    report("entered " +
           std::to_string(failed || !event ? int(k_EChatRoomEnterResponseError) : int(event->response)));
  }
  // Every packet that came in; a 4-byte join answer is reported.
  void takeAnswers() {
    std::uint32_t size = 0;
    while (SteamNetworking()->IsP2PPacketAvailable(&size, 0)) {
      unsigned char packet[1200];
      CSteamID from;
      if (!SteamNetworking()->ReadP2PPacket(packet, sizeof packet, &size, &from, 0))
        break;
      std::int32_t value = 0;
      if (size == sizeof value) {
        std::memcpy(&value, packet, sizeof value);
        if (value == 2)
          report("answer " + std::to_string(from.ConvertToUint64()));
      }
    }
  }

  int m_commands;
  int m_reports;
  std::vector<char> m_attempt;
  SteamCallResult<AccountProcess, LobbyEnter_t> m_entering;
};

class StrangerAccounts {
public:
  struct State {
    bool reported = false; // its process said whether it is online
    bool online = false;
    bool entering = false;
    EChatRoomEnterResponse entered = k_EChatRoomEnterResponseError; // the last entry's outcome
    int answers = 0;
    int requests = 0; // join requests sent
    int sent = 0;     // datagrams sent
    int left = 0;     // lobbies left
  };

  // `count` accounts from `firstAccount` on, online on the hub.
  StrangerAccounts(const std::string& hub, std::uint64_t firstAccount, int count) : m_first(firstAccount) {
    std::fflush(nullptr);
    for (int i = 0; i < count; ++i) {
      int down[2], up[2];
      if (::pipe2(down, O_CLOEXEC) != 0 || ::pipe2(up, O_CLOEXEC) != 0)
        break;
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (const Account& other : m_accounts) {
          ::close(other.commands);
          ::close(other.reports);
        }
        ::close(down[1]);
        ::close(up[0]);
        OnlineSettings::reset();
        OnlineSettings::setEnabled(true);
        OnlineSettings::setHubFolder(hub);
        OnlineSettings::setUser(firstAccount + static_cast<std::uint64_t>(i),
                                "Stranger " + std::to_string(firstAccount + static_cast<std::uint64_t>(i)));
        AccountProcess(down[0], up[1]).run();
        ::_exit(0);
      }
      ::close(down[0]);
      ::close(up[1]);
      ::fcntl(up[0], F_SETFL, O_NONBLOCK);
      m_accounts.push_back(Account{pid, down[1], up[0], {}, {}});
    }
  }
  ~StrangerAccounts() {
    // Each leaves what it entered as it ends.
    for (Account& a : m_accounts) {
      ::close(a.commands);
      ::close(a.reports);
    }
    for (Account& a : m_accounts)
      ::waitpid(a.pid, nullptr, 0);
  }
  StrangerAccounts(const StrangerAccounts&) = delete;
  StrangerAccounts& operator=(const StrangerAccounts&) = delete;

  int size() const { return static_cast<int>(m_accounts.size()); }
  CSteamID id(int i) const { return CSteamID::Individual(m_first + static_cast<std::uint64_t>(i)); }
  std::string idText(int i) const { return std::to_string(id(i).ConvertToUint64()); }
  const State& operator[](int i) const { return m_accounts[static_cast<std::size_t>(i)].state; }

  void enter(int i, CSteamID lobby) {
    m_accounts[static_cast<std::size_t>(i)].state.entering = true;
    command(i, "enter", lobby);
  }
  void leave(int i, CSteamID lobby) { command(i, "leave", lobby); }
  void ask(int i, CSteamID host) { command(i, "ask", host); }
  void sendPlainDatagram(int i, CSteamID host) { command(i, "plain", host); }
  void sendConnectionAttempt(int i, CSteamID host) { command(i, "attempt", host); }

  // Takes in what the accounts reported since the last call.
  void poll() {
    for (Account& a : m_accounts) {
      char buffer[4096];
      for (ssize_t got; (got = ::read(a.reports, buffer, sizeof buffer)) > 0;)
        a.pending.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end = a.pending.find('\n'); end != std::string::npos; end = a.pending.find('\n')) {
        take(a.state, a.pending.substr(0, end));
        a.pending.erase(0, end + 1);
      }
    }
  }
  // Whether every account has said that it is online.
  bool allOnline() const {
    for (const Account& a : m_accounts)
      if (!a.state.online)
        return false;
    return !m_accounts.empty();
  }

private:
  struct Account {
    pid_t pid;
    int commands;
    int reports;
    std::string pending;
    State state;
  };
  void command(int i, const char* what, CSteamID target) {
    const std::string line = std::string(what) + " " + std::to_string(target.ConvertToUint64()) + "\n";
    (void)!::write(m_accounts[static_cast<std::size_t>(i)].commands, line.data(), line.size());
  }
  static void take(State& s, const std::string& line) {
    const std::size_t space = line.find(' ');
    const std::string what = line.substr(0, space),
                      value = space == std::string::npos ? "" : line.substr(space + 1);
    if (what == "online") {
      s.reported = true;
      s.online = value == "1";
    } else if (what == "entered") {
      s.entering = false;
      s.entered = static_cast<EChatRoomEnterResponse>(std::stoi(value));
    } else if (what == "answer") {
      ++s.answers;
    } else if (what == "asked") {
      s.requests += value == "1";
    } else if (what == "sent") {
      s.sent += value == "1";
    } else if (what == "left") {
      ++s.left;
    }
  }

  std::uint64_t m_first;
  std::vector<Account> m_accounts;
};

} // namespace stranger_accounts
