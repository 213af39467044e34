#include "os/DocumentsFolder.h"
#include "os/Directory.h"
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace os {
namespace {

constexpr std::size_t kMaxUserDirsSize = 64 * 1024;

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home == '/')
    return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_dir && result->pw_dir[0] == '/')
    return result->pw_dir;
  return {};
}

std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos)
    return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The value of one assignment: "..." with backslash escapes, as the file is written.
bool unquote(const std::string& raw, std::string& out) {
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"')
    return false;
  out.clear();
  for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\\') {
      if (i + 2 >= raw.size())
        return false;
      c = raw[++i];
    } else if (c == '"') {
      return false;
    }
    out += c;
  }
  return true;
}

} // namespace

std::string DocumentsFolder::parseUserDirs(const std::string& text, const std::string& home) {
  std::string found;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = trim(line);
    if (line.empty() || line.front() == '#')
      continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos || trim(line.substr(0, eq)) != "XDG_DOCUMENTS_DIR")
      continue;
    std::string value;
    if (!unquote(trim(line.substr(eq + 1)), value))
      continue;
    std::string path;
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
      if (home.empty())
        continue;
      path = home + value.substr(5);
    } else if (!value.empty() && value.front() == '/') {
      path = value;
    } else {
      continue; // only absolute paths and paths under $HOME are allowed
    }
    while (path.size() > 1 && path.back() == '/')
      path.pop_back();
    found = path;
  }
  return found;
}

std::filesystem::path DocumentsFolder::locate() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  return locate(homeFolder(), config && *config == '/' ? config : "");
}

std::filesystem::path DocumentsFolder::locate(const std::string& home, const std::string& configHome) {
  if (home.empty())
    return {};
  std::string config = configHome.empty() ? home + "/.config" : configHome;
  std::string named;
  std::ifstream file(config + "/user-dirs.dirs", std::ios::binary);
  if (file) {
    std::string text(kMaxUserDirsSize, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    named = parseUserDirs(text, home);
  }
  if (!named.empty() && Directory::create(named))
    return named;
  std::filesystem::path fallback = std::filesystem::path(home) / "Documents";
  if (Directory::create(fallback))
    return fallback;
  return {};
}

} // namespace os
