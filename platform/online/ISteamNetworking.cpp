/*
 * Forwards each peer-to-peer call to the service's transport, which holds the packets and the
 * sessions. The send type argument is not passed on, so every packet is sent the same way whatever
 * type is asked for.
 */
#include "online/ISteamNetworking.h"
#include "online/internal/OnlineService.h"
#include "online/internal/P2PTransport.h"

bool ISteamNetworking::SendP2PPacket(CSteamID user, const void* data, std::uint32_t size, EP2PSend,
                                     int channel) {
  return m_service.p2p().send(user, data, size, channel);
}

bool ISteamNetworking::IsP2PPacketAvailable(std::uint32_t* size, int channel) {
  return m_service.p2p().available(size, channel);
}

bool ISteamNetworking::ReadP2PPacket(void* dest, std::uint32_t capacity, std::uint32_t* size,
                                     CSteamID* remote, int channel) {
  return m_service.p2p().read(dest, capacity, size, remote, channel);
}

bool ISteamNetworking::AcceptP2PSessionWithUser(CSteamID user) {
  return m_service.p2p().accept(user);
}

bool ISteamNetworking::CloseP2PSessionWithUser(CSteamID user) {
  return m_service.p2p().close(user);
}
