#include "OnlineTestSupport.h"
#include <chrono>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Only a guard against hanging: the exchange itself takes milliseconds. A
// count of rounds of at least a millisecond each, not the wall clock: a
// loaded machine runs fewer of them, in both processes, in the same time.
constexpr long kGiveUpAfterRounds = 30000;

// The host side of the join handshake of an online session: create a lobby
// that names this user, accept the joining user's session, answer its request.
class Host {
public:
  explicit Host(int notifyFd)
      : m_notifyFd(notifyFd), m_created(this, &Host::onCreated), m_request(this, &Host::onSessionRequest) {
    SteamAPI_RegisterCallback(&m_created, LobbyCreated_t::kCallbackId);
    SteamAPI_RegisterCallback(&m_request, P2PSessionRequest_t::kCallbackId);
  }

  // Exit code: 0 when the handshake was answered.
  int run() {
    SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 2);
    for (long round = 0; round < kGiveUpAfterRounds; ++round) {
      SteamAPI_RunCallbacks();
      std::uint32_t size = 0;
      if (SteamNetworking()->IsP2PPacketAvailable(&size, 0)) {
        std::int32_t message = 0;
        CSteamID from;
        if (size != 4 || !SteamNetworking()->ReadP2PPacket(&message, 4, &size, &from, 0) || message != 1)
          return 3;
        if (!m_sessionRequested)
          return 4;
        std::int32_t answer = 2;
        return SteamNetworking()->SendP2PPacket(from, &answer, 4, k_EP2PSendReliable, 0) ? 0 : 5;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 6;
  }

private:
  void onCreated(LobbyCreated_t* event) {
    if (event->result != k_EResultOK)
      return;
    std::string self = std::to_string(SteamUser()->GetSteamID().ConvertToUint64());
    SteamMatchmaking()->SetLobbyData(event->lobby, "serverID", self.c_str());
    SteamMatchmaking()->SetLobbyData(event->lobby, "serverName", SteamFriends()->GetPersonaName());
    char ready = 'R';
    (void)::write(m_notifyFd, &ready, 1);
  }
  void onSessionRequest(P2PSessionRequest_t* event) {
    m_sessionRequested = true;
    SteamNetworking()->AcceptP2PSessionWithUser(event->remote);
  }

  int m_notifyFd;
  bool m_sessionRequested = false;
  SteamCallback<Host, LobbyCreated_t> m_created;
  SteamCallback<Host, P2PSessionRequest_t> m_request;
};

struct ListListener {
  void onList(LobbyMatchList_t* event, bool ioFailure) {
    answered = true;
    count = ioFailure ? 0 : event->lobbiesMatching;
  }
  SteamCallResult<ListListener, LobbyMatchList_t> result;
  bool answered = false;
  std::uint32_t count = 0;
};

void useHub(const std::string& hub, std::uint64_t account, const char* persona) {
  OnlineSettings::reset();
  OnlineSettings::setEnabled(true);
  OnlineSettings::setHubFolder(hub);
  OnlineSettings::setUser(account, persona);
}

TEST(P2PTwoProcesses, AJoiningProcessFindsTheHostsLobbyAndCompletesTheHandshake) {
  TempFolder hub;
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);

  pid_t host = ::fork();
  ASSERT_GE(host, 0);
  if (host == 0) {
    ::close(pipeFds[0]);
    useHub(hub.str(), 2, "Host");
    int code = 10;
    if (SteamAPI_Init()) {
      code = Host(pipeFds[1]).run();
      SteamAPI_Shutdown();
    }
    ::_exit(code);
  }
  ::close(pipeFds[1]);

  // Wait until the host's lobby exists (or the host is gone: its end of the
  // pipe closes).
  pollfd ready{pipeFds[0], POLLIN, 0};
  int polled = 0;
  for (long round = 0; round < kGiveUpAfterRounds && polled == 0; ++round)
    polled = ::poll(&ready, 1, 1);
  ASSERT_EQ(polled, 1);
  char byte = 0;
  ASSERT_EQ(::read(pipeFds[0], &byte, 1), 1);
  ::close(pipeFds[0]);

  useHub(hub.str(), 1, "Joiner");
  ASSERT_TRUE(SteamAPI_Init());

  ListListener list;
  list.result.set(SteamMatchmaking()->RequestLobbyList(), &list, &ListListener::onList);
  SteamAPI_RunCallbacks();
  ASSERT_TRUE(list.answered);
  ASSERT_EQ(list.count, 1u);
  CSteamID lobby = SteamMatchmaking()->GetLobbyByIndex(0);
  EXPECT_STREQ(SteamMatchmaking()->GetLobbyData(lobby, "serverName"), "Host");
  CSteamID hostId(std::stoull(SteamMatchmaking()->GetLobbyData(lobby, "serverID")));
  EXPECT_EQ(hostId, CSteamID::Individual(2));

  std::int32_t request = 1;
  ASSERT_TRUE(SteamNetworking()->SendP2PPacket(hostId, &request, 4, k_EP2PSendReliable, 0));
  std::int32_t answer = 0;
  CSteamID from;
  bool got = false;
  for (long round = 0; !got && round < kGiveUpAfterRounds; ++round) {
    SteamAPI_RunCallbacks();
    std::uint32_t size = 0;
    if (SteamNetworking()->IsP2PPacketAvailable(&size, 0))
      got = SteamNetworking()->ReadP2PPacket(&answer, sizeof answer, &size, &from, 0) && size == 4;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(got);
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(from, hostId);

  int status = 0;
  ASSERT_EQ(::waitpid(host, &status, 0), host);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "3: bad request, 4: no session request, 5: answer not sent, 6: gave up";

  // The host left its lobby when it shut down.
  list.result.set(SteamMatchmaking()->RequestLobbyList(), &list, &ListListener::onList);
  SteamAPI_RunCallbacks();
  EXPECT_EQ(list.count, 0u);
  SteamAPI_Shutdown();
  OnlineSettings::reset();
}

} // namespace
