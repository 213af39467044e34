#pragma once
#include <atomic>
#include <cstdint>

#include "net/SocketLayerOverride.h"
#include "online/CSteamID.h"

class VantelNetworkManager;

// Carries the transport's datagrams of an online session as peer-to-peer
// packets of the online services (channel 0): datagrams to a fake address of
// the network manager's peer table go to that entry's user, packets from a
// user of the table come in from that entry's fake address. Called on the
// transport's network threads; it only reads the peer table, which the main
// thread writes while no override is installed.
class VantelSocketLayerOverride : public RakNet::SocketLayerOverride {
public:
  explicit VantelSocketLayerOverride(VantelNetworkManager& owner) : m_owner(owner) {}

  int SendTo(RakNet::SocketHandle socket, const char* data, int length, const RakNet::SystemAddress& to) override;
  int RecvFrom(RakNet::SocketHandle socket, char* buffer, RakNet::SystemAddress* from) override;

  // The largest datagram a peer-to-peer packet carries.
  static constexpr int MAX_LENGTH = 1200;

  // A join request that came in while the override was installed (the host
  // answered someone who then did not connect, or who is trying again); it
  // is no datagram of the transport. Invalid when none came since the last
  // call.
  CSteamID takeJoinRequest() { return CSteamID(m_joinRequest.exchange(0)); }

private:
  VantelNetworkManager& m_owner;
  std::atomic<std::uint64_t> m_joinRequest{0};
};
