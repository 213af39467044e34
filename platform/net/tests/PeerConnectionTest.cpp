#include "TestPeer.h"

#include "net/SocketLayer.h"
#include "net/WireFormat.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <enet/enet.h>
#include <netinet/in.h>
#include <atomic>
#include <string>
#include <thread>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace nettest;

// A UDP port on loopback that nobody listens on (bound, then closed).
unsigned short deadPort() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t size = sizeof(a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  ::close(fd);
  return ntohs(a.sin_port);
}

struct ConnectionCase {
  std::string name;
  unsigned short acceptorIncoming = 8;
  const char* acceptorPassword = nullptr;
  const char* connectorPassword = nullptr;
  bool acceptorListens = true;
  // After both sides saw the connection (only for cases that connect).
  std::function<void(TestPeer& connector, TestPeer& acceptor)> then;
  unsigned char connectorGets;
  unsigned char acceptorGets; // 0: nothing
};

std::vector<ConnectionCase> connectionCases() {
  return {
      {"accepted", 8, nullptr, nullptr, true, nullptr, ID_CONNECTION_REQUEST_ACCEPTED,
       ID_NEW_INCOMING_CONNECTION},
      {"incoming limit reached", 0, nullptr, nullptr, true, nullptr, ID_NO_FREE_INCOMING_CONNECTIONS, 0},
      {"wrong password", 8, "secret", "guess", true, nullptr, ID_INVALID_PASSWORD, 0},
      {"missing password", 8, "secret", nullptr, true, nullptr, ID_INVALID_PASSWORD, 0},
      {"right password", 8, "secret", "secret", true, nullptr, ID_CONNECTION_REQUEST_ACCEPTED,
       ID_NEW_INCOMING_CONNECTION},
      {"nobody there", 8, nullptr, nullptr, false, nullptr, ID_CONNECTION_ATTEMPT_FAILED, 0},
      {"graceful close by the connector", 8, nullptr, nullptr, true,
       [](TestPeer& connector, TestPeer& acceptor) {
         connector->CloseConnection(acceptor->GetMyGUID(), true);
       },
       ID_CONNECTION_REQUEST_ACCEPTED, ID_DISCONNECTION_NOTIFICATION},
      {"close without notification", 8, nullptr, nullptr, true,
       [](TestPeer& connector, TestPeer& acceptor) {
         connector->CloseConnection(acceptor->GetMyGUID(), false);
       },
       ID_CONNECTION_REQUEST_ACCEPTED, ID_CONNECTION_LOST},
      {"connector shuts down", 8, nullptr, nullptr, true,
       [](TestPeer& connector, TestPeer&) { connector->Shutdown(1000); }, ID_CONNECTION_REQUEST_ACCEPTED,
       ID_DISCONNECTION_NOTIFICATION},
  };
}

