#pragma once
#include "online/CSteamID.h"
#include "online/SteamTypes.h"
#include <cstdint>

namespace online {
class OnlineService;
}

// Peer-to-peer packets between processes of one hub, over local sockets.
// Packets hold at most 1200 bytes and arrive whole and in order. A packet
// from a user without a session is held and P2PSessionRequest_t is delivered;
// AcceptP2PSessionWithUser (or sending to that user) releases it. These calls
// may come from any thread.
class ISteamNetworking {
public:
  static constexpr std::uint32_t kMaxPacketSize = 1200;

  // False for a packet over 1200 bytes or a user that is not running on this hub.
  bool SendP2PPacket(CSteamID user, const void* data, std::uint32_t size, EP2PSend sendType, int channel = 0);
  bool IsP2PPacketAvailable(std::uint32_t* size, int channel = 0);
  // False (and the packet stays) when it does not fit into `capacity`.
  bool ReadP2PPacket(void* dest, std::uint32_t capacity, std::uint32_t* size, CSteamID* remote,
                     int channel = 0);
  bool AcceptP2PSessionWithUser(CSteamID user);
  bool CloseP2PSessionWithUser(CSteamID user);

private:
  friend class online::OnlineService;
  explicit ISteamNetworking(online::OnlineService& service) : m_service(service) {}
  online::OnlineService& m_service;
};
