#include "os/Directory.h"
#include <system_error>

namespace os {

bool Directory::create(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  if (path.empty()) {
    if (error)
      *error = "no folder given";
    return false;
  }
  // The reason is the one creating the folder gave; looking at the path
  // afterwards would report what that look found instead.
  std::filesystem::create_directories(path, ec);
  std::error_code lookError;
  if (std::filesystem::is_directory(path, lookError))
    return true;
  if (error)
    *error = "cannot create " + path.string() + (ec ? ": " + ec.message() : ": something else is in the way");
  return false;
}

} // namespace os
