/*
 * Builds and recognises the 4-byte handshake messages and reads packets until the wanted one
 * arrives. take pulls packets from any PacketSource, and ChannelZero is the source that reads
 * channel 0 of the online service.
 */
#include "multiplayer/P2PHandshake.h"

#include <cstring>

#include "online/SteamApi.h"

namespace P2PHandshake {

std::vector<unsigned char> encode(std::int32_t message) {
  std::vector<unsigned char> bytes(MessageSize);
  std::memcpy(bytes.data(), &message, MessageSize);
  return bytes;
}

bool isMessage(const unsigned char* data, std::uint32_t size, CSteamID sender, CSteamID expected,
               std::int32_t wanted) {
  if (!data || size != MessageSize)
    return false;
  if (expected.IsValid() && sender != expected)
    return false;
  std::int32_t value = 0;
  std::memcpy(&value, data, MessageSize);
  return value == wanted;
}

CSteamID take(PacketSource& source, CSteamID expected, std::int32_t wanted) {
  std::vector<unsigned char> packet;
  CSteamID sender;
  // Each packet read here that does not match is gone; the loop also ends when the source has
  // nothing left or a read fails.
  while (source.next(packet, sender)) {
    if (isMessage(packet.data(), static_cast<std::uint32_t>(packet.size()), sender, expected, wanted))
      return sender;
  }
  return CSteamID();
}

bool ChannelZero::next(std::vector<unsigned char>& packet, CSteamID& sender) {
  ISteamNetworking* networking = SteamNetworking();
  std::uint32_t size = 0;
  if (m_budget <= 0 || !networking || !networking->IsP2PPacketAvailable(&size, 0))
    return false;
  // The budget is spent before reading, so a failed read also counts against it.
  --m_budget;
  // Sized to the largest packet, then trimmed to the bytes actually read.
  packet.assign(MaxPacketSize, 0);
  std::uint32_t read = 0;
  if (!networking->ReadP2PPacket(packet.data(), MaxPacketSize, &read, &sender, 0))
    return false;
  packet.resize(read);
  return true;
}

} // namespace P2PHandshake
