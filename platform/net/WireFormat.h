#pragma once
// The layer's own protocol. Both ends run this code, so the format is ours;
// what the game sees (delivered bytes, ids, GUIDs, times) does not depend on it.
//
// Inside an ENet connection every ENet packet is a frame whose first byte is
// its kind. Offline traffic (unconnected ping and pong) travels as raw UDP
// datagrams on the same socket, marked by a prefix whose first two bytes name
// ENet peer id 0xFFE, which ENet ignores.
//
// Every decoder checks the exact length and returns nothing for a malformed
// frame; no length read from the wire is trusted beyond the bytes present.

#include "net/NetTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RakNet::wire {

enum FrameKind : unsigned char {
  kHello = 1,   // connector -> acceptor: protocol, GUID, time, password
  kWelcome = 2, // acceptor -> connector: GUID, echoed time, acceptor time
  kConfirm = 3, // connector -> acceptor: echoed time, connector time
  kReject = 4,  // acceptor -> connector: the message id of the refusal, acceptor GUID
  kPing = 5,
  kPong = 6,
  kUser = 7,   // the application's bytes follow
  kPlugin = 8, // a plug-in's bytes follow
};

constexpr std::uint32_t kProtocolMagic = 0x54564E4Cu; // ENet connect data and hello tag
constexpr std::uint8_t kProtocolVersion = 1;
constexpr std::uint32_t kCloseData = 0x434C4F53u; // ENet disconnect data of a graceful close
constexpr std::size_t kMaxPasswordLength = 255;
constexpr std::size_t kMaxOfflineResponse = 400;
constexpr std::size_t kOfflinePrefixSize = 4;

struct Hello {
  std::uint32_t magic = 0;
  std::uint8_t version = 0;
  std::uint64_t guid = 0;
  Time time = 0;
  std::string password;
};
struct Welcome {
  std::uint64_t guid = 0;
  Time echo = 0;
  Time time = 0;
};
struct TimePair { // confirm, ping reply
  Time echo = 0;
  Time time = 0;
};
struct Reject {
  std::uint8_t reason = 0;
  std::uint64_t guid = 0;
};
struct OfflinePing {
  bool onlyIfAccepting = false;
  std::uint32_t time = 0;
  std::uint64_t guid = 0;
};
struct OfflinePong {
  std::uint64_t guid = 0;
  std::uint32_t time = 0;
  std::vector<unsigned char> response;
};

using Bytes = std::vector<unsigned char>;

class WireFormat {
public:
  static Bytes encodeHello(const Hello& hello);
  static Bytes encodeWelcome(const Welcome& welcome);
  static Bytes encodeConfirm(const TimePair& confirm);
  static Bytes encodeReject(const Reject& reject);
  static Bytes encodePing(Time time);
  static Bytes encodePong(const TimePair& pong);

  static std::optional<Hello> decodeHello(const unsigned char* data, std::size_t length);
  static std::optional<Welcome> decodeWelcome(const unsigned char* data, std::size_t length);
  static std::optional<TimePair> decodeConfirm(const unsigned char* data, std::size_t length);
  static std::optional<Reject> decodeReject(const unsigned char* data, std::size_t length);
  static std::optional<Time> decodePing(const unsigned char* data, std::size_t length);
  static std::optional<TimePair> decodePong(const unsigned char* data, std::size_t length);

  static bool isOffline(const unsigned char* data, std::size_t length);
  static Bytes encodeOfflinePing(const OfflinePing& ping);
  static Bytes encodeOfflinePong(const OfflinePong& pong);
  static std::optional<OfflinePing> decodeOfflinePing(const unsigned char* data, std::size_t length);
  static std::optional<OfflinePong> decodeOfflinePong(const unsigned char* data, std::size_t length);
};

} // namespace RakNet::wire
