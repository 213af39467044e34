#include "online/internal/P2PTransport.h"
#include "online/internal/OnlineLog.h"
#include "online/internal/P2PAddress.h"
#include "online/internal/P2PDatagram.h"
#include "os/LogThrottle.h"
#include "testing/SystemNamedSockets.h"
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using online::P2PTransport;

namespace {

// Two users of one hub, in one process.
class P2PTransportTest : public ::testing::Test {
protected:
  void SetUp() override {
    hubKey = "test-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}());
    online::OnlineLog::setHook([this](const std::string& m) { messages.push_back(m); });
    std::string error;
    a = P2PTransport::open(hubKey, alice, error);
    b = P2PTransport::open(hubKey, bob, error);
    ASSERT_TRUE(a && b) << error;
  }
  void TearDown() override { online::OnlineLog::setHook(nullptr); }

  std::string readText(P2PTransport& t, CSteamID* from = nullptr, int channel = 0) {
    char buffer[1200];
    std::uint32_t size = 0;
    CSteamID sender;
    if (!t.read(buffer, sizeof buffer, &size, &sender, channel))
      return "<none>";
    if (from)
      *from = sender;
    return std::string(buffer, size);
  }
  bool send(P2PTransport& t, CSteamID to, const std::string& text, int channel = 0) {
    return t.send(to, text.data(), static_cast<std::uint32_t>(text.size()), channel);
  }
  // A raw local socket bound to `name` (or unbound when empty) that sends `bytes` to bob.
  void sendRaw(const std::string& name, const std::vector<unsigned char>& bytes) {
    int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un self, to;
    if (!name.empty()) {
      socklen_t len = address(name, self);
      ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&self), len), 0);
    }
    socklen_t len = address(online::P2PAddress::name(hubKey, bob.ConvertToUint64()), to);
    EXPECT_EQ(::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), len),
              static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  // A local socket that sends to bob without waiting, as user `user` of the
  // hub (unnamed when `user` is invalid).
  int senderSocket(CSteamID user) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    EXPECT_GE(fd, 0);
    if (user.IsValid()) {
      sockaddr_un self;
      const socklen_t length = address(online::P2PAddress::name(hubKey, user.ConvertToUint64()), self);
      EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&self), length), 0);
    }
    return fd;
  }
  bool sendToBob(int fd, const std::vector<unsigned char>& bytes) { return sendTo(fd, bob, bytes); }
  bool sendTo(int fd, CSteamID user, const std::vector<unsigned char>& bytes) {
    sockaddr_un to;
    const socklen_t length = address(online::P2PAddress::name(hubKey, user.ConvertToUint64()), to);
    return ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), length) >= 0;
  }
  // Sends until the user's queue (bob's unless given) is full; how many went.
  int sendUntilFull(int fd, const std::vector<unsigned char>& bytes,
                    CSteamID user = CSteamID::Individual(2)) {
    int sent = 0;
    while (sent < 100000 && sendTo(fd, user, bytes))
      ++sent;
    return sent;
  }
  // Alice and Bob in session, each linked with the other, as two games are
  // once the joiner asked and the host answered. `alicesLink`, when given,
  // gets the names of the sockets that Alice's first packet made (her link
  // for Bob's packets).
  void linkAliceAndBob(std::vector<std::string>* alicesLink = nullptr) {
    const std::set<std::string> before = systemNamedSockets();
    ASSERT_TRUE(send(*a, bob, "hello"));
    for (const std::string& name : systemNamedSockets())
      if (alicesLink && !before.count(name))
        alicesLink->push_back(name);
    ASSERT_TRUE(b->accept(alice));
    ASSERT_EQ(readText(*b), "hello");
    ASSERT_TRUE(send(*b, alice, "hi"));
    ASSERT_EQ(readText(*a), "hi");
    b->poll();
    a->poll();
  }
  // Bob anew, what waits for a closed session of his going after `grace`:
  // he sends Alice, who accepted his session and does not read yet, `count`
  // packets (more than the kernel's queue holds) and closes her session.
  void bobSendsAndCloses(std::chrono::milliseconds grace, int count) {
    b.reset();
    std::string error;
    b = P2PTransport::open(hubKey, bob, error, P2PTransport::kMaxReadsPerDrain, grace);
    ASSERT_TRUE(b) << error;
    a->accept(bob);
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(send(*b, alice, "packet " + std::to_string(i)));
    EXPECT_TRUE(b->close(alice));
  }
  static socklen_t address(const std::string& name, sockaddr_un& sa) {
    std::memset(&sa, 0, sizeof sa);
    sa.sun_family = AF_UNIX;
    std::memcpy(sa.sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  }
  // The stand-in's join request as one peer-to-peer packet.
  static std::vector<unsigned char> request() { return online::P2PDatagram::encode(0, "\x01\0\0\0", 4); }
  bool said(const std::string& part) const {
    for (const auto& m : messages)
      if (m.find(part) != std::string::npos)
        return true;
    return false;
  }

  std::string hubKey;
  CSteamID alice = CSteamID::Individual(1);
  CSteamID bob = CSteamID::Individual(2);
  std::unique_ptr<P2PTransport> a, b;
  std::vector<std::string> messages;
};

