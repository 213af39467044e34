#include "TestPeer.h"

#include "net/SocketLayer.h"
#include "net/WireFormat.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdint>
#include <deque>
#include <enet/enet.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace nettest;

// An in-process transport standing in for a peer-to-peer service: two fake
// addresses, each belonging to one local peer (known by its socket's port).
// Like the online services' peer-to-peer packets, it refuses a datagram
// longer than kMaxDatagramSize.
class FakeTransport : public SocketLayerOverride {
public:
  void assign(const SystemAddress& fake, unsigned short peerPort) {
    std::lock_guard<std::mutex> lock(mutex_);
    fakeOfPort_[peerPort] = fake;
    portOfFake_[fake] = peerPort;
  }

  int SendTo(SocketHandle socket, const char* data, int length, const SystemAddress& to) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++sends;
    largest = std::max(largest, length);
    if (length > kMaxDatagramSize) {
      ++refused;
      return 0;
    }
    const auto target = portOfFake_.find(to);
    if (target == portOfFake_.end()) {
      ++realSends;
      return SocketLayer::SendTo(socket, data, length, to);
    }
    queues_[target->second].push_back(
        Datagram{fakeOfPort_[portOf(socket)], std::vector<char>(data, data + length)});
    carried.push_back(queues_[target->second].back());
    return length;
  }

  int RecvFrom(SocketHandle socket, char* buffer, SystemAddress* from) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& queue = queues_[portOf(socket)];
    if (queue.empty()) {
      return 0;
    }
    const Datagram d = std::move(queue.front());
    queue.pop_front();
    std::copy(d.bytes.begin(), d.bytes.end(), buffer);
    *from = d.from;
    ++receives;
    return static_cast<int>(d.bytes.size());
  }

  int sends = 0;
  int refused = 0;
  int realSends = 0;
  int receives = 0;
  int largest = 0;
  struct Datagram {
    SystemAddress from;
    std::vector<char> bytes;
  };
  std::vector<Datagram> carried; // every datagram between the fake addresses, in order

  std::mutex& mutex() { return mutex_; }

private:
  static unsigned short portOf(SocketHandle socket) {
    sockaddr_in a{};
    socklen_t size = sizeof(a);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &size);
    return ntohs(a.sin_port);
  }
  std::mutex mutex_;
  std::map<unsigned short, SystemAddress> fakeOfPort_;
  std::map<SystemAddress, unsigned short> portOfFake_;
  std::map<unsigned short, std::deque<Datagram>> queues_;
};

const SystemAddress kHostFake("1.0.0.0", 256);
const SystemAddress kJoinerFake("2.0.0.0", 256);

struct InstalledOverride {
  explicit InstalledOverride(SocketLayerOverride* o) { SocketLayer::SetSocketLayerOverride(o); }
  ~InstalledOverride() { SocketLayer::SetSocketLayerOverride(nullptr); }
};

constexpr unsigned char kMessage = ID_USER_PACKET_ENUM + 4;

