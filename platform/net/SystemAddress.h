#pragma once
// An IPv4 UDP endpoint: the address of a remote system as the game sees it.
// Default-constructed it equals UNASSIGNED_SYSTEM_ADDRESS.

#include <cstddef>
#include <cstdint>

namespace RakNet {

class SystemAddress {
public:
  SystemAddress();
  // Numeric IPv4 text or a host name; an unresolvable host leaves the address unassigned.
  SystemAddress(const char* host, unsigned short port);

  // "a.b.c.d" or "a.b.c.d<delimiter>port" (names are resolved too). False leaves it unchanged.
  bool FromString(const char* text, char portDelimiter = '|');
  bool FromStringExplicitPort(const char* host, unsigned short port);
  // The text form; valid until the calling thread has made eight more calls.
  const char* ToString(bool writePort = true, char portDelimiter = '|') const;

  unsigned short GetPort() const { return port_; }
  unsigned short GetPortNetworkOrder() const;
  void SetPortHostOrder(unsigned short port) { port_ = port; }
  bool IsLoopback() const;

  bool operator==(const SystemAddress& other) const { return ip_ == other.ip_ && port_ == other.port_; }
  bool operator!=(const SystemAddress& other) const { return !(*this == other); }
  bool operator<(const SystemAddress& other) const {
    return ip_ != other.ip_ ? ip_ < other.ip_ : port_ < other.port_;
  }

  // Ours: the address in network byte order, and building one from it.
  std::uint32_t ipv4NetworkOrder() const { return ip_; }
  static SystemAddress fromIpv4(std::uint32_t ipNetworkOrder, unsigned short port);
  std::size_t hash() const { return (static_cast<std::size_t>(ip_) << 16) ^ port_; }

private:
  std::uint32_t ip_;   // network byte order
  std::uint16_t port_; // host byte order
};

extern const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;

} // namespace RakNet
