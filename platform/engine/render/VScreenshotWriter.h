#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes screenshots as 32-bit BMP files.
class VScreenshotWriter {
public:
  // The first free name "Screenshot_NNNN.bmp" (0000 to 9999) in the folder
  // (empty: the current folder); empty when all are taken.
  static std::string nextDefaultName(const std::string& folder);
  // RGBA rows, top row first. False with a reason.
  static bool writeBmp(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                       std::string& error);
};