TEST_F(P2PTransportTest, PacketsOfANewPeerWaitUntilTheSessionIsAccepted) {
  ASSERT_TRUE(send(*a, bob, "join"));
  ASSERT_TRUE(send(*a, bob, "again"));
  std::uint32_t size = 0;
  EXPECT_FALSE(b->available(&size, 0));
  EXPECT_EQ(b->takeSessionRequests(), std::vector<CSteamID>{alice});
  EXPECT_TRUE(b->takeSessionRequests().empty()) << "one request per peer";

  ASSERT_TRUE(b->accept(alice));
  ASSERT_TRUE(b->available(&size, 0));
  EXPECT_EQ(size, 4u);
  CSteamID from;
  EXPECT_EQ(readText(*b, &from), "join");
  EXPECT_EQ(from, alice);
  EXPECT_EQ(readText(*b), "again");
  EXPECT_FALSE(b->available(&size, 0));

  // The sender opened the session by sending: the answer is readable at once.
  ASSERT_TRUE(send(*b, alice, "answer"));
  EXPECT_EQ(readText(*a, &from), "answer");
  EXPECT_EQ(from, bob);
  EXPECT_TRUE(a->takeSessionRequests().empty());
}

TEST_F(P2PTransportTest, SendingToAWaitingPeerAcceptsItsSession) {
  ASSERT_TRUE(send(*a, bob, "hello"));
  b->poll();
  ASSERT_TRUE(send(*b, alice, "hi"));
  EXPECT_EQ(readText(*b), "hello");
}

TEST_F(P2PTransportTest, ChannelsAreSeparateAndEachKeepsItsOrder) {
  b->accept(alice);
  for (const char* text : {"one", "two", "three"})
    ASSERT_TRUE(send(*a, bob, text, 0));
  ASSERT_TRUE(send(*a, bob, "side", 1));
  EXPECT_EQ(readText(*b, nullptr, 1), "side");
  EXPECT_EQ(readText(*b, nullptr, 1), "<none>");
  EXPECT_EQ(readText(*b), "one");
  EXPECT_EQ(readText(*b), "two");
  EXPECT_EQ(readText(*b), "three");
}

TEST_F(P2PTransportTest, PacketsHoldAtMost1200Bytes) {
  b->accept(alice);
  std::string full(1200, 'x'), over(1201, 'x');
  EXPECT_TRUE(send(*a, bob, full));
  EXPECT_FALSE(send(*a, bob, over));
  EXPECT_TRUE(said("at most 1200 bytes"));
  EXPECT_EQ(readText(*b), full);
  EXPECT_EQ(readText(*b), "<none>");
  EXPECT_FALSE(send(*a, bob, "x", 256));
  EXPECT_FALSE(send(*a, CSteamID::Lobby(5), "x"));
}

TEST_F(P2PTransportTest, ABufferTooSmallLeavesThePacketWaiting) {
  b->accept(alice);
  ASSERT_TRUE(send(*a, bob, "twelve bytes"));
  char small[4];
  std::uint32_t size = 0;
  EXPECT_FALSE(b->read(small, sizeof small, &size, nullptr, 0));
  EXPECT_EQ(readText(*b), "twelve bytes");
}

TEST_F(P2PTransportTest, SendingToAUserThatIsNotRunningFails) {
  EXPECT_FALSE(send(*a, CSteamID::Individual(3), "anyone?"));
  EXPECT_TRUE(said("cannot be reached"));
}

