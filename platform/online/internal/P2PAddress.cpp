#include "online/internal/P2PAddress.h"
#include <string_view>

namespace online {

std::string P2PAddress::name(const std::string& hubKey, std::uint64_t user) {
  return "torvalen-online/" + hubKey + "/" + std::to_string(user);
}

std::string P2PAddress::linkSender(const std::string& linkName) {
  return "torvalen-online-link/" + linkName;
}

std::optional<std::uint64_t> P2PAddress::parse(const std::string& hubKey, const char* name,
                                               std::size_t length) {
  if (!name)
    return std::nullopt;
  std::string_view text(name, length);
  std::string prefix = "torvalen-online/" + hubKey + "/";
  if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix)
    return std::nullopt;
  std::string_view digits = text.substr(prefix.size());
  if (digits.size() > 20 || (digits.size() > 1 && digits.front() == '0'))
    return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9')
      return std::nullopt;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10)
      return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

} // namespace online
