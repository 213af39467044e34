#pragma once
// Test helper: what this process has read so far (bytes), through any
// file, for readers that open their files themselves (the sound library,
// SQLite); the engine's own file system counts its reads itself.
#include <cstdint>
#include <fstream>
#include <string>

inline std::int64_t processBytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:")
      return value;
  return -1;
}