TEST_F(P2PTransportTest, ClosingASessionDropsItsPacketsAndANewPacketAsksAgain) {
  ASSERT_TRUE(send(*a, bob, "before"));
  b->poll();
  EXPECT_EQ(b->takeSessionRequests().size(), 1u);
  EXPECT_TRUE(b->close(alice));
  std::uint32_t size = 0;
  EXPECT_FALSE(b->available(&size, 0));
  ASSERT_TRUE(send(*a, bob, "after"));
  b->poll();
  EXPECT_EQ(b->takeSessionRequests(), std::vector<CSteamID>{alice});
  b->accept(alice);
  EXPECT_EQ(readText(*b), "after");
}

// A goodbye sent just before the close reaches the other side, also when
// the other side's queue is full and it waits here.
TEST_F(P2PTransportTest, WhatWasSentBeforeTheCloseStillGoesOut) {
  const int count = 300;
  // However long the reading takes on a busy machine.
  ASSERT_NO_FATAL_FAILURE(bobSendsAndCloses(std::chrono::hours(1), count));
  int received = 0;
  for (int round = 0; round < 10000 && received < count; ++round) {
    const std::string text = readText(*a);
    if (text == "<none>") {
      b->poll();
      continue;
    }
    ASSERT_EQ(text, "packet " + std::to_string(received));
    ++received;
  }
  EXPECT_EQ(received, count);
}

// What waits for a user whose session was closed goes once the grace given
// to open has passed (here none), with a line in the log: a receiver that
// stopped reading keeps nothing of the sender's after that.
TEST_F(P2PTransportTest, WhatWaitsForAClosedSessionGoesAfterTheGrace) {
  const int count = 300;
  ASSERT_NO_FATAL_FAILURE(bobSendsAndCloses(std::chrono::milliseconds(0), count));
  EXPECT_TRUE(said("were dropped: its session was closed"));
  int received = 0;
  while (readText(*a) != "<none>") {
    b->poll();
    ++received;
  }
  EXPECT_LT(received, count);
}

// Bob hosts. Alice, a friend of his, is in session with him, each linked
// with the other; so is a stranger that asked to join and was answered,
// and that never reads its sockets. Whatever the stranger does, Bob's
// packets for it wait or go in its own queue, on its own link or where its
// own socket's short queue bounds them: Bob's next packet to Alice is read
// by her in her next call.
TEST_F(P2PTransportTest, NoReceiverThatNeverReadsHoldsUpAnotherUsersPackets) {
  const CSteamID stranger = CSteamID::Individual(3);
  enum class Words { None, NamingItsSockets, NamingNoSocket };
  struct Case {
    const char* name;
    bool queueFull; // its socket's queue stays full (from another socket of its own)
    bool bobsOnly;  // its socket takes datagrams from Bob's only
    Words words;    // its link words to Bob
    int count;      // how many
    bool closed;    // Bob closes its session after them
  };
  for (const Case& c :
       {Case{"a receiver whose queue stays full", true, false, Words::None, 0, false},
        Case{"a receiver whose socket takes Bob's datagrams only", false, true, Words::None, 0, false},
        Case{"link words naming sockets that never read", false, false, Words::NamingItsSockets, 400, false},
        Case{"link words naming sockets that do not exist", true, false, Words::NamingNoSocket, 60, false},
        Case{"its session closed after its words", true, false, Words::NamingItsSockets, 400, true}}) {
    SCOPED_TRACE(c.name);
    a.reset();
    b.reset();
    std::string error;
    a = P2PTransport::open(hubKey, alice, error);
    b = P2PTransport::open(hubKey, bob, error);
    ASSERT_TRUE(a && b) << error;
    ASSERT_NO_FATAL_FAILURE(linkAliceAndBob());

    // The stranger asks to join; Bob accepts its session and answers it.
    const int own = senderSocket(stranger);
    std::vector<int> sockets = {own};
    ASSERT_TRUE(sendToBob(own, request()));
    b->poll();
    ASSERT_TRUE(b->accept(stranger));
    if (c.queueFull) {
      sockets.push_back(senderSocket(CSteamID()));
      ASSERT_GT(sendUntilFull(sockets.back(), request(), stranger), 0);
    }
    send(*b, stranger, "answer");
    sockaddr_un bobs;
    const socklen_t bobsLength = address(online::P2PAddress::name(hubKey, bob.ConvertToUint64()), bobs);
    if (c.bobsOnly)
      ASSERT_EQ(::connect(own, reinterpret_cast<sockaddr*>(&bobs), bobsLength), 0);

    std::vector<std::string> names;
    if (c.words == Words::NamingItsSockets) {
      // Sockets that take Bob's datagrams only, without the bound of a
      // socket's short queue, and are never read.
      for (int i = 0; i < 2; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        sockets.push_back(fd);
        names.push_back(bindToSystemName(fd));
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&bobs), bobsLength), 0);
      }
      ASSERT_EQ(names.size(), 2u);
    } else if (c.words == Words::NamingNoSocket) {
      names = unusedSystemNames(static_cast<std::size_t>(c.count));
    }
    for (int i = 0; i < c.count; ++i)
      while (
          !sendToBob(own, online::P2PDatagram::encodeLink(names[static_cast<std::size_t>(i) % names.size()])))
        b->poll();
    b->poll();
    // Bob's packets for it: more than its socket's queue holds, and more
    // than Bob's socket could have waiting in the queues of others.
    for (int i = 0; i < 400; ++i)
      send(*b, stranger, "for the stranger");
    if (c.closed)
      b->close(stranger);

    ASSERT_TRUE(send(*b, alice, "through"));
    EXPECT_EQ(readText(*a), "through");
    for (const int fd : sockets)
      ::close(fd);
  }
}

