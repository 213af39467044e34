/*
 * Reads ENet's datagram header by hand to find a connect command addressed to the reserved no-peer
 * id. readConnectDatagram then copies out the connection id. isConnectionAttempt also checks the
 * length, the layer's magic in the connect data, and the CRC32.
 */
#include "net/ConnectDatagram.h"

#include "net/SocketLayerOverride.h"
#include "net/WireFormat.h"

#include <arpa/inet.h>
#include <cstring>
#include <enet/enet.h>

namespace RakNet {

namespace {

// Where the connect command starts; 0 when the datagram is none.
std::size_t connectCommandAt(const unsigned char* data, std::size_t length, bool checksum) {
  if (data == nullptr || length < sizeof(enet_uint16)) {
    return 0;
  }
  // The header is big-endian on the wire, so it is assembled byte by byte.
  const enet_uint16 header = static_cast<enet_uint16>((data[0] << 8) | data[1]);
  std::size_t offset = sizeof(enet_uint16);
  // The optional sent-time field adds 2 bytes and a checksum adds 4. A header with both puts the
  // command at 2 + 2 + 4 = 8.
  if ((header & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0) {
    offset += sizeof(enet_uint16);
  }
  if (checksum) {
    offset += sizeof(enet_uint32);
  }
  const enet_uint16 peerId =
      header &
      static_cast<enet_uint16>(~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK));
  if (peerId != ENET_PROTOCOL_MAXIMUM_PEER_ID || (header & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0 ||
      length <= offset || (data[offset] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) {
    // Using 0 for "none" is unambiguous, because a command always starts after the 2-byte header.
    return 0;
  }
  return offset;
}

} // namespace

bool readConnectDatagram(const unsigned char* data, std::size_t length, bool checksum,
                         std::uint32_t& connectId) {
  const std::size_t offset = connectCommandAt(data, length, checksum);
  if (offset == 0) {
    return false;
  }
  const std::size_t at = offset + offsetof(ENetProtocolConnect, connectID);
  if (length < at + sizeof(enet_uint32)) {
    return false;
  }
  // Copied as raw bytes with no byte-order conversion.
  std::memcpy(&connectId, data + at, sizeof(connectId));
  return true;
}

bool isConnectionAttempt(const unsigned char* data, std::size_t length) {
  // The transport's hosts always checksum their datagrams.
  const std::size_t offset = connectCommandAt(data, length, true);
  if (offset == 0 || length < offset + sizeof(ENetProtocolConnect) ||
      length > static_cast<std::size_t>(SocketLayerOverride::kReceiveBufferSize)) {
    return false;
  }
  enet_uint32 connectData = 0;
  std::memcpy(&connectData, data + offset + offsetof(ENetProtocolConnect, data), sizeof(connectData));
  if (ntohl(connectData) != wire::kProtocolMagic) {
    return false;
  }
  // ENet sums a datagram with its checksum field holding 0 while no peer
  // id is assigned.
  unsigned char copy[SocketLayerOverride::kReceiveBufferSize];
  std::memcpy(copy, data, length);
  // Because the checksum is assumed present here, its 4-byte field lies directly before the
  // command.
  const std::size_t checksumAt = offset - sizeof(enet_uint32);
  enet_uint32 sent = 0;
  std::memcpy(&sent, copy + checksumAt, sizeof(sent));
  std::memset(copy + checksumAt, 0, sizeof(enet_uint32));
  ENetBuffer buffer;
  buffer.data = copy;
  buffer.dataLength = length;
  // Both the stored value and the computed sum are compared in the same in-memory byte order.
  return enet_crc32(&buffer, 1) == sent;
}

} // namespace RakNet
