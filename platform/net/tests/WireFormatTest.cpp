/*
 * Checks the wire encoders and decoders: a frame that is encoded and then decoded gives back its
 * fields, and each decoder returns an empty optional for input that is cut short, padded,
 * overrunning or of another frame type. Every malformed case starts from a valid encoding and
 * changes one thing, so a rejection points to that change.
 */
#include "net/WireFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace RakNet::wire;

TEST(WireFormat, FramesRoundTrip) {
  Hello hello{kProtocolMagic, kProtocolVersion, 0x1122334455667788ull, 123456789ull, "pass"};
  const Bytes h = WireFormat::encodeHello(hello);
  const auto back = WireFormat::decodeHello(h.data(), h.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->guid, hello.guid);
  EXPECT_EQ(back->time, hello.time);
  EXPECT_EQ(back->password, "pass");

  const Bytes w = WireFormat::encodeWelcome(Welcome{7, 8, 9});
  const auto welcome = WireFormat::decodeWelcome(w.data(), w.size());
  ASSERT_TRUE(welcome);
  EXPECT_EQ(welcome->echo, 8u);

  const Bytes r = WireFormat::encodeReject(Reject{24, 99});
  const auto reject = WireFormat::decodeReject(r.data(), r.size());
  ASSERT_TRUE(reject);
  EXPECT_EQ(reject->reason, 24);

  // The response is 400 bytes long, which decodes here, while the malformed test shows one byte
  // more is refused.
  OfflinePong pong{42, 0xDEADBEEF, Bytes(400, 'x')};
  const Bytes p = WireFormat::encodeOfflinePong(pong);
  ASSERT_TRUE(WireFormat::isOffline(p.data(), p.size()));
  const auto pongBack = WireFormat::decodeOfflinePong(p.data(), p.size());
  ASSERT_TRUE(pongBack);
  EXPECT_EQ(pongBack->response.size(), 400u);
}

TEST(WireFormat, MalformedFramesAreRejected) {
  const Bytes hello = WireFormat::encodeHello(Hello{kProtocolMagic, kProtocolVersion, 1, 2, "pw"});
  const Bytes ping = WireFormat::encodeOfflinePing(OfflinePing{true, 5, 6});
  Bytes pongTooLong = WireFormat::encodeOfflinePong(OfflinePong{1, 2, Bytes(400, 'a')});
  pongTooLong.push_back('b');
  Bytes badFlag = ping;
  // Writes 7 into the byte just past the offline prefix and its first byte, which the case treats
  // as the ping's flag.
  badFlag[kOfflinePrefixSize + 1] = 7;

  struct Case {
    std::string name;
    Bytes bytes;
    // Only captureless lambdas convert to this plain function pointer, so the decoder lambdas
    // below must capture nothing.
    bool (*decodes)(const Bytes&);
  };
  auto hello_ = [](const Bytes& b) { return WireFormat::decodeHello(b.data(), b.size()).has_value(); };
  auto offlinePing = [](const Bytes& b) {
    return WireFormat::decodeOfflinePing(b.data(), b.size()).has_value();
  };
  auto offlinePong = [](const Bytes& b) {
    return WireFormat::decodeOfflinePong(b.data(), b.size()).has_value();
  };
  auto welcome = [](const Bytes& b) { return WireFormat::decodeWelcome(b.data(), b.size()).has_value(); };
  const Case cases[] = {
      {"empty hello", {}, hello_},
      {"hello cut inside the password", Bytes(hello.begin(), hello.end() - 1), hello_},
      {"hello with trailing bytes",
       [&] {
         Bytes b = hello;
         b.push_back(0);
         return b;
       }(),
       hello_},
      {"hello whose password length passes the end",
       [&] {
         Bytes b = hello;
         // Offset 22 depends on the Hello layout: if the fields before the password change, this
         // write may hit another field and the case would fail for a different reason.
         b[22] = 250;
         return b;
       }(),
       hello_},
      {"welcome given a hello", hello, welcome},
      {"offline ping cut short", Bytes(ping.begin(), ping.end() - 2), offlinePing},
      {"offline ping with a flag of 7", badFlag, offlinePing},
      {"offline pong with 401 response bytes", pongTooLong, offlinePong},
      {"offline pong given a ping", ping, offlinePong},
  };
  // All cases share one expectation, so SCOPED_TRACE names the case that failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.decodes(c.bytes));
  }
}

} // namespace
