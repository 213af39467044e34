#include "multiplayer/VantelSocketLayerOverride.h"

#include "engine/Vision.h"
#include "multiplayer/P2PHandshake.h"
#include "multiplayer/VantelNetworkManager.h"
#include "net/SocketLayer.h"
#include "online/SteamApi.h"

int VantelSocketLayerOverride::SendTo(RakNet::SocketHandle socket, const char* data, int length,
                                      const RakNet::SystemAddress& to) {
  if (length > MAX_LENGTH)
    Vision::Error.Warning("RAKNET SendTo mit zu grosser length! (length: %i  max_lenght: %i)", length, MAX_LENGTH);
  CSteamID user;
  if (!m_owner.getPeerUser(to, user))
    return RakNet::SocketLayer::SendTo(socket, data, length, to);
  ISteamNetworking* networking = SteamNetworking();
  if (!networking || length < 0 ||
      !networking->SendP2PPacket(user, data, static_cast<std::uint32_t>(length), k_EP2PSendReliable, 0))
    return 0;
  return length;
}

std::vector<CSteamID> VantelSocketLayerOverride::takeJoinRequests() {
  std::lock_guard lock(m_requestsMutex);
  std::vector<CSteamID> requests;
  requests.swap(m_requests);
  m_requesters.clear();
  return requests;
}

int VantelSocketLayerOverride::RecvFrom(RakNet::SocketHandle, char* buffer, RakNet::SystemAddress* from) {
  ISteamNetworking* networking = SteamNetworking();
  if (!networking || !buffer || !from)
    return 0;
  // Packets of users outside the session are dropped: only the other
  // machine of the session speaks to the transport.
  for (int strays = 0; strays < 16; ++strays) {
    std::uint32_t size = 0;
    if (!networking->IsP2PPacketAvailable(&size, 0))
      return 0;
    CSteamID sender;
    if (!networking->ReadP2PPacket(buffer, MAX_LENGTH, &size, &sender, 0))
      return 0;
    RakNet::SystemAddress address;
    const bool peer = m_owner.getPeerAddress(sender, address);
    if (!peer && isOtherMachineIn()) {
      // Everything else it sent goes with it, at once (a flood of thousands
      // would otherwise stand in front of the other machine's packets).
      networking->CloseP2PSessionWithUser(sender);
      continue;
    }
    // The transport never sends a datagram this small.
    if (P2PHandshake::isMessage(reinterpret_cast<const unsigned char*>(buffer), size, sender, CSteamID(),
                                P2PHandshake::JoinRequest)) {
      std::lock_guard lock(m_requestsMutex);
      if (m_requests.size() < MAX_REQUESTERS && m_requesters.insert(sender).second)
        m_requests.push_back(sender);
      continue;
    }
    if (peer) {
      *from = address;
      if (RakNet::SocketLayer::IsConnectionAttempt(buffer, static_cast<int>(size)))
        m_heard.store(sender.ConvertToUint64(), std::memory_order_release);
      return static_cast<int>(size);
    }
  }
  return 0;
}