TEST(PeerConnection, CasesOnLoopback) {
  for (const ConnectionCase& c : connectionCases()) {
    SCOPED_TRACE(c.name);
    PeerOptions acceptorOptions;
    acceptorOptions.maxIncoming = c.acceptorIncoming;
    acceptorOptions.timeout = 600;
    TestPeer acceptor(acceptorOptions);
    TestPeer connector(withTimeout(600));
    if (c.acceptorPassword != nullptr) {
      acceptor->SetIncomingPassword(c.acceptorPassword, static_cast<int>(std::strlen(c.acceptorPassword)));
    }
    const unsigned short port = c.acceptorListens ? acceptor.port() : deadPort();
    const int passwordLength = c.connectorPassword ? static_cast<int>(std::strlen(c.connectorPassword)) : 0;
    ASSERT_EQ(connector->Connect("127.0.0.1", port, c.connectorPassword, passwordLength, nullptr, 0, 3, 100),
              CONNECTION_ATTEMPT_STARTED);
    ASSERT_TRUE(waitUntil([&] { return connector.got(c.connectorGets); }, {&connector, &acceptor}));
    const Received result = *connector.first(c.connectorGets);
    EXPECT_EQ(result.data.size(), 1u);
    EXPECT_EQ(result.address.GetPort(), port);
    if (c.connectorGets != ID_CONNECTION_ATTEMPT_FAILED) {
      EXPECT_EQ(result.guid, acceptor->GetMyGUID()); // refusals name the refusing peer too
    }
    if (c.connectorGets == ID_CONNECTION_REQUEST_ACCEPTED) {
      ASSERT_TRUE(
          waitUntil([&] { return acceptor.got(ID_NEW_INCOMING_CONNECTION); }, {&connector, &acceptor}));
      const Received incoming = *acceptor.first(ID_NEW_INCOMING_CONNECTION);
      EXPECT_EQ(incoming.guid, connector->GetMyGUID());
      EXPECT_EQ(incoming.address, connector.address());
      if (c.then) {
        c.then(connector, acceptor);
      }
    }
    if (c.acceptorGets != 0 && c.acceptorGets != ID_NEW_INCOMING_CONNECTION) {
      ASSERT_TRUE(waitUntil([&] { return acceptor.got(c.acceptorGets); }, {&connector, &acceptor}));
      EXPECT_EQ(acceptor.first(c.acceptorGets)->guid, connector->GetMyGUID());
      EXPECT_TRUE(waitUntil([&] { return acceptor->NumberOfConnections() == 0; }, {&acceptor}));
    }
    if (c.acceptorGets == 0 && c.acceptorListens) {
      // Refused: the acceptor's caller never hears of the attempt.
      EXPECT_FALSE(acceptor.got(ID_NEW_INCOMING_CONNECTION));
      EXPECT_EQ(acceptor->NumberOfConnections(), 0);
    }
    // The closing side itself is not told.
    EXPECT_FALSE(connector.got(ID_DISCONNECTION_NOTIFICATION));
    EXPECT_FALSE(connector.got(ID_CONNECTION_LOST));
  }
}

TEST(PeerConnection, SecondConnectWhileTryingOrConnectedIsRefusedAtOnce) {
  TestPeer acceptor;
  TestPeer connector;
  ASSERT_EQ(connector->Connect("127.0.0.1", acceptor.port(), nullptr, 0), CONNECTION_ATTEMPT_STARTED);
  EXPECT_EQ(connector->Connect("127.0.0.1", acceptor.port(), nullptr, 0),
            CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS);
  ASSERT_TRUE(
      waitUntil([&] { return connector.got(ID_CONNECTION_REQUEST_ACCEPTED); }, {&connector, &acceptor}));
  EXPECT_EQ(connector->Connect("localhost", acceptor.port(), nullptr, 0), ALREADY_CONNECTED_TO_ENDPOINT);
  EXPECT_EQ(connector.count(ID_CONNECTION_REQUEST_ACCEPTED), 1u);
}

TEST(PeerConnection, ConnectRejectsBadArgumentsSynchronously) {
  TestPeer peer;
  EXPECT_EQ(peer->Connect(nullptr, 1000, nullptr, 0), INVALID_PARAMETER);
  EXPECT_EQ(peer->Connect("127.0.0.1", 0, nullptr, 0), INVALID_PARAMETER);
  EXPECT_EQ(peer->Connect("127.0.0.1", 1000, nullptr, 5), INVALID_PARAMETER);
  EXPECT_EQ(peer->Connect("127.0.0.1", 1000, nullptr, 0, nullptr, 1), INVALID_PARAMETER);
  EXPECT_EQ(peer->Connect("no-such-host.invalid", 1000, nullptr, 0), CANNOT_RESOLVE_DOMAIN_NAME);
  TestPeer stopped(notStarted());
  EXPECT_EQ(stopped->Connect("127.0.0.1", 1000, nullptr, 0), INVALID_PARAMETER);
}

