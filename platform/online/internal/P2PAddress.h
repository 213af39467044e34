#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace online {

// Names of the peer-to-peer sockets: abstract local socket names (never a
// network address, never a file) of the form "torvalen-online/<hub>/<id>",
// where <hub> tells the hub folder apart and <id> is the decimal user id.
class P2PAddress {
public:
  // The name without the leading zero byte of the abstract namespace.
  static std::string name(const std::string& hubKey, std::uint64_t user);
  // The user id of a name on the same hub; nullopt for any other name.
  static std::optional<std::uint64_t> parse(const std::string& hubKey, const char* name, std::size_t length);
  // The name of the socket that sends over the link named `linkName` (a
  // name the system gave), never one of a user.
  static std::string linkSender(const std::string& linkName);
};

} // namespace online
