/*
 * Process-wide socket helpers for IPv4 only. The override lives in OverrideRegistry, so every peer
 * reads the same one. IsPortInUse probes a port by binding a throwaway socket and closing it at
 * once. SendTo is the plain sendto path, used for addresses no override handles.
 */
#include "net/SocketLayer.h"

#include "net/ConnectDatagram.h"
#include "net/OverrideRegistry.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <unistd.h>

namespace RakNet {

void SocketLayer::SetSocketLayerOverride(SocketLayerOverride* override) {
  OverrideRegistry::instance().set(override);
}

SocketLayerOverride* SocketLayer::GetSocketLayerOverride() {
  return OverrideRegistry::instance().get();
}

bool SocketLayer::IsPortInUse(unsigned short port, const char* hostAddress, unsigned short socketFamily,
                              int socketType) {
  // Any other family is reported as in use, so a caller looking for a free port never picks one
  // this layer cannot carry.
  if (socketFamily != AF_INET) {
    return true; // only IPv4 is carried
  }
  const int fd = ::socket(AF_INET, socketType, 0);
  if (fd < 0) {
    return true;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  // A null or empty host keeps INADDR_ANY; text that inet_pton rejects also counts as in use.
  if (hostAddress != nullptr && *hostAddress != '\0' &&
      inet_pton(AF_INET, hostAddress, &address.sin_addr) != 1) {
    ::close(fd);
    return true;
  }
  const bool inUse = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0;
  ::close(fd);
  return inUse;
}

int SocketLayer::SendTo(SocketHandle socket, const char* data, int length, const SystemAddress& to) {
  if (data == nullptr || length <= 0) {
    return -1;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(to.GetPort());
  address.sin_addr.s_addr = to.ipv4NetworkOrder();
  // MSG_NOSIGNAL keeps a failing send from raising SIGPIPE, and any negative result becomes -1,
  // which meets the override's "0 or less on failure" contract.
  const ssize_t sent = ::sendto(socket, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                                reinterpret_cast<sockaddr*>(&address), sizeof(address));
  return sent < 0 ? -1 : static_cast<int>(sent);
}

bool SocketLayer::IsConnectionAttempt(const char* data, int length) {
  // Null data and non-positive lengths are refused first, because a negative int cast to size_t
  // would become huge.
  return data != nullptr && length > 0 &&
         isConnectionAttempt(reinterpret_cast<const unsigned char*>(data), static_cast<std::size_t>(length));
}

} // namespace RakNet
