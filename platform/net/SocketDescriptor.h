#pragma once
// The local socket a peer binds in Startup: a port (0 lets the system choose)
// and optionally the local address to bind (empty: every interface).

#include <cstring>

namespace RakNet {

struct SocketDescriptor {
  SocketDescriptor() = default;
  SocketDescriptor(unsigned short localPort, const char* localAddress) : port(localPort) {
    if (localAddress != nullptr) {
      std::strncpy(hostAddress, localAddress, sizeof(hostAddress) - 1);
    }
  }

  unsigned short port = 0;
  char hostAddress[32] = {};
};

} // namespace RakNet
