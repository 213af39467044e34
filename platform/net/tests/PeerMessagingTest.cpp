#include "TestPeer.h"

#include "net/NetLog.h"
#include "net/PeerPlugin.h"
#include "net/WireFormat.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <string>

namespace {

using namespace nettest;

constexpr unsigned char kMessage = ID_USER_PACKET_ENUM + 1;
constexpr unsigned char kMarker = ID_USER_PACKET_ENUM + 2;

std::vector<char> numbered(unsigned char id, std::uint32_t n) {
  BitStream s;
  s.Write(id);
  s.Write(n);
  return std::vector<char>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}

std::uint32_t numberOf(const Received& r) {
  BitStream s(const_cast<unsigned char*>(r.data.data()), static_cast<unsigned>(r.data.size()), false);
  s.IgnoreBytes(1);
  std::uint32_t n = 0;
  s.Read(n);
  return n;
}

std::vector<std::uint32_t> numbersOf(const TestPeer& peer, unsigned char id) {
  std::vector<std::uint32_t> out;
  for (const Received& r : peer.log) {
    if (r.id() == id) {
      out.push_back(numberOf(r));
    }
  }
  return out;
}

class Pair : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(connectPeers(a, b)); }
  TestPeer a;
  TestPeer b;
};

struct ReliabilityCase {
  PacketReliability reliability;
  bool allArrive;
  bool inOrder;        // exactly in send order
  bool neverBackwards; // no older message after a newer one
};

TEST_F(Pair, ReliabilitiesKeepTheirPromises) {
  const ReliabilityCase cases[] = {
      {RELIABLE, true, false, false},
      {RELIABLE_ORDERED, true, true, true},
      {RELIABLE_SEQUENCED, false, false, true},
      {UNRELIABLE, false, false, false},
      {UNRELIABLE_SEQUENCED, false, false, true},
  };
  constexpr std::uint32_t kCount = 200;
  for (const ReliabilityCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.reliability));
    b.log.clear();
    // Unreliable messages may all be dropped when the transport throttles a
    // link that looks slow (a busy machine), so those are sent again in
    // further numbered rounds until some arrive; reliable ones go once.
    const int rounds = c.allArrive ? 1 : 20;
    for (int round = 0; round < rounds; ++round) {
      const std::uint32_t first = static_cast<std::uint32_t>(round) * kCount;
      for (std::uint32_t i = first; i < first + kCount; ++i) {
        const auto m = numbered(kMessage, i);
        ASSERT_NE(a->Send(m.data(), static_cast<int>(m.size()), HIGH_PRIORITY, c.reliability, 5, b->GetMyGUID(),
                          false),
                  0u);
      }
      const auto marker = numbered(kMarker, static_cast<std::uint32_t>(round));
      a->Send(marker.data(), static_cast<int>(marker.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 9,
              b->GetMyGUID(), false);
      if (c.allArrive) {
        ASSERT_TRUE(waitUntil([&] { return b.count(kMessage) == kCount; }, {&a, &b}));
      } else {
        ASSERT_TRUE(waitUntil([&] { return b.count(kMarker) == static_cast<std::size_t>(round) + 1; }, {&a, &b}));
        waitUntil(
            [&] {
              return !numbersOf(b, kMessage).empty() && numbersOf(b, kMessage).back() == first + kCount - 1;
            },
            {&a, &b}, std::chrono::milliseconds(500));
        if (!numbersOf(b, kMessage).empty())
          break;
      }
    }
    const std::vector<std::uint32_t> got = numbersOf(b, kMessage);
    EXPECT_FALSE(got.empty());
    std::vector<std::uint32_t> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "duplicates";
    if (c.inOrder || c.neverBackwards) {
      EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    }
    for (const Received& r : b.log) {
      EXPECT_EQ(r.guid, a->GetMyGUID());
    }
  }
}

