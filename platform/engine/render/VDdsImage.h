#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An RGBA picture read from or written to an uncompressed 32-bit DirectDraw
// surface (.dds) file. Only the top mip level is used; rows run top to bottom.
class VDdsImage {
public:
  // Largest accepted side and pixel count (bigger headers are refused before
  // anything is allocated).
  static constexpr int maxSide = 16384;
  static constexpr std::int64_t maxPixels = 64ll * 1024 * 1024;

  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba; // width * height * 4 bytes
  // The bytes of the file up to the end of the top level's pixels (set by
  // decode and decodeHeader): what follows (smaller mip levels) is never
  // needed.
  std::uint64_t fileBytes = 0;
  // A stand-in that the content tools draw where no art exists yet. Written
  // as a mark in the header's reserved words (which other readers ignore)
  // and read back by decode and decodeHeader.
  bool placeholder = false;

  // Reads a file's bytes; false with a reason (and the image left empty) for
  // anything but an uncompressed 32-bit 2D surface.
  bool decode(const std::uint8_t* data, std::size_t size, std::string& error);
  // Checks a file as decode does (header, format and length) and takes its
  // size, without the pixels: a file that passes decodes later. `data` needs
  // only the file's start (headerBytes, or the whole file when it is
  // shorter); `size` is the file's whole length.
  static constexpr std::size_t headerBytes = 128;
  bool decodeHeader(const std::uint8_t* data, std::size_t size, std::string& error);
  // The bytes of an A8R8G8B8 file holding this image.
  std::vector<std::uint8_t> encode() const;
};
