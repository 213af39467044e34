/*
 * Encodes and decodes the handshake, ping and offline frames with BitStream. Each encoder writes a
 * kind byte and then its fields in a fixed order, and copies the used bytes into a Bytes vector.
 * Each decoder wraps the input in a FrameReader, checks the kind and reads the same fields in the
 * same order. It rejects the frame unless every bit was consumed. Offline datagrams carry
 * kOfflinePrefix before their kind byte; isOffline checks it, and the offline decoders parse only
 * what follows it.
 */
#include "net/WireFormat.h"

#include "net/BitStream.h"

#include <cstring>

namespace RakNet::wire {

namespace {

constexpr unsigned char kOfflinePrefix[kOfflinePrefixSize] = {0x0F, 0xFE, 'T', 'V'};
constexpr unsigned char kOfflinePing = 1;
constexpr unsigned char kOfflinePong = 2;

Bytes toBytes(const BitStream& stream) {
  return Bytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// A read-only stream over a frame, positioned after its first byte when that
// byte is the expected kind.
struct FrameReader {
  // A null pointer or an input of 2^24 bytes or more becomes an empty stream, so the first
  // expectKind fails and the decoder returns nothing. The const_cast only satisfies the BitStream
  // constructor; this reader never writes through it.
  FrameReader(const unsigned char* data, std::size_t length)
      : stream(const_cast<unsigned char*>(data),
               data != nullptr && length < (1u << 24) ? static_cast<unsigned>(length) : 0, false) {}
  bool expectKind(unsigned char kind) {
    unsigned char first = 0;
    return stream.Read(first) && first == kind;
  }
  // Decoders use this to reject any trailing bytes after the last field.
  bool atEnd() const { return stream.GetNumberOfUnreadBits() == 0; }
  BitStream stream;
};

} // namespace

Bytes WireFormat::encodeHello(const Hello& hello) {
  BitStream s;
  s.Write(static_cast<unsigned char>(kHello));
  s.Write(hello.magic);
  s.Write(hello.version);
  s.Write(hello.guid);
  s.Write(hello.time);
  // Passwords are cut to 255 bytes so their length fits in the single byte written next; the
  // receiver sees the truncated password.
  const std::size_t length =
      hello.password.size() > kMaxPasswordLength ? kMaxPasswordLength : hello.password.size();
  s.Write(static_cast<std::uint8_t>(length));
  s.Write(hello.password.data(), static_cast<unsigned>(length));
  return toBytes(s);
}

Bytes WireFormat::encodeWelcome(const Welcome& welcome) {
  BitStream s;
  s.Write(static_cast<unsigned char>(kWelcome));
  s.Write(welcome.guid);
  s.Write(welcome.echo);
  s.Write(welcome.time);
  return toBytes(s);
}

namespace {
Bytes encodeTimePair(unsigned char kind, const TimePair& pair) {
  BitStream s;
  s.Write(kind);
  s.Write(pair.echo);
  s.Write(pair.time);
  return toBytes(s);
}
// Shared by confirm and pong, which differ only in their kind byte.
std::optional<TimePair> decodeTimePair(unsigned char kind, const unsigned char* data, std::size_t length) {
  FrameReader r(data, length);
  TimePair pair;
  if (!r.expectKind(kind) || !r.stream.Read(pair.echo) || !r.stream.Read(pair.time) || !r.atEnd()) {
    return std::nullopt;
  }
  return pair;
}
} // namespace

Bytes WireFormat::encodeConfirm(const TimePair& confirm) {
  return encodeTimePair(kConfirm, confirm);
}
Bytes WireFormat::encodePong(const TimePair& pong) {
  return encodeTimePair(kPong, pong);
}

Bytes WireFormat::encodeReject(const Reject& reject) {
  BitStream s;
  s.Write(static_cast<unsigned char>(kReject));
  s.Write(reject.reason);
  s.Write(reject.guid);
  return toBytes(s);
}

Bytes WireFormat::encodePing(Time time) {
  BitStream s;
  s.Write(static_cast<unsigned char>(kPing));
  s.Write(time);
  return toBytes(s);
}

std::optional<Hello> WireFormat::decodeHello(const unsigned char* data, std::size_t length) {
  FrameReader r(data, length);
  Hello hello;
  std::uint8_t passwordLength = 0;
  if (!r.expectKind(kHello) || !r.stream.Read(hello.magic) || !r.stream.Read(hello.version) ||
      !r.stream.Read(hello.guid) || !r.stream.Read(hello.time) || !r.stream.Read(passwordLength)) {
    return std::nullopt;
  }
  // The length byte is at most 255. The read below fails, and the frame is dropped, when fewer
  // bytes remain than the length claims.
  hello.password.resize(passwordLength);
  if (!r.stream.Read(hello.password.data(), passwordLength) || !r.atEnd()) {
    return std::nullopt;
  }
  return hello;
}

std::optional<Welcome> WireFormat::decodeWelcome(const unsigned char* data, std::size_t length) {
  FrameReader r(data, length);
  Welcome w;
  if (!r.expectKind(kWelcome) || !r.stream.Read(w.guid) || !r.stream.Read(w.echo) || !r.stream.Read(w.time) ||
      !r.atEnd()) {
    return std::nullopt;
  }
  return w;
}

std::optional<TimePair> WireFormat::decodeConfirm(const unsigned char* data, std::size_t length) {
  return decodeTimePair(kConfirm, data, length);
}

std::optional<TimePair> WireFormat::decodePong(const unsigned char* data, std::size_t length) {
  return decodeTimePair(kPong, data, length);
}

std::optional<Reject> WireFormat::decodeReject(const unsigned char* data, std::size_t length) {
  FrameReader r(data, length);
  Reject reject;
  if (!r.expectKind(kReject) || !r.stream.Read(reject.reason) || !r.stream.Read(reject.guid) || !r.atEnd()) {
    return std::nullopt;
  }
  return reject;
}

std::optional<Time> WireFormat::decodePing(const unsigned char* data, std::size_t length) {
  FrameReader r(data, length);
  Time time = 0;
  if (!r.expectKind(kPing) || !r.stream.Read(time) || !r.atEnd()) {
    return std::nullopt;
  }
  return time;
}

bool WireFormat::isOffline(const unsigned char* data, std::size_t length) {
  // The datagram must be strictly longer than the prefix, so a bare 4-byte prefix is not offline
  // traffic.
  return data != nullptr && length > kOfflinePrefixSize &&
         std::memcmp(data, kOfflinePrefix, kOfflinePrefixSize) == 0;
}

Bytes WireFormat::encodeOfflinePing(const OfflinePing& ping) {
  BitStream s;
  s.Write(kOfflinePrefix, kOfflinePrefixSize);
  s.Write(kOfflinePing);
  // The flag travels as a whole byte; decodeOfflinePing accepts only 0 or 1.
  s.Write(static_cast<std::uint8_t>(ping.onlyIfAccepting ? 1 : 0));
  s.Write(ping.time);
  s.Write(ping.guid);
  return toBytes(s);
}

Bytes WireFormat::encodeOfflinePong(const OfflinePong& pong) {
  BitStream s;
  s.Write(kOfflinePrefix, kOfflinePrefixSize);
  s.Write(kOfflinePong);
  s.Write(pong.guid);
  s.Write(pong.time);
  const std::size_t length =
      pong.response.size() > kMaxOfflineResponse ? kMaxOfflineResponse : pong.response.size();
  // The response has no length field; decodeOfflinePong takes every byte after the time.
  s.Write(pong.response.data(), static_cast<unsigned>(length));
  return toBytes(s);
}

std::optional<OfflinePing> WireFormat::decodeOfflinePing(const unsigned char* data, std::size_t length) {
  if (!isOffline(data, length)) {
    return std::nullopt;
  }
  FrameReader r(data + kOfflinePrefixSize, length - kOfflinePrefixSize);
  OfflinePing ping;
  std::uint8_t flag = 0;
  if (!r.expectKind(kOfflinePing) || !r.stream.Read(flag) || flag > 1 || !r.stream.Read(ping.time) ||
      !r.stream.Read(ping.guid) || !r.atEnd()) {
    return std::nullopt;
  }
  ping.onlyIfAccepting = flag == 1;
  return ping;
}

std::optional<OfflinePong> WireFormat::decodeOfflinePong(const unsigned char* data, std::size_t length) {
  if (!isOffline(data, length)) {
    return std::nullopt;
  }
  FrameReader r(data + kOfflinePrefixSize, length - kOfflinePrefixSize);
  OfflinePong pong;
  if (!r.expectKind(kOfflinePong) || !r.stream.Read(pong.guid) || !r.stream.Read(pong.time)) {
    return std::nullopt;
  }
  // Every field before this point is whole bytes, so the unread bits divide evenly by 8. A 27-byte
  // datagram holds 4 prefix bytes, 1 kind byte, 8 guid bytes and 4 time bytes, which leaves 10
  // response bytes.
  const std::size_t rest = r.stream.GetNumberOfUnreadBits() / 8;
  if (rest > kMaxOfflineResponse) {
    return std::nullopt;
  }
  pong.response.resize(rest);
  // The result is not checked because exactly rest bytes are known to remain.
  r.stream.Read(pong.response.data(), static_cast<unsigned>(rest));
  return pong;
}

} // namespace RakNet::wire
