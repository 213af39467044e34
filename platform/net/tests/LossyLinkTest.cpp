// Peers over a bad link (the lossy link of the layer's test support): what
// arrives is what was sent, and the link itself repeats its decisions.
#include "TestPeer.h"

#include "net/testing/LossyLink.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

namespace {

using namespace nettest;
using RakNet::testing::Impairment;
using RakNet::testing::LossyLink;

constexpr unsigned char kPayload = ID_USER_PACKET_ENUM + 7;
constexpr unsigned char kEnd = ID_USER_PACKET_ENUM + 8;

// A UDP socket on loopback.
struct Socket {
  Socket() {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t size = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    port = ntohs(a.sin_port);
  }
  ~Socket() { ::close(fd); }
  void sendTo(unsigned short to, std::uint32_t n) const {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(to);
    ::sendto(fd, &n, sizeof(n), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  }
  // The first `count` datagrams that come (fewer only when the sender has
  // gone silent for a minute).
  std::set<std::uint32_t> receive(std::size_t count) const {
    std::set<std::uint32_t> got;
    pollfd p{fd, POLLIN, 0};
    while (got.size() < count && ::poll(&p, 1, 60000) > 0) {
      std::uint32_t n = 0;
      if (::recv(fd, &n, sizeof(n), 0) == sizeof(n))
        got.insert(n);
    }
    return got;
  }
  int fd = -1;
  unsigned short port = 0;
};

// What 200 datagrams sent one after another through a link with this seed
// and a third of them dropped come out as.
std::set<std::uint32_t> throughLink(std::uint32_t seed) {
  Socket target, sender;
  Impairment lossy;
  lossy.drop = 1.0 / 3.0;
  LossyLink link(target.port, lossy, Impairment{}, seed);
  EXPECT_TRUE(link.ok());
  for (std::uint32_t n = 0; n < 200; ++n) {
    sender.sendTo(link.port(), n);
    // One at a time, so that the link sees them in this order.
    while (link.countsToTarget().passed + link.countsToTarget().dropped <= n)
      ::usleep(1000);
  }
  return target.receive(link.countsToTarget().passed);
}

TEST(LossyLink, TheSameSeedDropsTheSameDatagrams) {
  const auto first = throughLink(7);
  EXPECT_GT(first.size(), 100u);
  EXPECT_LT(first.size(), 170u);
  EXPECT_EQ(throughLink(7), first);
  EXPECT_NE(throughLink(8), first);
}

// The message numbered n: its number and bytes that follow from it.
std::vector<char> patterned(unsigned char id, std::uint32_t n) {
  BitStream s;
  s.Write(id);
  s.Write(n);
  for (std::uint32_t i = 0; i < 60; ++i)
    s.Write(static_cast<unsigned char>((n * 31 + i * 7) & 0xFF));
  return std::vector<char>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}

bool intact(const Received& r, std::uint32_t& n) {
  BitStream s(const_cast<unsigned char*>(r.data.data()), static_cast<unsigned>(r.data.size()), false);
  unsigned char id = 0;
  if (!s.Read(id) || !s.Read(n) || r.data.size() != 65)
    return false;
  return std::vector<char>(r.data.begin(), r.data.end()) == patterned(id, n);
}

// Datagrams damaged on the way are dropped by the transport's checksum (and
// the reliable ones sent again): every message that arrives is the message
// that was sent, and every reliable one arrives once, in order.
TEST(LossyLink, DamagedDatagramsNeverReachTheCaller) {
  // A fifth of the datagrams lost to the checksum: the connection holds with
  // the game's time-out.
  TestPeer sender(withTimeout(10000));
  TestPeer receiver(withTimeout(10000));
  Impairment damaging;
  damaging.corrupt = 0.2;
  damaging.drop = 0.02;
  LossyLink link(receiver.port(), damaging, damaging, 3);
  ASSERT_TRUE(link.ok());
  ASSERT_EQ(sender->Connect("127.0.0.1", link.port(), nullptr, 0, nullptr, 0, 20, 500),
            CONNECTION_ATTEMPT_STARTED);
  ASSERT_TRUE(waitUntil([&] { return sender.got(ID_CONNECTION_REQUEST_ACCEPTED); }, {&sender, &receiver},
                        std::chrono::seconds(60)));
  const RakNetGUID to = sender.first(ID_CONNECTION_REQUEST_ACCEPTED)->guid;
  constexpr std::uint32_t kCount = 300;
  for (std::uint32_t n = 0; n < kCount; ++n) {
    const auto reliable = patterned(kPayload, n);
    sender->Send(reliable.data(), static_cast<int>(reliable.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, to,
                 false);
    const auto unreliable = patterned(kPayload + 2, n);
    sender->Send(unreliable.data(), static_cast<int>(unreliable.size()), HIGH_PRIORITY, UNRELIABLE, 1, to,
                 false);
    // Spread over many datagrams.
    if (n % 5 == 0) {
      receiver.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  const auto end = patterned(kEnd, 0);
  sender->Send(end.data(), static_cast<int>(end.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false);
  ASSERT_TRUE(waitUntil([&] { return receiver.got(kEnd); }, {&sender, &receiver}, std::chrono::seconds(120)));
  // How many datagrams carry the messages depends on how the sender batches
  // them, which a loaded machine changes; a fifth of them, however many, were
  // damaged.
  ASSERT_GT(link.countsToTarget().corrupted, 0u) << "the link damaged datagrams";

  std::vector<std::uint32_t> reliable;
  std::size_t unreliable = 0;
  for (const Received& r : receiver.log) {
    if (r.id() == ID_NEW_INCOMING_CONNECTION || r.id() == kEnd)
      continue;
    std::uint32_t n = 0;
    ASSERT_TRUE(intact(r, n)) << "a damaged message of id " << int(r.id()) << " reached the caller";
    if (r.id() == kPayload)
      reliable.push_back(n);
    else
      ++unreliable;
  }
  ASSERT_EQ(reliable.size(), kCount);
  for (std::uint32_t n = 0; n < kCount; ++n)
    EXPECT_EQ(reliable[n], n);
  EXPECT_GT(unreliable, 0u);
}

// One reliable message whose datagrams are lost again and again, more often
// than ENet's doubling resend waits allow within the time-out, while the link
// carries everything else: the connection holds, with or without other
// reliable traffic beside the message, and the message arrives once the link
// lets it through. (Without the resend waits held back, ENet ended such a
// connection when one wait reached the time-out, however much else was
// acknowledged; and with nothing else reliable to acknowledge it ended the
// connection after the time-out.)
struct StuckMessageCase {
  const char* name;
  bool otherTraffic;
};

void PrintTo(const StuckMessageCase& c, std::ostream* out) {
  *out << c.name;
}

class StuckMessage : public ::testing::TestWithParam<StuckMessageCase> {};

TEST_P(StuckMessage, DoesNotEndTheConnection) {
  constexpr TimeMS kTimeout = 2000;
  // Enough losses in a row that waits doubling from the round trip reach
  // the time-out (0.15 s, 0.3, 0.6, 1.2, 2.4).
  constexpr unsigned kLosses = 10;
  const std::string marker = "a stuck message's bytes";
  TestPeer sender(withTimeout(kTimeout));
  TestPeer receiver(withTimeout(kTimeout));
  Impairment slow;
  slow.delayMs = 50;
  LossyLink link(receiver.port(), slow, slow, 5);
  ASSERT_TRUE(link.ok());
  ASSERT_EQ(sender->Connect("127.0.0.1", link.port(), nullptr, 0, nullptr, 0, 20, 500),
            CONNECTION_ATTEMPT_STARTED);
  ASSERT_TRUE(waitUntil([&] { return sender.got(ID_CONNECTION_REQUEST_ACCEPTED); }, {&sender, &receiver}));
  const RakNetGUID to = sender.first(ID_CONNECTION_REQUEST_ACCEPTED)->guid;

  Impairment stuck = slow;
  stuck.dropHolding = marker;
  stuck.dropHoldingCount = kLosses;
  link.setImpairment(stuck, slow);
  std::vector<char> message(1, static_cast<char>(kPayload));
  message.insert(message.end(), marker.begin(), marker.end());
  sender->Send(message.data(), static_cast<int>(message.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, to,
               false);
  const char other[] = {static_cast<char>(kEnd), 1, 2, 3};
  int round = 0;
  ASSERT_TRUE(waitUntil(
      [&] {
        if (GetParam().otherTraffic && ++round % 10 == 0)
          sender->Send(other, sizeof(other), HIGH_PRIORITY, RELIABLE, 0, to, false);
        return receiver.got(kPayload) || sender.got(ID_CONNECTION_LOST) || receiver.got(ID_CONNECTION_LOST);
      },
      {&sender, &receiver}, std::chrono::seconds(60)));
  EXPECT_FALSE(sender.got(ID_CONNECTION_LOST));
  EXPECT_FALSE(receiver.got(ID_CONNECTION_LOST));
  ASSERT_TRUE(receiver.got(kPayload));
  EXPECT_EQ(receiver.count(kPayload), 1u);
  EXPECT_EQ(receiver.first(kPayload)->data, std::vector<unsigned char>(message.begin(), message.end()));
  EXPECT_EQ(link.countsToTarget().dropped, kLosses);
  EXPECT_EQ(receiver.got(kEnd), GetParam().otherTraffic);
}

INSTANTIATE_TEST_SUITE_P(Loss, StuckMessage,
                         ::testing::Values(StuckMessageCase{"alone", false},
                                           StuckMessageCase{"beside_other_reliable_traffic", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
