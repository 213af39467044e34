#pragma once
// Process-wide socket services: the socket-layer override, the port probe and
// the ordinary datagram send.

#include "net/SocketLayerOverride.h"

#include <sys/socket.h>

namespace RakNet {

class SocketLayer {
public:
  // Installs (or with null removes) the override for every peer of the process.
  // Returns once no network thread uses the previous override any more.
  static void SetSocketLayerOverride(SocketLayerOverride* override);
  static SocketLayerOverride* GetSocketLayerOverride();

  // True when a socket of that type cannot be bound to the port.
  static bool IsPortInUse(unsigned short port, const char* hostAddress = nullptr,
                          unsigned short socketFamily = AF_INET, int socketType = SOCK_DGRAM);

  // The ordinary send of one datagram on a peer's socket; bytes sent or -1.
  static int SendTo(SocketHandle socket, const char* data, int length, const SystemAddress& to);

  // Whether a datagram that reached an override is a peer's attempt to open
  // a connection (any other datagram of the transport, or anything else, is
  // not).
  static bool IsConnectionAttempt(const char* data, int length);
};

} // namespace RakNet