TEST_F(Pair, OrderingChannelsAndArguments) {
  const auto m = numbered(kMessage, 31);
  EXPECT_NE(a->Send(m.data(), static_cast<int>(m.size()), LOW_PRIORITY, RELIABLE_ORDERED, 31, b->GetMyGUID(),
                    false),
            0u);
  EXPECT_EQ(a->Send(m.data(), static_cast<int>(m.size()), LOW_PRIORITY, RELIABLE_ORDERED, 32, b->GetMyGUID(),
                    false),
            0u);
  EXPECT_EQ(a->Send(m.data(), 0, LOW_PRIORITY, RELIABLE_ORDERED, 0, b->GetMyGUID(), false), 0u);
  EXPECT_EQ(a->Send(nullptr, 3, LOW_PRIORITY, RELIABLE_ORDERED, 0, b->GetMyGUID(), false), 0u);
  // A GUID without a connection reaches no one.
  EXPECT_EQ(a->Send(m.data(), static_cast<int>(m.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                    RakNetGUID(12345), false),
            0u);
  ASSERT_TRUE(waitUntil([&] { return b.got(kMessage); }, {&a, &b}));
  EXPECT_EQ(numberOf(*b.first(kMessage)), 31u);
}

TEST_F(Pair, LargeMessagesArriveWhole) {
  std::vector<char> big(200000);
  big[0] = static_cast<char>(kMessage);
  for (std::size_t i = 1; i < big.size(); ++i) {
    big[i] = static_cast<char>(i * 7);
  }
  ASSERT_NE(a->Send(big.data(), static_cast<int>(big.size()), IMMEDIATE_PRIORITY, RELIABLE_ORDERED, 2,
                    b->GetMyGUID(), false),
            0u);
  ASSERT_TRUE(waitUntil([&] { return b.got(kMessage); }, {&a, &b}));
  const Received r = *b.first(kMessage);
  EXPECT_EQ(r.data, std::vector<unsigned char>(big.begin(), big.end()));
}

TEST_F(Pair, PushedBackPacketsComeAgainAtTheEndOrTheFront) {
  for (std::uint32_t i = 1; i <= 3; ++i) {
    const auto m = numbered(kMessage, i);
    a->Send(m.data(), static_cast<int>(m.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, b->GetMyGUID(), false);
  }
  std::vector<Packet*> packets;
  ASSERT_TRUE(waitUntil(
      [&] {
        while (Packet* p = b->Receive()) {
          packets.push_back(p);
        }
        return packets.size() == 3;
      },
      {}));
  auto number = [](Packet* p) {
    Received r{std::vector<unsigned char>(p->data, p->data + p->length), {}, {}};
    return numberOf(r);
  };
  b->PushBackPacket(packets[0], false);
  b->PushBackPacket(packets[1], false);
  b->PushBackPacket(packets[2], true);
  std::vector<std::uint32_t> order;
  while (Packet* p = b->Receive()) {
    order.push_back(number(p));
    b->DeallocatePacket(p);
  }
  EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 1, 2}));
}

