/*
 * Finds a free screenshot file name and saves RGBA pixels as an uncompressed 32-bit BMP. The whole
 * file, a 54-byte header followed by the pixels, is built in memory and then written in one go
 * through a disk stream.
 */
#include "engine/render/VScreenshotWriter.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "engine/io/VDiskFileOutStream.h"

std::string VScreenshotWriter::nextDefaultName(const std::string& folder) {
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '/')
    prefix += '/';
  for (int i = 0; i <= 9999; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "Screenshot_%04d.bmp", i);
    std::string path = prefix + name;
    struct stat st {};
    // A name counts as free whenever stat fails on it, whatever the reason.
    if (::stat(path.c_str(), &st) != 0)
      return path;
  }
  return {};
}

bool VScreenshotWriter::writeBmp(const std::string& path, int width, int height,
                                 const std::vector<std::uint8_t>& rgba, std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * std::size_t(height) * 4) {
    error = "no picture";
    return false;
  }
  std::uint32_t pixelBytes = std::uint32_t(width) * std::uint32_t(height) * 4;
  std::vector<std::uint8_t> file(54 + std::size_t(pixelBytes), 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      file[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, std::uint32_t(file.size()));
  // The pixels start right after the 14-byte file header and the 40-byte info header, 54 bytes in.
  put32(10, 54);
  put32(14, 40);
  put32(18, std::uint32_t(width));
  put32(22, std::uint32_t(height)); // positive: bottom row first
  file[26] = 1;
  file[28] = 32;
  put32(34, pixelBytes);
  std::uint8_t* dst = file.data() + 54;
  // Source rows are top first and the file's rows bottom first, so rows are read from the last one
  // up. Each pixel is swapped from RGBA to BGRA, with alpha forced to 255.
  for (int y = height - 1; y >= 0; --y) {
    const std::uint8_t* src = rgba.data() + std::size_t(y) * std::size_t(width) * 4;
    for (int x = 0; x < width; ++x, src += 4, dst += 4) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = 255;
    }
  }
  std::unique_ptr<VDiskFileOutStream> out = VDiskFileOutStream::create(path.c_str());
  if (!out || out->Write(file.data(), file.size()) != file.size() || !out->Close()) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