// Bob is in session with Alice and with a stranger he answered, linked
// with both. The stranger names Alice's link (her socket for Bob's packets)
// in its link words, 400 of them: that changes where Bob's packets for the
// stranger go and come from, never Alice's. Her next packet still comes to
// Bob over her link (his socket's queue is full of a flood here, which only
// a link passes), and his next reaches her.
TEST_F(P2PTransportTest, ALinkWordChangesTheRouteOfItsSenderOnly) {
  const CSteamID stranger = CSteamID::Individual(3);
  std::vector<std::string> alicesLink;
  ASSERT_NO_FATAL_FAILURE(linkAliceAndBob(&alicesLink));
  ASSERT_EQ(alicesLink.size(), 1u);

  const int own = senderSocket(stranger);
  ASSERT_TRUE(sendToBob(own, request()));
  b->poll();
  ASSERT_TRUE(b->accept(stranger));
  ASSERT_EQ(readText(*b), std::string("\x01\0\0\0", 4)) << "its join request";
  ASSERT_TRUE(send(*b, stranger, "answer"));
  for (int i = 0; i < 400; ++i) {
    while (!sendToBob(own, online::P2PDatagram::encodeLink(alicesLink.front())))
      b->poll();
    b->poll();
    a->poll();
  }
  send(*b, stranger, "for the stranger");
  EXPECT_EQ(readText(*a), "<none>");

  const int flood = senderSocket(CSteamID::Individual(4));
  ASSERT_GT(sendUntilFull(flood, request()), 0);
  ASSERT_TRUE(send(*a, bob, "over her link"));
  EXPECT_EQ(readText(*b), "over her link");
  ASSERT_TRUE(send(*b, alice, "to her"));
  EXPECT_EQ(readText(*a), "to her");
  ::close(own);
  ::close(flood);
}

// A link whose other end is gone (Alice's game ended and she came back) is
// made anew once Bob's next packet finds it gone: from then on his packets
// reach her over the new link, while her socket's queue is full of a flood.
TEST_F(P2PTransportTest, ALinkLostInPlayIsMadeAgain) {
  ASSERT_NO_FATAL_FAILURE(linkAliceAndBob());
  ASSERT_TRUE(send(*b, alice, "over the link"));
  ASSERT_EQ(readText(*a), "over the link");
  a.reset();
  std::string error;
  a = P2PTransport::open(hubKey, alice, error);
  ASSERT_TRUE(a) << error;
  ASSERT_TRUE(send(*a, bob, "back"));
  EXPECT_EQ(readText(*b), "back");
  ASSERT_TRUE(send(*b, alice, "again"));
  EXPECT_EQ(readText(*a), "again");
  b->poll();
  a->poll();
  b->poll();

  const int flood = senderSocket(CSteamID::Individual(4));
  ASSERT_GT(sendUntilFull(flood, request(), alice), 0);
  ASSERT_TRUE(send(*b, alice, "over the new link"));
  EXPECT_EQ(readText(*a), "over the new link");
  ::close(flood);
}