TEST(SocketLayerOverride, CarriesConnectionsBetweenFakeAddresses) {
  TestPeer host;
  TestPeer joiner;
  FakeTransport transport;
  transport.assign(kHostFake, host.port());
  transport.assign(kJoinerFake, joiner.port());
  {
    InstalledOverride installed(&transport);
    EXPECT_EQ(SocketLayer::GetSocketLayerOverride(), &transport);
    ASSERT_EQ(
        joiner->Connect(kHostFake.ToString(false), kHostFake.GetPort(), nullptr, 0, nullptr, 0, 12, 100),
        CONNECTION_ATTEMPT_STARTED);
    ASSERT_TRUE(waitUntil(
        [&] { return joiner.got(ID_CONNECTION_REQUEST_ACCEPTED) && host.got(ID_NEW_INCOMING_CONNECTION); },
        {&host, &joiner}));
    EXPECT_EQ(joiner.first(ID_CONNECTION_REQUEST_ACCEPTED)->address, kHostFake);
    EXPECT_EQ(host.first(ID_NEW_INCOMING_CONNECTION)->address, kJoinerFake);
    EXPECT_EQ(host.first(ID_NEW_INCOMING_CONNECTION)->guid, joiner->GetMyGUID());

    std::vector<char> big(5000, 'z');
    big[0] = static_cast<char>(kMessage);
    host->Send(big.data(), static_cast<int>(big.size()), IMMEDIATE_PRIORITY, RELIABLE_ORDERED, 3, kJoinerFake,
               false);
    const char small[] = {static_cast<char>(kMessage), 1};
    joiner->Send(small, sizeof(small), HIGH_PRIORITY, RELIABLE_ORDERED, 3, host->GetMyGUID(), false);
    ASSERT_TRUE(waitUntil([&] { return joiner.got(kMessage) && host.got(kMessage); }, {&host, &joiner}));
    EXPECT_EQ(joiner.first(kMessage)->data.size(), 5000u);
    EXPECT_EQ(joiner.first(kMessage)->address, kHostFake);

    // Unconnected pings take the same path.
    host->SetOfflinePingResponse("p2p", 3);
    joiner->Ping(kHostFake.ToString(false), kHostFake.GetPort(), false);
    ASSERT_TRUE(waitUntil([&] { return joiner.got(ID_UNCONNECTED_PONG); }, {&host, &joiner}));
    EXPECT_EQ(joiner.first(ID_UNCONNECTED_PONG)->address, kHostFake);
    EXPECT_GE(joiner->GetAveragePing(host->GetMyGUID()), 0);

    std::lock_guard<std::mutex> lock(transport.mutex());
    EXPECT_GT(transport.sends, 0);
    EXPECT_GT(transport.receives, 0);
    EXPECT_EQ(transport.realSends, 0);
    EXPECT_LE(transport.largest, SocketLayerOverride::kMaxDatagramSize);
  }
  // Without the override the fake addresses lead nowhere: both sides lose the
  // connection at once and nothing more is sent there.
  ASSERT_TRUE(waitUntil([&] { return joiner.got(ID_CONNECTION_LOST) && host.got(ID_CONNECTION_LOST); },
                        {&host, &joiner}));
  EXPECT_EQ(host->NumberOfConnections(), 0);
  EXPECT_EQ(joiner->NumberOfConnections(), 0);
}

TEST(SocketLayerOverride, ExistingConnectionsMoveOntoTheOverrideAndBack) {
  TestPeer a;
  TestPeer b;
  ASSERT_TRUE(connectPeers(a, b));
  FakeTransport transport; // knows no fake addresses: everything is an ordinary send
  {
    InstalledOverride installed(&transport);
    const char message[] = {static_cast<char>(kMessage), 7};
    a->Send(message, sizeof(message), IMMEDIATE_PRIORITY, RELIABLE_ORDERED, 0, b->GetMyGUID(), false);
    ASSERT_TRUE(waitUntil([&] { return b.got(kMessage); }, {&a, &b}));
    std::lock_guard<std::mutex> lock(transport.mutex());
    EXPECT_GT(transport.realSends, 0); // went through the override's ordinary send
  }
  const char again[] = {static_cast<char>(kMessage), 8};
  a->Send(again, sizeof(again), IMMEDIATE_PRIORITY, RELIABLE_ORDERED, 0, b->GetMyGUID(), false);
  ASSERT_TRUE(waitUntil([&] { return b.count(kMessage) == 2; }, {&a, &b}));
  EXPECT_FALSE(a.got(ID_CONNECTION_LOST));
  EXPECT_FALSE(b.got(ID_CONNECTION_LOST));
  EXPECT_EQ(b.log.back().address, a.address());
}

