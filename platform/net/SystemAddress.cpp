/*
 * Parses, resolves and prints IPv4 endpoints, stored as an IP in network byte order and a port in
 * host order. Numeric text is tried before a name lookup. Both parsing paths assign the fields
 * only after resolution succeeds, so a failure leaves the address unchanged. ToString returns
 * thread-local buffers instead of allocating.
 */
#include "net/SystemAddress.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <string>

namespace RakNet {

const SystemAddress UNASSIGNED_SYSTEM_ADDRESS;

namespace {

// Resolves numeric IPv4 text or a host name to an IPv4 address (network order).
bool resolveIpv4(const char* host, std::uint32_t& out) {
  if (host == nullptr || *host == '\0') {
    return false;
  }
  in_addr numeric{};
  // Numeric text is tried first, so a dotted address never causes a DNS query; otherwise the first
  // IPv4 result of getaddrinfo is used.
  if (inet_pton(AF_INET, host, &numeric) == 1) {
    out = numeric.s_addr;
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* result = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &result) != 0 || result == nullptr) {
    return false;
  }
  out = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(result);
  return true;
}

} // namespace

// Both fields are all ones; UNASSIGNED_SYSTEM_ADDRESS is built the same way, so every
// default-constructed address compares equal to it.
SystemAddress::SystemAddress() : ip_(0xFFFFFFFFu), port_(0xFFFF) {}

SystemAddress::SystemAddress(const char* host, unsigned short port) : SystemAddress() {
  FromStringExplicitPort(host, port);
}

SystemAddress SystemAddress::fromIpv4(std::uint32_t ipNetworkOrder, unsigned short port) {
  SystemAddress a;
  a.ip_ = ipNetworkOrder;
  a.port_ = port;
  return a;
}

bool SystemAddress::FromString(const char* text, char portDelimiter) {
  if (text == nullptr) {
    return false;
  }
  std::string host(text);
  unsigned short port = port_ == 0xFFFF ? 0 : port_;
  const std::size_t cut = host.find(portDelimiter);
  if (cut != std::string::npos) {
    const std::string portText = host.substr(cut + 1);
    char* end = nullptr;
    const unsigned long value = std::strtoul(portText.c_str(), &end, 10);
    // Rejects an empty port ("host|"), trailing characters ("host|80x") and values above 65535.
    if (portText.empty() || *end != '\0' || value > 65535) {
      return false;
    }
    port = static_cast<unsigned short>(value);
    host.resize(cut);
  }
  std::uint32_t ip = 0;
  if (!resolveIpv4(host.c_str(), ip)) {
    return false;
  }
  ip_ = ip;
  port_ = port;
  return true;
}

bool SystemAddress::FromStringExplicitPort(const char* host, unsigned short port) {
  std::uint32_t ip = 0;
  if (!resolveIpv4(host, ip)) {
    return false;
  }
  ip_ = ip;
  port_ = port;
  return true;
}

const char* SystemAddress::ToString(bool writePort, char portDelimiter) const {
  thread_local char buffers[8][32];
  thread_local unsigned next = 0;
  // Eight rotating 32-byte buffers per thread: the ninth call on a thread overwrites the first
  // call's text.
  char* out = buffers[next++ % 8];
  if (*this == UNASSIGNED_SYSTEM_ADDRESS) {
    std::snprintf(out, 32, "UNASSIGNED_SYSTEM_ADDRESS");
    return out;
  }
  in_addr a{};
  a.s_addr = ip_;
  char ip[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, ip, sizeof(ip));
  if (writePort) {
    std::snprintf(out, 32, "%s%c%u", ip, portDelimiter, static_cast<unsigned>(port_));
  } else {
    std::snprintf(out, 32, "%s", ip);
  }
  return out;
}

unsigned short SystemAddress::GetPortNetworkOrder() const {
  return htons(port_);
}

bool SystemAddress::IsLoopback() const {
  return (ntohl(ip_) >> 24) == 127;
}

} // namespace RakNet