TEST_F(P2PTransportTest, MoreThanTheKernelQueueHoldsArrivesWholeAndInOrder) {
  b->accept(alice);
  const int count = 300;
  for (int i = 0; i < count; ++i)
    ASSERT_TRUE(send(*a, bob, "packet " + std::to_string(i)));
  int received = 0;
  for (int round = 0; round < 10000 && received < count; ++round) {
    std::string text = readText(*b);
    if (text == "<none>") {
      a->poll(); // the sender's queue moves on when it is called
      continue;
    }
    ASSERT_EQ(text, "packet " + std::to_string(received));
    ++received;
  }
  EXPECT_EQ(received, count);
}

TEST_F(P2PTransportTest, OneTransportSendsAndReceivesFromDifferentThreads) {
  // As the network library does: its threads send and receive through one user's transport.
  a->accept(bob);
  b->accept(alice);
  const int count = 200;
  std::atomic<bool> sent{false};
  std::atomic<int> readByA{0};
  std::thread sender([&] {
    for (int i = 0; i < count; ++i)
      EXPECT_TRUE(send(*a, bob, "a" + std::to_string(i)));
    sent = true;
  });
  std::thread receiver([&] {
    for (int round = 0; round < 200000 && readByA < count; ++round) {
      std::string text = readText(*a);
      if (text == "<none>") {
        std::this_thread::yield();
        continue;
      }
      EXPECT_EQ(text, "b" + std::to_string(readByA.load()));
      ++readByA;
    }
  });
  int readByB = 0, sentByB = 0;
  for (int round = 0; round < 200000 && (readByB < count || sentByB < count); ++round) {
    if (sentByB < count && send(*b, alice, "b" + std::to_string(sentByB)))
      ++sentByB;
    b->poll();
    a->poll();
    std::string text = readText(*b);
    if (text != "<none>") {
      EXPECT_EQ(text, "a" + std::to_string(readByB));
      ++readByB;
    }
  }
  sender.join();
  receiver.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(readByA, count);
  EXPECT_EQ(readByB, count);
}

TEST_F(P2PTransportTest, MalformedAndForeignDatagramsAreDroppedWithAMessage) {
  b->accept(CSteamID::Individual(3));
  std::string user3 = online::P2PAddress::name(hubKey, CSteamID::Individual(3).ConvertToUint64());
  sendRaw(user3, {'n', 'o', 'p', 'e'});
  sendRaw(user3, {'n', 'o', 'p', 'e', 1, 0, 2, 0, 'o', 'k'});
  auto frame = online::P2PDatagram::encode(0, "ok", 2);
  auto badLength = frame;
  badLength[6] = 9;
  sendRaw(user3, badLength);
  sendRaw("", frame);                                                                     // no sender name
  sendRaw("somebody-else/1", frame);                                                      // not of this hub
  sendRaw(online::P2PAddress::name(hubKey, CSteamID::Lobby(1).ConvertToUint64()), frame); // no user id
  sendRaw(user3, {'T', 'V', 'P', 'L', 'z', 'z', 'z', 'z', 'z'}); // a link's name that no socket has
  sendRaw(user3, {'T', 'V', 'P', 'L', '0', '0'});
  sendRaw(user3, frame);
  CSteamID from;
  EXPECT_EQ(readText(*b, &from), "ok");
  EXPECT_EQ(from, CSteamID::Individual(3));
  EXPECT_EQ(readText(*b), "<none>");
  EXPECT_TRUE(said("shorter than a packet header"));
  EXPECT_TRUE(said("not a peer-to-peer packet"));
  EXPECT_TRUE(said("does not match"));
  EXPECT_TRUE(said("no user of this hub"));
  EXPECT_TRUE(said("damaged link name"));
}

