#pragma once
#include <filesystem>
#include <string>

namespace os {

// The user's documents folder: XDG_DOCUMENTS_DIR from the xdg-user-dirs file
// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs), falling
// back to ~/Documents. It is created when missing.
class DocumentsFolder {
public:
  // Empty when there is no home folder or no documents folder can be created.
  static std::filesystem::path locate();
  // The same for a given home folder and configuration folder (empty: home/.config).
  static std::filesystem::path locate(const std::string& home, const std::string& configHome);
  // The folder that a user-dirs.dirs text names for XDG_DOCUMENTS_DIR (the
  // last assignment wins); empty when it names none or an unusable one.
  static std::string parseUserDirs(const std::string& text, const std::string& home);
};

} // namespace os
