#pragma once
#include <filesystem>
#include <string>

namespace os {

class Directory {
public:
  // Creates the folder and every missing parent. True when it is a folder
  // afterwards (also when it already was); otherwise `error` says why.
  static bool create(const std::filesystem::path& path, std::string* error = nullptr);
};

} // namespace os
