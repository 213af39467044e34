#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IVFileInStream;

// Reads the renderer's data files (textures, fonts) through Vision::File:
// names are looked up in the data directories, without regard to case and
// with backslashes accepted as separators.
class VDataFile {
public:
  // Largest file the renderer reads in one piece.
  static constexpr std::int64_t maxSize = 512ll * 1024 * 1024;

  // The name with forward slashes.
  static std::string toNativePath(const char* name);
  // The file opened for reading, and its length; null with a reason.
  static std::unique_ptr<IVFileInStream> open(const char* name, std::int64_t& fileSize, std::string& error);
  // The whole file; false with a reason.
  static bool readAll(const char* name, std::vector<std::uint8_t>& bytes, std::string& error);
  // The file's first `count` bytes (fewer when it is shorter) and its whole
  // length; false with a reason.
  static bool readStart(const char* name, std::size_t count, std::vector<std::uint8_t>& bytes,
                        std::int64_t& fileSize, std::string& error);
  // The folder part of a name ("fonts/a.fnt" -> "fonts/"), empty without one.
  static std::string folderOf(const std::string& name);
};