TEST(PeerConnection, StartupResults) {
  TestPeer first;
  EXPECT_EQ(first.startResult, RAKNET_STARTED);
  SocketDescriptor again(0, "127.0.0.1");
  EXPECT_EQ(first->Startup(4, &again, 1), RAKNET_ALREADY_STARTED);

  RakPeerInterface* second = RakPeerInterface::GetInstance();
  SocketDescriptor taken(first.port(), "127.0.0.1");
  EXPECT_EQ(second->Startup(4, &taken, 1), SOCKET_PORT_ALREADY_IN_USE);
  EXPECT_EQ(second->Startup(0, &taken, 1), INVALID_MAX_CONNECTIONS);
  EXPECT_EQ(second->Startup(4, nullptr, 0), INVALID_SOCKET_DESCRIPTORS);
  EXPECT_FALSE(second->IsActive());
  RakPeerInterface::DestroyInstance(second);

  // A peer shut down starts again and connects as before.
  const RakNetGUID guid = first->GetMyGUID();
  first->Shutdown(0);
  EXPECT_FALSE(first->IsActive());
  EXPECT_EQ(first->Receive(), nullptr);
  SocketDescriptor restart(0, "127.0.0.1");
  ASSERT_EQ(first->Startup(4, &restart, 1), RAKNET_STARTED);
  EXPECT_EQ(first->GetMyGUID(), guid);
  TestPeer other;
  EXPECT_TRUE(connectPeers(first, other));
}

TEST(PeerConnection, PortProbeSeesABoundPort) {
  TestPeer peer;
  EXPECT_TRUE(SocketLayer::IsPortInUse(peer.port()));
  EXPECT_TRUE(SocketLayer::IsPortInUse(peer.port(), "127.0.0.1"));
  // A port just let go of is free, but another process may take it at any
  // moment: the probe must call one of a few such ports free (a probe that
  // calls every port busy still fails).
  bool sawAFreePort = false;
  for (int attempt = 0; attempt < 20 && !sawAFreePort; ++attempt)
    sawAFreePort = !SocketLayer::IsPortInUse(deadPort());
  EXPECT_TRUE(sawAFreePort);
}

TEST(PeerConnection, GuidIsValidBeforeStartupAndDiffersBetweenPeers) {
  TestPeer a(notStarted());
  TestPeer b(notStarted());
  for (TestPeer* p : {&a, &b}) {
    EXPECT_NE(RakNetGUID::ToUint64((*p)->GetMyGUID()), 0u);
    EXPECT_NE((*p)->GetMyGUID(), UNASSIGNED_RAKNET_GUID);
  }
  EXPECT_NE(a->GetMyGUID(), b->GetMyGUID());
}

TEST(PeerConnection, QueriesFollowTheConnection) {
  TestPeer acceptor;
  TestPeer connector;
  EXPECT_EQ(connector->GetAveragePing(acceptor->GetMyGUID()), -1);
  EXPECT_EQ(connector->GetStatistics(acceptor.address()), nullptr);
  ASSERT_TRUE(connectPeers(connector, acceptor));

  EXPECT_EQ(connector->GetSystemAddressFromIndex(0), acceptor.address());
  EXPECT_EQ(connector->GetSystemAddressFromIndex(1), UNASSIGNED_SYSTEM_ADDRESS);
  std::vector<SystemAddress> addresses;
  std::vector<RakNetGUID> guids;
  acceptor->GetSystemList(addresses, guids);
  ASSERT_EQ(guids.size(), 1u);
  EXPECT_EQ(guids[0], connector->GetMyGUID());
  EXPECT_EQ(addresses[0], connector.address());
  // The handshake measured a round trip; ENet's 500 ms starting guess never shows.
  const int ping = connector->GetAveragePing(acceptor->GetMyGUID());
  EXPECT_GE(ping, 0);
  EXPECT_LT(ping, 500);
  EXPECT_GE(acceptor->GetAveragePing(connector.address()), 0);
  RakNetStatistics own;
  EXPECT_EQ(connector->GetStatistics(acceptor.address(), &own), &own);
  EXPECT_NE(connector->GetStatistics(acceptor.address()), nullptr);
}

TEST(PeerConnection, UnacknowledgedReliableMessagesWaitInTheResendBuffer) {
  TestPeer acceptor;
  TestPeer connector;
  ASSERT_TRUE(connectPeers(connector, acceptor));
  acceptor->CloseConnection(connector->GetMyGUID(), false); // silently gone
  const char message[] = {static_cast<char>(ID_USER_PACKET_ENUM), 1, 2, 3};
  for (int i = 0; i < 10; ++i) {
    ASSERT_NE(connector->Send(message, sizeof(message), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                              acceptor->GetMyGUID(), false),
              0u);
  }
  EXPECT_TRUE(waitUntil(
      [&] {
        const RakNetStatistics* s = connector->GetStatistics(acceptor.address());
        return s != nullptr && s->messageInResendBuffer >= 10;
      },
      {&connector}));
}