// On every kind of channel, messages of the sizes at which one to four of
// them fill a datagram, give or take the transport's headers (four of each
// size at once, so that some datagrams are packed to the brim), and one that
// takes many datagrams: each datagram, with everything the transport adds,
// fits the override's limit, and every reliable message arrives. (The
// transport may drop unreliable ones when it judges the link busy.)
TEST(SocketLayerOverride, EveryChannelsLargestMessagesFitItsDatagrams) {
  struct Channel {
    const char* name;
    PacketReliability reliability;
    char orderingChannel;
  };
  const Channel channels[] = {{"reliable ordered", RELIABLE_ORDERED, 3},
                              {"reliable", RELIABLE, 0},
                              {"unreliable sequenced", UNRELIABLE_SEQUENCED, 2},
                              {"unreliable", UNRELIABLE, 0}};
  constexpr int kLimit = SocketLayerOverride::kMaxDatagramSize;
  constexpr int kAtOnce = 4;
  constexpr unsigned char kFence = kMessage + 1;
  TestPeer host;
  TestPeer joiner;
  FakeTransport transport;
  transport.assign(kHostFake, host.port());
  transport.assign(kJoinerFake, joiner.port());
  InstalledOverride installed(&transport);
  ASSERT_EQ(joiner->Connect(kHostFake.ToString(false), kHostFake.GetPort(), nullptr, 0, nullptr, 0, 12, 100),
            CONNECTION_ATTEMPT_STARTED);
  ASSERT_TRUE(waitUntil([&] { return host.got(ID_NEW_INCOMING_CONNECTION); }, {&host, &joiner}));
  auto refused = [&] {
    std::lock_guard<std::mutex> lock(transport.mutex());
    return std::to_string(transport.refused) + " datagrams refused, the largest of " +
           std::to_string(transport.largest) + " bytes";
  };
  for (const Channel& channel : channels) {
    SCOPED_TRACE(channel.name);
    const bool reliable = channel.reliability == RELIABLE_ORDERED || channel.reliability == RELIABLE;
    // A group of messages, then a reliable fence; the next group once the
    // fence (and every reliable message of the group) has arrived.
    auto sendGroup = [&](int size, int count) {
      joiner.log.clear();
      std::vector<char> message(static_cast<std::size_t>(size), static_cast<char>(size));
      message[0] = static_cast<char>(kMessage);
      for (int i = 0; i < count; ++i)
        host->Send(message.data(), size, HIGH_PRIORITY, channel.reliability, channel.orderingChannel,
                   kJoinerFake, false);
      const char fence[] = {static_cast<char>(kFence)};
      host->Send(fence, sizeof(fence), HIGH_PRIORITY, RELIABLE, 0, kJoinerFake, false);
      return waitUntil(
          [&] {
            return joiner.got(kFence) &&
                   (!reliable || joiner.count(kMessage) == static_cast<std::size_t>(count));
          },
          {&host, &joiner});
    };
    for (int share = 1; share <= 4; ++share)
      for (int size = kLimit / share - 40; size <= kLimit / share; ++size)
        ASSERT_TRUE(sendGroup(size, kAtOnce)) << "messages of " << size << " bytes were lost; " << refused();
    ASSERT_TRUE(sendGroup(64 * 1024, 1)) << "a message of 64 KiB was lost; " << refused();
  }
  std::lock_guard<std::mutex> lock(transport.mutex());
  EXPECT_EQ(transport.refused, 0);
  EXPECT_LE(transport.largest, kLimit);
}

// What a raw ENet client sends first to open a connection to a UDP socket of
// the test's, with or without ENet's checksum, carrying `connectData`.
std::vector<char> rawConnectDatagram(bool checksum, enet_uint32 connectData) {
  enet_initialize();
  const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(bound);
  std::vector<char> datagram;
  if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&bound), sizeof(bound)) != 0 ||
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
    if (socket >= 0)
      ::close(socket);
    return datagram;
  }
  ENetAddress local;
  enet_address_set_host(&local, "127.0.0.1");
  local.port = 0;
  ENetAddress target;
  enet_address_set_host(&target, "127.0.0.1");
  target.port = ntohs(bound.sin_port);
  if (ENetHost* host = enet_host_create(&local, 1, 68, 0, 0)) {
    if (checksum)
      host->checksum = enet_crc32;
    enet_host_connect(host, &target, 68, connectData);
    enet_host_flush(host);
    char buffer[SocketLayerOverride::kReceiveBufferSize];
    const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
    if (got > 0)
      datagram.assign(buffer, buffer + got);
    enet_host_destroy(host);
  }
  ::close(socket);
  return datagram;
}

