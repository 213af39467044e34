#pragma once
#include <filesystem>
#include <string>

// The folder that holds game.cfg.
class UserFolder {
public:
  // With `redirect` (the --user-dir option): that folder, created when
  // missing. Otherwise "My Games/Torvalen" under the user's documents folder,
  // each level created when missing (failures are ignored: an existing folder
  // is the normal case). Empty, after telling the user, when there is no
  // documents folder. A non-empty result ends with a slash.
  static std::string locate(const std::string& redirect);
  // "My Games/Torvalen/" under `documents`, created as above; empty, after
  // telling the user, when `documents` is empty.
  static std::string fromDocuments(const std::filesystem::path& documents);
};