TEST(PeerConnection, NetworkThreadKeepsConnectionsAliveWhileTheCallerIsBlocked) {
  // A time-out long enough that only a network thread stopped by the caller,
  // not one slowed by a loaded machine, would let it pass.
  TestPeer acceptor(withTimeout(1000));
  TestPeer connector(withTimeout(1000));
  ASSERT_TRUE(connectPeers(connector, acceptor));
  std::this_thread::sleep_for(std::chrono::milliseconds(2500)); // a level load: nobody calls Receive
  connector.pump();
  acceptor.pump();
  EXPECT_FALSE(connector.got(ID_CONNECTION_LOST));
  EXPECT_FALSE(acceptor.got(ID_CONNECTION_LOST));
  EXPECT_EQ(connector->NumberOfConnections(), 1);
}

TEST(PeerConnection, KilledPeerIsLostAfterTheTimeout) {
  // The connecting side runs in a child process that dies without a word. It
  // is forked before any network thread exists and learns the port by pipe.
  int portPipe[2];
  ASSERT_EQ(::pipe(portPipe), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(portPipe[1]);
    unsigned short port = 0;
    if (::read(portPipe[0], &port, sizeof(port)) != sizeof(port)) {
      ::_exit(2);
    }
    RakPeerInterface* peer = RakPeerInterface::GetInstance();
    SocketDescriptor socket(0, "127.0.0.1");
    peer->Startup(2, &socket, 1);
    peer->Connect("127.0.0.1", port, nullptr, 0, nullptr, 0, 20, 100);
    for (int i = 0; i < 5000; ++i) {
      if (Packet* p = peer->Receive()) {
        if (p->data[0] == ID_CONNECTION_REQUEST_ACCEPTED) {
          ::raise(SIGKILL);
        }
        peer->DeallocatePacket(p);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::_exit(1);
  }
  ::close(portPipe[0]);
  TestPeer acceptor(withTimeout(400));
  const unsigned short port = acceptor.port();
  ASSERT_EQ(::write(portPipe[1], &port, sizeof(port)), static_cast<ssize_t>(sizeof(port)));
  ::close(portPipe[1]);
  ASSERT_TRUE(waitUntil([&] { return acceptor.got(ID_NEW_INCOMING_CONNECTION); }, {&acceptor}));
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(waitUntil([&] { return acceptor.got(ID_CONNECTION_LOST); }, {&acceptor}));
  EXPECT_EQ(acceptor.first(ID_CONNECTION_LOST)->guid, acceptor.first(ID_NEW_INCOMING_CONNECTION)->guid);
  EXPECT_EQ(acceptor->NumberOfConnections(), 0);
}

} // namespace

namespace {

// Remotes that start ENet connections to a peer and never finish them: each
// from a port of its own, sending the connect packet (and, when asked, the
// confirmation of ENet's handshake) but never the hello.
class HalfOpenFlood {
public:
  HalfOpenFlood(const char* from, unsigned short port, int count, bool finishEnetHandshake) {
    enet_initialize();
    ENetAddress local;
    enet_address_set_host(&local, from);
    local.port = 0;
    ENetAddress target;
    enet_address_set_host(&target, "127.0.0.1");
    target.port = port;
    for (int i = 0; i < count; ++i) {
      ENetHost* host = enet_host_create(&local, 1, 68, 0, 0);
      if (host == nullptr) {
        continue;
      }
      host->checksum = enet_crc32;
      hosts_.push_back(host);
      enet_host_connect(host, &target, 68, wire::kProtocolMagic);
      enet_host_flush(host);
    }
    if (finishEnetHandshake) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (std::chrono::steady_clock::now() < end) {
        for (ENetHost* host : hosts_) {
          ENetEvent event;
          enet_host_service(host, &event, 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  }
  ~HalfOpenFlood() {
    for (ENetHost* host : hosts_) {
      enet_host_destroy(host);
    }
  }
  std::size_t size() const { return hosts_.size(); }

private:
  std::vector<ENetHost*> hosts_;
};

// A client that retries as a player would, until it is in, or until both
// `limit` has passed and it has made as many attempts as fit in `limit` on an
// idle machine (a loaded machine gets as many attempts as an idle one).
bool connectsWithin(TestPeer& client, TestPeer& server, std::chrono::seconds limit) {
  constexpr auto kAttemptTime = std::chrono::milliseconds(10 * 100); // attempts x interval below
  const auto end = std::chrono::steady_clock::now() + limit;
  for (auto tried = std::chrono::milliseconds(0); tried < limit || std::chrono::steady_clock::now() < end;
       tried += kAttemptTime) {
    client.log.clear();
    if (client->Connect("127.0.0.1", server.port(), nullptr, 0, nullptr, 0, 10, 100) !=
        CONNECTION_ATTEMPT_STARTED) {
      return false;
    }
    const bool settled = waitUntil(
        [&] {
          return client.got(ID_CONNECTION_REQUEST_ACCEPTED) || client.got(ID_CONNECTION_ATTEMPT_FAILED);
        },
        {&client, &server}, std::chrono::seconds(5));
    if (settled && client.got(ID_CONNECTION_REQUEST_ACCEPTED)) {
      return true;
    }
  }
  return false;
}

struct FloodCase {
  const char* name;
  const char* from;         // where the unfinished connections come from
  bool finishEnetHandshake; // ENet's handshake done, ours never started
  std::chrono::seconds limit;
};

void PrintTo(const FloodCase& c, std::ostream* os) {
  *os << c.name;
}

class HalfOpenConnections : public ::testing::TestWithParam<FloodCase> {};

// Dozens of connect packets that never become connections do not lock a real
// client out for the length of the connection time-out: they expire after a
// short handshake time, and one address can hold only a few of them.
TEST_P(HalfOpenConnections, DoNotStarveRealClients) {
  PeerOptions options;
  options.maxConnections = 4;
  options.maxIncoming = 4;
  options.timeout = 30000;
  TestPeer server(options);
  ASSERT_EQ(server.startResult, RAKNET_STARTED);
  HalfOpenFlood flood(GetParam().from, server.port(), 40, GetParam().finishEnetHandshake);
  ASSERT_EQ(flood.size(), 40u);
  TestPeer client;
  EXPECT_TRUE(connectsWithin(client, server, GetParam().limit));
}

// A flood that goes on: connect packets from many addresses, each address
// starting new connections all the time and finishing none.
class ConnectFlood {
public:
  ConnectFlood(unsigned short port, int addresses, int perSecond) {
    enet_initialize();
    ENetAddress target;
    enet_address_set_host(&target, "127.0.0.1");
    target.port = port;
    for (int i = 0; i < addresses; ++i) {
      ENetAddress local;
      enet_address_set_host(&local, ("127.0.0." + std::to_string(2 + i)).c_str());
      local.port = 0;
      if (ENetHost* host = enet_host_create(&local, 8, 68, 0, 0)) {
        host->checksum = enet_crc32;
        hosts_.push_back(host);
      }
    }
    thread_ = std::thread([this, target, perSecond] {
      const auto step = std::chrono::microseconds(1000000 / perSecond);
      auto next = std::chrono::steady_clock::now();
      for (std::size_t n = 0; !stop_; ++n) {
        ENetHost* host = hosts_[n % hosts_.size()];
        // A new connection each time; the oldest of the host's gives way.
        ENetPeer* oldest = &host->peers[(n / hosts_.size()) % host->peerCount];
        enet_peer_reset(oldest);
        enet_host_connect(host, &target, 68, wire::kProtocolMagic);
        enet_host_flush(host);
        ++sent;
        next += step;
        std::this_thread::sleep_until(next);
      }
    });
  }
  ~ConnectFlood() {
    stop_ = true;
    thread_.join();
    for (ENetHost* host : hosts_) {
      enet_host_destroy(host);
    }
  }
  std::size_t size() const { return hosts_.size(); }
  std::atomic<int> sent{0};

private:
  std::vector<ENetHost*> hosts_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A host with the game's settings (32 connections, one incoming) under a
// flood of about 160 connect packets a second from 40 addresses: a joiner
// that asks once, as the game does, gets in within its connect time. The
// flood only ever takes the places of its own unfinished connections.
TEST(ConnectFlood, AJoinerGetsInDuringASustainedFlood) {
  PeerOptions options;
  options.maxConnections = 32;
  options.maxIncoming = 1;
  options.timeout = 10000;
  TestPeer host(options);
  ASSERT_EQ(host.startResult, RAKNET_STARTED);
  ConnectFlood flood(host.port(), 40, 160);
  ASSERT_EQ(flood.size(), 40u);
  // The flood fills every place first.
  while (flood.sent < 200)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  TestPeer joiner;
  ASSERT_EQ(joiner->Connect("127.0.0.1", host.port(), nullptr, 0, nullptr, 0, 12, 500), CONNECTION_ATTEMPT_STARTED);
  // The attempt settles by itself: accepted, or failed when its time is up.
  ASSERT_TRUE(waitUntil(
      [&] { return joiner.got(ID_CONNECTION_REQUEST_ACCEPTED) || joiner.got(ID_CONNECTION_ATTEMPT_FAILED); },
      {&joiner, &host}, std::chrono::seconds(120)));
  EXPECT_TRUE(joiner.got(ID_CONNECTION_REQUEST_ACCEPTED));
  EXPECT_TRUE(waitUntil([&] { return host.got(ID_NEW_INCOMING_CONNECTION); }, {&joiner, &host}));
}

INSTANTIATE_TEST_SUITE_P(
    Loopback, HalfOpenConnections,
    ::testing::Values(FloodCase{"other_address", "127.0.0.2", false, std::chrono::seconds(12)},
                      FloodCase{"same_address", "127.0.0.1", false, std::chrono::seconds(12)},
                      FloodCase{"enet_handshake_done", "127.0.0.2", true, std::chrono::seconds(12)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// A joiner refused for its password tries again at once, as a player who
// mistyped it does, with the game's settings (32 connections, one
// incoming): every try ends with an answer (refused again or accepted),
// never without one, whatever the refused connection is still doing on
// either side.
TEST(PeerConnection, ARefusedJoinerThatTriesAgainAtOnceGetsAnAnswer) {
  struct Case {
    const char* name;
    std::vector<const char*> tries; // the last one is right
  };
  for (const Case& c : {Case{"right after one wrong", {"lion", "TIGER"}},
                        Case{"right after three wrong", {"lion", "puma", "lynx", "TIGER"}}}) {
    SCOPED_TRACE(c.name);
    PeerOptions options;
    options.maxConnections = 32;
    options.maxIncoming = 1;
    options.timeout = 10000;
    TestPeer host(options);
    host->SetIncomingPassword("TIGER", 5);
    PeerOptions joinerOptions;
    joinerOptions.maxConnections = 32;
    joinerOptions.maxIncoming = 1;
    joinerOptions.timeout = 10000;
    TestPeer joiner(joinerOptions);
    for (std::size_t i = 0; i < c.tries.size(); ++i) {
      const bool last = i + 1 == c.tries.size();
      const unsigned char expected = last ? ID_CONNECTION_REQUEST_ACCEPTED : ID_INVALID_PASSWORD;
      const std::size_t before = joiner.count(expected);
      ASSERT_EQ(joiner->Connect("127.0.0.1", host.port(), c.tries[i], static_cast<int>(std::strlen(c.tries[i])),
                                nullptr, 0, 12, 500),
                CONNECTION_ATTEMPT_STARTED)
          << "try " << i;
      ASSERT_TRUE(waitUntil(
          [&] { return joiner.count(expected) > before || joiner.got(ID_CONNECTION_ATTEMPT_FAILED); },
          {&joiner, &host}, std::chrono::seconds(60)))
          << "try " << i;
      ASSERT_FALSE(joiner.got(ID_CONNECTION_ATTEMPT_FAILED)) << "try " << i;
    }
    EXPECT_TRUE(waitUntil([&] { return host.got(ID_NEW_INCOMING_CONNECTION); }, {&joiner, &host}));
  }
}
