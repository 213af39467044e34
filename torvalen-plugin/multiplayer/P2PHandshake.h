#pragma once
// The join handshake of an online session, sent peer-to-peer on channel 0
// before the transport's connection exists: the joining machine asks the
// host (a join request), the host answers (a join answer). Each message is
// one 4-byte packet holding a 32-bit integer in the sender's byte order.
//
// Channel 0 also carries the transport's datagrams, so a machine waiting
// for a handshake message may find other packets there (a former joiner's
// datagrams, a stranger's bytes): it reads every waiting packet whole and
// drops all but the message it waits for.
#include <cstdint>
#include <vector>

#include "online/CSteamID.h"

namespace P2PHandshake {

constexpr std::int32_t JoinRequest = 1;
constexpr std::int32_t JoinAnswer = 2;
constexpr std::uint32_t MessageSize = 4;
// The largest packet the channel carries.
constexpr std::uint32_t MaxPacketSize = 1200;

// The bytes of one message.
std::vector<unsigned char> encode(std::int32_t message);

// Whether one packet is the message `wanted` from `expected` (from anyone
// when `expected` is not a valid id).
bool isMessage(const unsigned char* data, std::uint32_t size, CSteamID sender, CSteamID expected,
               std::int32_t wanted);

// Where the waiting packets come from.
class PacketSource {
public:
  virtual ~PacketSource() = default;
  // The next waiting packet and its sender; false when none waits.
  virtual bool next(std::vector<unsigned char>& packet, CSteamID& sender) = 0;
};

// Reads the waiting packets until one is the message `wanted` from
// `expected`; the packets before it are dropped, those after it stay. The
// sender of the message, or an invalid id when none came.
CSteamID take(PacketSource& source, CSteamID expected, std::int32_t wanted);

// The waiting packets of peer-to-peer channel 0 of the online services, at
// most `budget` of them (the rest wait for another source): a sender that
// never stops must not hold the caller.
class ChannelZero : public PacketSource {
public:
  explicit ChannelZero(int budget) : m_budget(budget) {}
  bool next(std::vector<unsigned char>& packet, CSteamID& sender) override;

private:
  int m_budget;
};

} // namespace P2PHandshake