TEST(PeerMessaging, BroadcastGoesToEveryoneButTheNamedSystem) {
  TestPeer hub;
  TestPeer left;
  TestPeer right;
  ASSERT_TRUE(connectPeers(left, hub));
  ASSERT_TRUE(connectPeers(right, hub));
  const auto m = numbered(kMessage, 1);
  ASSERT_NE(hub->Send(m.data(), static_cast<int>(m.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                      left->GetMyGUID(), true),
            0u);
  const auto marker = numbered(kMarker, 1);
  hub->Send(marker.data(), static_cast<int>(marker.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
            left->GetMyGUID(), false);
  ASSERT_TRUE(waitUntil([&] { return right.got(kMessage) && left.got(kMarker); }, {&hub, &left, &right}));
  EXPECT_FALSE(left.got(kMessage)); // same channel, so it would have come first

  const auto all = numbered(kMessage, 2);
  hub->Send(all.data(), static_cast<int>(all.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
            UNASSIGNED_RAKNET_GUID, true);
  ASSERT_TRUE(waitUntil([&] { return left.count(kMessage) == 1 && right.count(kMessage) == 2; },
                        {&hub, &left, &right}));
}

TEST(PeerMessaging, UnreliableMessagesOlderThanTheTimeoutAreDropped) {
  // The caller's clock says the messages were queued 10 s before the network
  // thread looks at them, as after a long stall.
  const std::thread::id caller = std::this_thread::get_id();
  PeerOptions options;
  options.clock = [caller] { return std::this_thread::get_id() == caller ? Time{1000} : Time{11000}; };
  TestPeer sender(options);
  TestPeer receiver;
  ASSERT_TRUE(connectPeers(sender, receiver));
  sender->SetUnreliableTimeout(300);
  const auto stale = numbered(kMessage, 1);
  sender->Send(stale.data(), static_cast<int>(stale.size()), HIGH_PRIORITY, UNRELIABLE_SEQUENCED, 0,
               receiver->GetMyGUID(), false);
  sender->Send(stale.data(), static_cast<int>(stale.size()), HIGH_PRIORITY, UNRELIABLE, 0,
               receiver->GetMyGUID(), false);
  const auto kept = numbered(kMarker, 2);
  sender->Send(kept.data(), static_cast<int>(kept.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
               receiver->GetMyGUID(), false);
  ASSERT_TRUE(waitUntil([&] { return receiver.got(kMarker); }, {&sender, &receiver}));
  waitUntil([] { return false; }, {&receiver}, std::chrono::milliseconds(100));
  EXPECT_FALSE(receiver.got(kMessage));

  sender->SetUnreliableTimeout(0); // never drop
  sender->Send(stale.data(), static_cast<int>(stale.size()), HIGH_PRIORITY, UNRELIABLE_SEQUENCED, 0,
               receiver->GetMyGUID(), false);
  EXPECT_TRUE(waitUntil([&] { return receiver.got(kMessage); }, {&sender, &receiver}));
}

// ---------------------------------------------------------------- plug-ins

struct RecordingPlugin : PeerPlugin {
  int updates = 0;
  std::vector<std::pair<RakNetGUID, bool>> opened;
  std::vector<RakNetGUID> closed;
  std::vector<std::vector<unsigned char>> pluginMessages;
  unsigned char consumeId = 0;

  void update() override { ++updates; }
  PluginReceiveResult onReceive(Packet* packet) override {
    if (packet->fromPlugin()) {
      pluginMessages.emplace_back(packet->data, packet->data + packet->length);
      return PluginReceiveResult::Consumed;
    }
    return packet->data[0] == consumeId && consumeId != 0 ? PluginReceiveResult::Consumed
                                                          : PluginReceiveResult::Continue;
  }
  void onNewConnection(const SystemAddress&, RakNetGUID guid, bool incoming) override {
    opened.emplace_back(guid, incoming);
  }
  void onClosedConnection(const SystemAddress&, RakNetGUID guid) override { closed.push_back(guid); }
};

TEST(PeerPlugins, RunInsideReceiveAndHearConnections) {
  TestPeer a;
  TestPeer b;
  RecordingPlugin pa;
  RecordingPlugin pb;
  a->AttachPlugin(&pa);
  b->AttachPlugin(&pb);
  ASSERT_TRUE(connectPeers(a, b));
  ASSERT_EQ(pa.opened.size(), 1u);
  EXPECT_EQ(pa.opened[0], std::make_pair(b->GetMyGUID(), false));
  ASSERT_EQ(pb.opened.size(), 1u);
  EXPECT_EQ(pb.opened[0], std::make_pair(a->GetMyGUID(), true));

  const int before = pa.updates;
  a->Receive();
  a->Receive();
  EXPECT_EQ(pa.updates, before + 2);

  // Plug-in traffic reaches the remote plug-in, never the remote caller.
  BitStream pluginBytes;
  pluginBytes.Write(std::uint8_t{0x52});
  pluginBytes.Write(std::uint32_t{7});
  ASSERT_NE(a->sendPluginMessage(&pluginBytes, HIGH_PRIORITY, RELIABLE_ORDERED, 0, b->GetMyGUID(), false),
            0u);
  pb.consumeId = kMessage;
  const auto consumed = numbered(kMessage, 1);
  a->Send(consumed.data(), static_cast<int>(consumed.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
          b->GetMyGUID(), false);
  const auto marker = numbered(kMarker, 1);
  a->Send(marker.data(), static_cast<int>(marker.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, b->GetMyGUID(),
          false);
  ASSERT_TRUE(waitUntil([&] { return b.got(kMarker); }, {&a, &b}));
  ASSERT_EQ(pb.pluginMessages.size(), 1u);
  EXPECT_EQ(pb.pluginMessages[0], (std::vector<unsigned char>{0x52, 0, 0, 0, 7}));
  EXPECT_FALSE(b.got(kMessage)); // consumed by the plug-in
  EXPECT_FALSE(b.got(0x52));

  // Without a plug-in the plug-in traffic is dropped, not handed to the caller.
  b->DetachPlugin(&pb);
  a->sendPluginMessage(&pluginBytes, HIGH_PRIORITY, RELIABLE_ORDERED, 0, b->GetMyGUID(), false);
  a->Send(marker.data(), static_cast<int>(marker.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, b->GetMyGUID(),
          false);
  ASSERT_TRUE(waitUntil([&] { return b.count(kMarker) == 2; }, {&a, &b}));
  EXPECT_FALSE(b.got(0x52));
  b->AttachPlugin(&pb);

  // A local close and a remote close are both heard.
  a->CloseConnection(b->GetMyGUID(), true);
  EXPECT_EQ(pa.closed, std::vector<RakNetGUID>{b->GetMyGUID()});
  ASSERT_TRUE(waitUntil([&] { return !pb.closed.empty(); }, {&a, &b}));
  EXPECT_EQ(pb.closed[0], a->GetMyGUID());
  a->DetachPlugin(&pa);
  EXPECT_EQ(pa.peer(), nullptr);
}

TEST(PeerPlugins, APluginDestroyedWhileAttachedLeavesThePeer) {
  TestPeer a;
  TestPeer b;
  {
    RecordingPlugin shortLived;
    a->AttachPlugin(&shortLived);
    EXPECT_EQ(shortLived.peer(), a.get());
  }
  ASSERT_TRUE(connectPeers(a, b)); // the peer no longer calls it
  a->CloseConnection(b->GetMyGUID(), true);
}

// ---------------------------------------------------------------- misbehaving remotes

class RawClient {
public:
  RawClient() {
    enet_initialize();
    host_ = enet_host_create(nullptr, 1, 68, 0, 0);
    host_->checksum = enet_crc32; // as every peer of the layer
  }
  ~RawClient() { enet_host_destroy(host_); }
  bool connect(unsigned short port, enet_uint32 data) {
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    peer_ = enet_host_connect(host_, &address, 68, data);
    ENetEvent event;
    return enet_host_service(host_, &event, 5000) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
  }
  // Connects to the peer at `port` and says hello as the peer `guid`;
  // whether the peer welcomed it.
  bool joinAs(unsigned short port, std::uint64_t guid) {
    if (!connect(port, wire::kProtocolMagic))
      return false;
    send(wire::WireFormat::encodeHello(
        wire::Hello{wire::kProtocolMagic, wire::kProtocolVersion, guid, 0, ""}));
    const auto welcome = receive();
    return wire::WireFormat::decodeWelcome(welcome.data(), welcome.size()).has_value();
  }
  void send(const std::vector<unsigned char>& frame) {
    enet_peer_send(peer_, 0, enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host_);
  }
  // Sends what waits, the acknowledgements of what arrived included.
  void flush() { enet_host_flush(host_); }
  // Runs the transport without waiting: takes in acknowledgements and sends
  // again what was lost (a busy machine drops datagrams of a flood on
  // loopback too). Frames that arrive wait for receive().
  void service() {
    ENetEvent event;
    while (!ended_ && enet_host_service(host_, &event, 0) > 0) {
      keep(event);
    }
  }
  // The next frame the peer sends, or empty when the connection ends first.
  std::vector<unsigned char> receive() {
    ENetEvent event;
    while (arrived_.empty() && !ended_ && enet_host_service(host_, &event, 5000) > 0) {
      keep(event);
    }
    if (arrived_.empty()) {
      return {};
    }
    std::vector<unsigned char> out = std::move(arrived_.front());
    arrived_.pop_front();
    return out;
  }

private:
  void keep(const ENetEvent& event) {
    if (event.type == ENET_EVENT_TYPE_RECEIVE) {
      arrived_.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
      enet_packet_destroy(event.packet);
    } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      ended_ = true;
    }
  }

  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  std::deque<std::vector<unsigned char>> arrived_;
  bool ended_ = false;
};

// Pumps the peer until the marker from `client` arrived, keeping the client's
// transport running meanwhile so that what it lost is sent again.
bool markerArrived(TestPeer& peer, RawClient& client) {
  return waitUntil(
      [&] {
        client.service();
        return peer.got(kMarker);
      },
      {&peer});
}

struct LogCapture {
  LogCapture() {
    setNetLogSink([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex);
      lines.push_back(line);
    });
  }
  ~LogCapture() { setNetLogSink({}); }
  bool contains(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != l.npos; });
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};

TEST(PeerProtocol, AnotherProtocolVersionIsRefusedWith25) {
  TestPeer peer;
  RawClient client;
  ASSERT_TRUE(client.connect(peer.port(), wire::kProtocolMagic));
  wire::Hello hello{wire::kProtocolMagic, 99, 77, 0, ""};
  client.send(wire::WireFormat::encodeHello(hello));
  const auto answer = client.receive();
  const auto reject = wire::WireFormat::decodeReject(answer.data(), answer.size());
  ASSERT_TRUE(reject);
  EXPECT_EQ(reject->reason, ID_INCOMPATIBLE_PROTOCOL_VERSION);
  EXPECT_EQ(reject->guid, RakNetGUID::ToUint64(peer->GetMyGUID()));
}

TEST(PeerProtocol, MalformedFramesAreReportedAndDropped) {
  LogCapture log;
  TestPeer peer;
  RawClient client;
  ASSERT_TRUE(client.connect(peer.port(), wire::kProtocolMagic));
  client.send({wire::kUser, kMessage}); // before the handshake
  client.send({wire::kHello, 1, 2});    // cut short
  const auto answer = client.receive();
  ASSERT_TRUE(wire::WireFormat::decodeReject(answer.data(), answer.size()));

  RawClient second;
  ASSERT_TRUE(second.joinAs(peer.port(), 88));
  second.send({wire::kConfirm, 1}); // malformed
  second.send({200, 1, 2, 3});      // unknown kind
  second.send({wire::kUser});       // empty message
  second.send({wire::kUser, kMarker});
  ASSERT_TRUE(markerArrived(peer, second));
  EXPECT_TRUE(peer.got(ID_NEW_INCOMING_CONNECTION));
  EXPECT_EQ(peer.first(kMarker)->guid, RakNetGUID(88));
  EXPECT_TRUE(log.contains("before its connection completed"));
  EXPECT_TRUE(log.contains("malformed confirmation"));
  EXPECT_TRUE(log.contains("unknown kind 200"));
  EXPECT_TRUE(log.contains("empty message"));

  // The peer still serves well-behaved peers.
  TestPeer other;
  EXPECT_TRUE(connectPeers(other, peer));
}

// A remote cannot make the peer's caller believe in a transport event (a
// disconnection, a lost connection, an accepted one): messages that start
// with one of the transport's ids, also behind a time stamp, are dropped.
TEST(PeerProtocol, MessagesWithTheTransportsOwnIdsAreRefused) {
  LogCapture log;
  TestPeer peer;
  RawClient client;
  ASSERT_TRUE(client.joinAs(peer.port(), 99));
  const std::vector<std::vector<unsigned char>> refused = {
      {ID_DISCONNECTION_NOTIFICATION},
      {ID_CONNECTION_LOST, 1, 2},
      {ID_NEW_INCOMING_CONNECTION},
      {0},
      {ID_USER_PACKET_ENUM - 1},
      {ID_TIMESTAMP, 0, 0, 0, 0, 0, 0, 0, 9, ID_DISCONNECTION_NOTIFICATION},
      {ID_TIMESTAMP, 0, 0, 0, 0, 0, 0, 0, 9, ID_TIMESTAMP},
      {ID_TIMESTAMP, 1, 2, 3}, // a time stamp and nothing after it
  };
  for (const auto& message : refused) {
    std::vector<unsigned char> frame = {wire::kUser};
    frame.insert(frame.end(), message.begin(), message.end());
    client.send(frame);
  }
  client.send({wire::kUser, ID_TIMESTAMP, 0, 0, 0, 0, 0, 0, 0, 9, kMessage});
  client.send({wire::kUser, kMarker});
  ASSERT_TRUE(markerArrived(peer, client));
  EXPECT_TRUE(peer.got(ID_NEW_INCOMING_CONNECTION)) << "the connection itself";
  EXPECT_TRUE(peer.got(ID_TIMESTAMP)) << "a stamped message of the application passes";
  std::size_t delivered = 0;
  for (const Received& r : peer.log)
    delivered += r.id() != ID_NEW_INCOMING_CONNECTION;
  EXPECT_EQ(delivered, 2u) << "only the stamped message and the marker";
  EXPECT_FALSE(peer.got(ID_DISCONNECTION_NOTIFICATION));
  EXPECT_FALSE(peer.got(ID_CONNECTION_LOST));
  EXPECT_EQ(peer->NumberOfConnections(), 1);
  EXPECT_TRUE(log.contains("starts with the transport's id 21"));
}

// A remote that repeats refused input without end (junk offline datagrams,
// messages with the transport's ids) gets a few log lines, not one each.
TEST(PeerProtocol, AFloodOfRefusedInputIsLoggedAFewTimesNotOnceEach) {
  constexpr int kFlood = 1000;
  LogCapture log;
  TestPeer peer;
  // Offline: datagrams with the offline prefix that are no ping, then a ping
  // whose answer shows that the flood before it was read.
  const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(udp, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(peer.port());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const wire::Bytes ping = wire::WireFormat::encodeOfflinePing(wire::OfflinePing{false, 5, 77});
  const wire::Bytes junk(ping.begin(), ping.begin() + wire::kOfflinePrefixSize + 1);
  auto sendTo = [&](const wire::Bytes& bytes) {
    return ::sendto(udp, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(bytes.size());
  };
  for (int i = 0; i < kFlood; ++i) {
    ASSERT_TRUE(sendTo(junk));
    if (i % 100 == 99) // the socket's queue holds a few hundred
      ::usleep(2000);
  }
  // A loaded machine may drop datagrams of the flood, the ping too: it goes
  // again until answered.
  timeval wait{1, 0};
  ::setsockopt(udp, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  unsigned char answer[512];
  bool answered = false;
  for (int attempt = 0; attempt < 30 && !answered; ++attempt) {
    ASSERT_TRUE(sendTo(ping));
    answered = ::recv(udp, answer, sizeof answer, 0) > 0;
  }
  EXPECT_TRUE(answered) << "the ping after the flood";
  ::close(udp);

  // Connected: messages that start with a transport id, then a marker.
  RawClient client;
  ASSERT_TRUE(client.joinAs(peer.port(), 99));
  for (int i = 0; i < kFlood; ++i)
    client.send({wire::kUser, ID_DISCONNECTION_NOTIFICATION});
  client.send({wire::kUser, kMarker});
  ASSERT_TRUE(markerArrived(peer, client));

  std::lock_guard<std::mutex> lock(log.mutex);
  for (const char* refusal : {"malformed offline datagram of", "starts with the transport's id"}) {
    const auto lines = std::count_if(log.lines.begin(), log.lines.end(),
                                     [&](const std::string& l) { return l.find(refusal) != l.npos; });
    // Ten one by one, then one a second at most: the whole flood takes far
    // less than the 40 s these would need.
    EXPECT_GE(lines, 1) << refusal;
    EXPECT_LT(lines, 50) << refusal;
  }
}

// A connector that starts over before the welcome reached it (its attempt
// looked lost) gets in with its newest connection, also when the place is
// the only one: a newer attempt's hello replaces the unfinished connection,
// and a late hello of an older attempt (held up on the way) does not take
// the place of the newer one that was welcomed.
TEST(PeerProtocol, AConnectorThatStartsOverGetsInWithItsNewestAttempt) {
  struct Case {
    const char* name;
    Time firstHello;  // the connector's time in each hello,
    Time secondHello; // in the order they arrive
    bool secondWins;
  };
  for (const Case& c : {Case{"the newer attempt's hello arrives last", 1000, 2000, true},
                        Case{"the same attempt's hello again", 1000, 1000, true},
                        Case{"the older attempt's hello arrives last", 2000, 1000, false}}) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    PeerOptions options;
    options.maxIncoming = 1;
    options.timeout = 60000; // the first client is not serviced while the second one talks
    TestPeer peer(options);
    RawClient first;
    ASSERT_TRUE(first.connect(peer.port(), wire::kProtocolMagic));
    first.send(wire::WireFormat::encodeHello(
        wire::Hello{wire::kProtocolMagic, wire::kProtocolVersion, 4242, c.firstHello, ""}));
    const auto firstWelcome = first.receive();
    ASSERT_TRUE(wire::WireFormat::decodeWelcome(firstWelcome.data(), firstWelcome.size()));
    first.flush();
    RawClient second;
    ASSERT_TRUE(second.connect(peer.port(), wire::kProtocolMagic));
    second.send(wire::WireFormat::encodeHello(
        wire::Hello{wire::kProtocolMagic, wire::kProtocolVersion, 4242, c.secondHello, ""}));
    if (c.secondWins) {
      const auto secondWelcome = second.receive();
      EXPECT_TRUE(wire::WireFormat::decodeWelcome(secondWelcome.data(), secondWelcome.size()))
          << "refused with " << (secondWelcome.size() > 1 ? static_cast<int>(secondWelcome[1]) : -1);
    } else {
      EXPECT_TRUE(second.receive().empty()) << "the late hello is answered";
      EXPECT_TRUE(log.contains("late hello of an earlier connection attempt"));
    }
    // The attempt that kept the place completes the connection; its
    // messages reach the caller.
    RawClient& winner = c.secondWins ? second : first;
    winner.send({wire::kUser, kMarker});
    ASSERT_TRUE(markerArrived(peer, winner));
    EXPECT_EQ(peer.first(kMarker)->guid, RakNetGUID(4242));
    EXPECT_EQ(peer.count(ID_NEW_INCOMING_CONNECTION), 1u);
    EXPECT_EQ(peer->NumberOfConnections(), 1);
  }
}

TEST(PeerProtocol, ForeignEnetConnectionsAreRefused) {
  LogCapture log;
  TestPeer peer;
  RawClient client;
  client.connect(peer.port(), 1234);
  EXPECT_TRUE(client.receive().empty());
  EXPECT_TRUE(waitUntil([&] { return log.contains("does not speak this protocol"); }, {&peer}));
  EXPECT_EQ(peer->NumberOfConnections(), 0);
}

} // namespace
