#pragma once
// One relay socket of a peer whose datagrams go through the socket-layer
// override. ENet talks to the relay's local address as if it were the remote;
// the network thread hands what ENet sends to the relay to the override, and
// injects what the override receives from the remote through the relay.

#include "net/NetTypes.h"
#include "net/SystemAddress.h"

#include <cstddef>
#include <memory>

namespace RakNet {

class OverrideRelay {
public:
  // A relay bound to ip (network order) on a free port, standing for remote.
  static std::unique_ptr<OverrideRelay> open(std::uint32_t ipNetworkOrder, const SystemAddress& remote);
  ~OverrideRelay();
  OverrideRelay(const OverrideRelay&) = delete;
  OverrideRelay& operator=(const OverrideRelay&) = delete;

  int handle() const { return fd_; }
  // The address ENet sees for the remote.
  const SystemAddress& localAddress() const { return local_; }
  // The remote as the game sees it.
  const SystemAddress& remote() const { return remote_; }

  // Passes a datagram from the remote on to the peer's own socket.
  bool forward(const unsigned char* data, std::size_t length, const SystemAddress& peerSocket);
  // One datagram sent to the relay by the peer's socket; 0 when none waits.
  int take(unsigned char* buffer, std::size_t capacity, const SystemAddress& peerSocket);

  bool existedBeforeOverride = false; // made for a connection that predates the override
  Time lastUsed = 0;

private:
  OverrideRelay(int fd, const SystemAddress& local, const SystemAddress& remote);

  int fd_;
  SystemAddress local_;
  SystemAddress remote_;
};

} // namespace RakNet
