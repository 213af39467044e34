#pragma once
#include <string>
#include <string_view>

namespace online {

// Rules for remote-storage file names: relative paths of at most 255 bytes
// made of letters, digits, '_', '-', '.' and '/' as the folder separator;
// no empty folder name, and no part that begins with '.' (which also rules
// out "." and "..", and keeps the store's own temporary files apart).
class RemoteFileName {
public:
  static constexpr std::size_t kMaxLength = 255;

  // True when the name is acceptable; otherwise `why` (when given) says why.
  static bool isValid(std::string_view name, std::string* why = nullptr);
};

} // namespace online
