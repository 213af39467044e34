#pragma once
// The datagram with which ENet opens a connection: its connect command,
// addressed to no peer yet.

#include <cstddef>
#include <cstdint>

namespace RakNet {

// For a datagram that opens a new ENet connection (a connect command
// addressed to no peer yet): true, with the connection's id as ENet keeps it
// (the bytes as they came). `checksum`: the datagram carries ENet's checksum
// after its header. Anything else, or a connect command cut short: false.
bool readConnectDatagram(const unsigned char* data, std::size_t length, bool checksum,
                         std::uint32_t& connectId);

// Whether the datagram is a connection attempt of this transport: a whole
// connect command whose checksum holds and which carries the layer's own
// connect data. Any other datagram (one of a connection under way, a
// stranger's bytes) is not.
bool isConnectionAttempt(const unsigned char* data, std::size_t length);

} // namespace RakNet
