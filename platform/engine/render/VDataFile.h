#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/VFileLimits.h"

class IVFileInStream;

// Reads the renderer's data files (textures, fonts) through Vision::File:
// names are looked up in the data directories, without regard to case and
// with backslashes accepted as separators. A file longer than `maxSize` (the
// limit of its kind, a texture's unless given) is refused by its length
// before any of it is read.
class VDataFile {
public:
  // The name with forward slashes.
  static std::string toNativePath(const char* name);
  // The file opened for reading, and its length; null with a reason.
  static std::unique_ptr<IVFileInStream> open(const char* name, std::int64_t& fileSize, std::string& error,
                                              std::int64_t maxSize = VFileLimits::Texture);
  // The whole file; false with a reason.
  static bool readAll(const char* name, std::vector<std::uint8_t>& bytes, std::string& error,
                      std::int64_t maxSize = VFileLimits::Texture);
  // The file's first `count` bytes (fewer when it is shorter) and its whole
  // length; false with a reason.
  static bool readStart(const char* name, std::size_t count, std::vector<std::uint8_t>& bytes,
                        std::int64_t& fileSize, std::string& error,
                        std::int64_t maxSize = VFileLimits::Texture);
  // The folder part of a name ("fonts/a.fnt" -> "fonts/"), empty without one.
  static std::string folderOf(const std::string& name);
};
