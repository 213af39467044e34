#pragma once
// Test helper: a fresh folder under the system's temporary folder, removed
// with the object.
#include <cstdlib>
#include <filesystem>
#include <string>

class TempFolder {
public:
  explicit TempFolder(const char* prefix = "torvalen-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()))
      m_path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!m_path.empty())
      std::filesystem::remove_all(m_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::string str() const { return m_path.string(); }
  // Full path of a file inside the folder.
  std::string file(const std::string& name) const { return (m_path / name).string(); }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
  std::filesystem::path m_path;
};