// Alice and Bob in session, each knowing the other's link: a stranger keeps
// Bob's socket full (as one that sends in a tight loop does), and Alice's
// next packet still goes straight to Bob, who reads it in his next call.
TEST_F(P2PTransportTest, ASessionsPacketsTakeAPathThatNoFloodFills) {
  ASSERT_TRUE(send(*a, bob, "hello"));
  b->poll();
  ASSERT_TRUE(b->accept(alice));
  EXPECT_EQ(readText(*b), "hello");
  // Each tells the other its link's name when it sends.
  ASSERT_TRUE(send(*b, alice, "hi"));
  EXPECT_EQ(readText(*a), "hi");
  b->poll();

  const int stranger = senderSocket(CSteamID::Individual(3));
  ASSERT_GT(sendUntilFull(stranger, request()), 0);
  ASSERT_TRUE(send(*a, bob, "through"));
  EXPECT_EQ(readText(*b), "through");
  // Both ways.
  const int toAlice = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_un self, to;
  ASSERT_EQ(
      ::bind(toAlice, reinterpret_cast<sockaddr*>(&self),
             address(online::P2PAddress::name(hubKey, CSteamID::Individual(4).ConvertToUint64()), self)),
      0);
  const socklen_t toLength = address(online::P2PAddress::name(hubKey, alice.ConvertToUint64()), to);
  while (::sendto(toAlice, request().data(), request().size(), 0, reinterpret_cast<sockaddr*>(&to),
                  toLength) >= 0) {
  }
  ASSERT_TRUE(send(*b, alice, "back"));
  EXPECT_EQ(readText(*a), "back");
  ::close(stranger);
  ::close(toAlice);
}

// A link goes with its session: once Bob closed Alice's session, her next
// packet comes the common way and asks for a session again.
TEST_F(P2PTransportTest, AClosedSessionsLinkIsGoneAndTheNextPacketAsksAgain) {
  b->accept(alice);
  ASSERT_TRUE(send(*a, bob, "hello"));
  EXPECT_EQ(readText(*b), "hello");
  ASSERT_TRUE(send(*b, alice, "hi"));
  EXPECT_EQ(readText(*a), "hi");
  b->poll();
  EXPECT_TRUE(b->close(alice));
  ASSERT_TRUE(send(*a, bob, "again"));
  b->poll();
  EXPECT_EQ(b->takeSessionRequests(), std::vector<CSteamID>{alice});
  b->accept(alice);
  EXPECT_EQ(readText(*b), "again");
}

// Lines that a user can make repeat without end come a few times, not once
// each: a stranger's packets past what is held for a session not accepted,
// and damaged ones; the game's sends to a peer that stopped reading, each
// refused once too many wait for it. Ten one by one, then at most one a
// second, with the count of those left out.
TEST_F(P2PTransportTest, LinesThatRepeatWithoutEndAreLoggedAFewTimesNotOnceEach) {
  struct Case {
    const char* name;
    const char* line; // what each of the lines says
    std::function<void()> flood;
  };
  const std::string stranger = online::P2PAddress::name(hubKey, CSteamID::Individual(3).ConvertToUint64());
  for (const Case& c : {
           Case{"a stranger's packets past what is held, and damaged ones", "dropped",
                [&] {
                  const auto frame = online::P2PDatagram::encode(0, "hello?", 6);
                  const std::vector<unsigned char> damaged = {'n', 'o', 'p', 'e'};
                  for (int i = 0; i < 1000; ++i) {
                    sendRaw(stranger, frame);
                    sendRaw(stranger, damaged);
                    b->poll(); // the kernel's queue may hold as few as ten
                  }
                }},
           Case{"10,000 sends refused to a peer that stopped reading", "not sent",
                [&] {
                  // Bob never reads: the kernel's queue fills, then what waits here.
                  int refused = 0;
                  for (int i = 0; i < 100000 && refused < 10000; ++i)
                    refused += !send(*a, bob, "hello?");
                  EXPECT_EQ(refused, 10000);
                }},
       }) {
    SCOPED_TRACE(c.name);
    messages.clear();
    const auto start = std::chrono::steady_clock::now();
    c.flood();
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    std::size_t lines = 0;
    for (const auto& m : messages)
      lines += m.find(c.line) != std::string::npos;
    EXPECT_GE(lines, 1u);
    // Each written line may come with the one that counts those left out.
    EXPECT_LE(lines, 2u * static_cast<std::size_t>(os::LogThrottle::kOneByOne + 1 + seconds));
  }
}

