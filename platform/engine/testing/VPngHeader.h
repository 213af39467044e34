#pragma once
// Test helper: the start of a PNG file, its signature and header chunk (an
// 8-bit RGBA picture of the size given, with the chunk's checksum), and no
// picture data: a reader learns the size it claims, decoding it fails.
#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> pngHeader(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8)
      png.push_back(std::uint8_t(v >> shift));
  png.insert(png.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA
  std::uint32_t crc = 0xffffffffu;        // of the chunk's type and data
  for (std::size_t i = 12; i < png.size(); ++i) {
    crc ^= png[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xffffffffu;
  for (int shift = 24; shift >= 0; shift -= 8)
    png.push_back(std::uint8_t(crc >> shift));
  return png;
}
