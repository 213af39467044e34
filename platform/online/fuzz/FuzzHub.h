// What the online fuzz targets share: the services started on a hub of
// their own, as the signed-in user `self`.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "online/OnlineSettings.h"
#include "online/SteamApi.h"

// Makes the hub's folder under the temporary folder the fuzz runner chooses
// (one in memory where there is one: every input writes there), removes it
// when the run ends, starts the services on it and returns its path.
inline std::string startFuzzHub(const char* name, std::uint64_t self) {
  std::string folderPattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  char* pattern = folderPattern.data();
  if (!::mkdtemp(pattern))
    std::abort();
  static std::string folder = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
  OnlineSettings::reset();
  OnlineSettings::setEnabled(true);
  OnlineSettings::setHubFolder(pattern);
  OnlineSettings::setUser(self, "Fuzzer");
  OnlineSettings::setMessageHook([](const std::string&) {});
  if (!SteamAPI_Init())
    std::abort();
  return folder;
}