// One call that reads takes at most its bound of datagrams from the socket,
// whatever becomes of them (a session not accepted: held; damaged; from no
// user of the hub): here bob takes four a call, a sender filled his
// socket's queue (as a flood keeps it full), and after one read the queue
// has room for exactly four more.
TEST_F(P2PTransportTest, OneReadTakesAtMostItsBoundOfDatagramsWhateverBecomesOfThem) {
  struct Case {
    const char* name;
    bool asUser; // the sender is user 3 of the hub; otherwise unnamed
    std::vector<unsigned char> datagram;
  };
  for (const Case& c : {Case{"join requests of a session not accepted", true, request()},
                        Case{"damaged packets", true, {'n', 'o', 'p', 'e'}},
                        Case{"packets of no user of the hub", false, request()}}) {
    SCOPED_TRACE(c.name);
    b.reset();
    std::string error;
    b = P2PTransport::open(hubKey, bob, error, 4);
    ASSERT_TRUE(b) << error;
    const int fd = senderSocket(c.asUser ? CSteamID::Individual(3) : CSteamID());
    const int filled = sendUntilFull(fd, c.datagram);
    ASSERT_GT(filled, 4);
    char buffer[1200];
    std::uint32_t size = 0;
    EXPECT_FALSE(b->read(buffer, sizeof buffer, &size, nullptr, 0));
    EXPECT_EQ(sendUntilFull(fd, c.datagram), 4);
    ::close(fd);
  }
}

// Packets that nobody reads (a channel the game does not use, a session
// never accepted, a flood) neither keep the socket from being read nor
// crowd out the packets of another user: past the bound on what waits to
// be read, the oldest packet of the longest queue (one per user and
// channel) goes. Alice's packets on channel 0, one before the flood and one
// after it, are both read.
TEST_F(P2PTransportTest, UnreadPacketsNeverStopTheReadingNorCrowdOutAnotherUsers) {
  struct Case {
    const char* name;
    int senders;      // users 10, 11, ... of the hub, taking turns
    bool accepted;    // bob accepted their sessions
    int firstChannel; // the channels they send on, in turn
    int lastChannel;
  };
  for (const Case& c : {Case{"one sender on a channel nobody reads", 1, true, 1, 1},
                        Case{"one sender on every channel but 0", 1, true, 1, 255},
                        Case{"many senders on a channel nobody reads", 100, true, 1, 1},
                        Case{"many senders whose sessions are never accepted", 200, false, 0, 3},
                        Case{"one sender on channel 0 while nobody reads", 1, true, 0, 0}}) {
    SCOPED_TRACE(c.name);
    b.reset();
    std::string error;
    b = P2PTransport::open(hubKey, bob, error);
    ASSERT_TRUE(b) << error;
    b->accept(alice);
    std::vector<int> sockets;
    for (int i = 0; i < c.senders; ++i) {
      const CSteamID sender = CSteamID::Individual(10 + static_cast<std::uint64_t>(i));
      sockets.push_back(senderSocket(sender));
      if (c.accepted)
        b->accept(sender);
    }
    ASSERT_TRUE(send(*a, bob, "before"));
    const int flood = static_cast<int>(P2PTransport::kMaxQueued) + 1000;
    int sent = 0;
    for (int tries = 0; sent < flood && tries < 20 * flood; ++tries) {
      const int channel = c.firstChannel + sent % (c.lastChannel - c.firstChannel + 1);
      if (sendToBob(sockets[static_cast<std::size_t>(sent % c.senders)],
                    online::P2PDatagram::encode(channel, "flood", 5)))
        ++sent;
      else
        b->poll(); // the kernel's queue is full until bob reads it
    }
    EXPECT_EQ(sent, flood) << "bob stopped reading";
    ASSERT_TRUE(send(*a, bob, "after"));
    std::vector<std::string> fromAlice;
    for (int round = 0; round < 4 * flood && fromAlice.size() < 2; ++round) {
      CSteamID from;
      const std::string text = readText(*b, &from);
      if (text == "<none>")
        a->poll();
      else if (from == alice)
        fromAlice.push_back(text);
    }
    EXPECT_EQ(fromAlice, (std::vector<std::string>{"before", "after"}));
    EXPECT_TRUE(said("wait to be read"));
    messages.clear();
    for (const int fd : sockets)
      ::close(fd);
  }
}

TEST_F(P2PTransportTest, OneUserCanBeOnlineOnlyOncePerHub) {
  std::string error;
  EXPECT_FALSE(P2PTransport::open(hubKey, alice, error));
  EXPECT_NE(error.find("already online"), std::string::npos);
  a.reset();
  EXPECT_TRUE(P2PTransport::open(hubKey, alice, error)) << "the name is free again once its owner closed";
}

} // namespace
