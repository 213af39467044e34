#pragma once
// Scalar types shared by the whole transport layer.

#include <cstdint>

namespace RakNet {

// Milliseconds of the layer's clock (64 bits) and its 32-bit short form.
using Time = std::uint64_t;
using TimeMS = std::uint32_t;
// Bit counts inside a BitStream.
using BitSize_t = std::uint32_t;
// Ids of networked objects (NetworkIDManager).
using NetworkID = std::uint64_t;
// The first byte of every delivered packet.
using MessageID = unsigned char;
// Replica manager worlds; only world 0 exists.
using WorldId = unsigned char;

constexpr NetworkID UNASSIGNED_NETWORK_ID = ~NetworkID{0};

} // namespace RakNet