bool isAttempt(const std::vector<char>& datagram) {
  return SocketLayer::IsConnectionAttempt(datagram.data(), static_cast<int>(datagram.size()));
}

// Only what opens a connection of the transport counts as a peer's attempt
// to connect: an override that must tell a remote trying to connect from
// one that merely sends it bytes can rely on it.
TEST(SocketLayerOverride, OnlyTheTransportsOpeningDatagramIsAConnectionAttempt) {
  const std::vector<char> attempt = rawConnectDatagram(true, wire::kProtocolMagic);
  ASSERT_FALSE(attempt.empty());
  auto changed = [&](std::size_t at) {
    std::vector<char> bytes = attempt;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
    return bytes;
  };
  const std::int32_t joinRequest = 1;
  struct Case {
    const char* name;
    std::vector<char> datagram;
    bool attempt;
  };
  const Case cases[] = {
      {"the transport's connect datagram", attempt, true},
      {"its checksum changed", changed(4), false},
      {"a byte of its command changed", changed(attempt.size() - 9), false},
      {"cut short by a byte", std::vector<char>(attempt.begin(), attempt.end() - 1), false},
      {"another program's connect data", rawConnectDatagram(true, 0x12345678u), false},
      {"without a checksum", rawConnectDatagram(false, wire::kProtocolMagic), false},
      {"a 4-byte message",
       std::vector<char>(reinterpret_cast<const char*>(&joinRequest),
                         reinterpret_cast<const char*>(&joinRequest) + 4),
       false},
      {"a full datagram of zeros", std::vector<char>(SocketLayerOverride::kMaxDatagramSize, 0), false},
      {"a single byte", std::vector<char>(1, 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isAttempt(c.datagram), c.attempt);
  }
  EXPECT_FALSE(SocketLayer::IsConnectionAttempt(nullptr, 40));
  EXPECT_FALSE(SocketLayer::IsConnectionAttempt(attempt.data(), 0));

  // Over the override: the joiner's opening datagrams are attempts, nothing
  // the host answers and nothing of the connection once it is made.
  TestPeer host;
  TestPeer joiner;
  FakeTransport transport;
  transport.assign(kHostFake, host.port());
  transport.assign(kJoinerFake, joiner.port());
  InstalledOverride installed(&transport);
  ASSERT_EQ(joiner->Connect(kHostFake.ToString(false), kHostFake.GetPort(), nullptr, 0, nullptr, 0, 12, 100),
            CONNECTION_ATTEMPT_STARTED);
  ASSERT_TRUE(waitUntil([&] { return joiner.got(ID_CONNECTION_REQUEST_ACCEPTED); }, {&host, &joiner}));
  const char message[] = {static_cast<char>(kMessage), 5};
  joiner->Send(message, sizeof(message), HIGH_PRIORITY, RELIABLE_ORDERED, 3, host->GetMyGUID(), false);
  ASSERT_TRUE(waitUntil([&] { return host.got(kMessage); }, {&host, &joiner}));
  std::lock_guard<std::mutex> lock(transport.mutex());
  ASSERT_GE(transport.carried.size(), 3u);
  EXPECT_EQ(transport.carried.front().from, kJoinerFake);
  EXPECT_TRUE(isAttempt(transport.carried.front().bytes));
  std::size_t lastOfJoiner = 0;
  for (std::size_t i = 0; i < transport.carried.size(); ++i) {
    if (transport.carried[i].from == kHostFake)
      EXPECT_FALSE(isAttempt(transport.carried[i].bytes)) << "datagram " << i;
    else
      lastOfJoiner = i;
  }
  ASSERT_GT(lastOfJoiner, 0u);
  EXPECT_FALSE(isAttempt(transport.carried[lastOfJoiner].bytes)) << "the joiner's message";
}

} // namespace
