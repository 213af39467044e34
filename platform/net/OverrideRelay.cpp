/*
 * Wraps one nonblocking UDP socket bound to a free port on the given address. forward sends a
 * datagram to the peer's own socket. take returns only datagrams that came from that socket.
 */
#include "net/OverrideRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace RakNet {

namespace {
sockaddr_in toSockaddr(const SystemAddress& address) {
  sockaddr_in out{};
  out.sin_family = AF_INET;
  out.sin_port = htons(address.GetPort());
  out.sin_addr.s_addr = address.ipv4NetworkOrder();
  return out;
}
} // namespace

std::unique_ptr<OverrideRelay> OverrideRelay::open(std::uint32_t ipNetworkOrder,
                                                   const SystemAddress& remote) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return nullptr;
  }
  sockaddr_in address{};
  // Port 0 lets the kernel choose a free port, which getsockname then reads back into address.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = ipNetworkOrder;
  socklen_t size = sizeof(address);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    return nullptr;
  }
  const SystemAddress local = SystemAddress::fromIpv4(ipNetworkOrder, ntohs(address.sin_port));
  return std::unique_ptr<OverrideRelay>(new OverrideRelay(fd, local, remote));
}

OverrideRelay::OverrideRelay(int fd, const SystemAddress& local, const SystemAddress& remote)
    : fd_(fd), local_(local), remote_(remote) {}

OverrideRelay::~OverrideRelay() {
  ::close(fd_);
}

bool OverrideRelay::forward(const unsigned char* data, std::size_t length, const SystemAddress& peerSocket) {
  const sockaddr_in to = toSockaddr(peerSocket);
  // A partial send counts as failure.
  return ::sendto(fd_, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) ==
         static_cast<ssize_t>(length);
}

int OverrideRelay::take(unsigned char* buffer, std::size_t capacity, const SystemAddress& peerSocket) {
  for (;;) {
    sockaddr_in from{};
    socklen_t size = sizeof(from);
    const ssize_t got =
        ::recvfrom(fd_, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &size);
    if (got <= 0) {
      // An error, including nothing waiting on the nonblocking socket, returns 0; so does an empty
      // datagram.
      return 0;
    }
    // Only the peer's own socket talks to a relay; anything else is dropped.
    if (SystemAddress::fromIpv4(from.sin_addr.s_addr, ntohs(from.sin_port)) != peerSocket ||
        static_cast<std::size_t>(got) > capacity) {
      // A rejected datagram is skipped, and the loop reads the next one until the queue is empty.
      continue;
    }
    return static_cast<int>(got);
  }
}

} // namespace RakNet
