/*
 * Converts between uncompressed 32-bit DDS files and tightly packed RGBA bytes. readLayout checks
 * the header, pixel format, size limits and channel masks, and works out where each row lies.
 * startImage resets the image and fills in size, file length and the placeholder flag from that
 * layout, which is all decodeHeader does; decode then goes on to copy the pixels. encode writes
 * the reverse: a fixed A8R8G8B8 header, plus the mark when placeholder is set.
 */
#include "engine/render/VDdsImage.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {
// The mark of a placeholder: the first two of the header's eleven reserved
// words (file offset 32, after the magic and seven header words).
constexpr std::size_t placeholderMarkOffset = 32;
constexpr char placeholderMark[8] = {'P', 'L', 'A', 'C', 'E', 'H', 'L', 'D'};

constexpr std::size_t headerSize = VDdsImage::headerBytes; // magic + 124-byte header
constexpr std::uint32_t ddsdPitch = 0x8;
constexpr std::uint32_t ddpfAlphaPixels = 0x1;
constexpr std::uint32_t ddpfFourCC = 0x4;
constexpr std::uint32_t ddpfRGB = 0x40;
constexpr std::uint32_t caps2CubeMap = 0x200;
constexpr std::uint32_t caps2Volume = 0x200000;

// Little-endian, the byte order in which DDS fields are stored.
std::uint32_t readU32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
void writeU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
  p[3] = std::uint8_t(v >> 24);
}

// Byte shift of an 8-bit channel mask, or -1 when the mask is not one whole byte.
int maskShift(std::uint32_t mask) {
  // Only a mask covering exactly one aligned byte matches: 0x00FF0000 gives 16, while 0x0000FFFF
  // gives -1.
  for (int shift = 0; shift < 32; shift += 8) {
    if (mask == (0xFFu << shift))
      return shift;
  }
  return -1;
}
} // namespace

namespace {
// Where the pixels of a checked file lie and how their channels sit.
struct Layout {
  std::uint32_t width = 0, height = 0;
  std::uint64_t rowBytes = 0, stride = 0, needed = 0;
  // Alpha starts at -1, meaning no alpha channel.
  int shifts[4] = {0, 0, 0, -1};
  bool hasAlpha = false;
};

bool readLayout(const std::uint8_t* data, std::size_t size, Layout& layout, std::string& error) {
  if (!data || size < headerSize || std::memcmp(data, "DDS ", 4) != 0) {
    error = size < headerSize ? "file too short for a DDS header" : "not a DDS file (bad magic)";
    return false;
  }
  const std::uint8_t* h = data + 4;
  // h skips the four-byte magic; the header's own size field must be 124 and the pixel-format size
  // at offset 72 must be 32.
  if (readU32(h) != 124 || readU32(h + 72) != 32) {
    error = "corrupt DDS header (wrong header sizes)";
    return false;
  }
  std::uint32_t flags = readU32(h + 4);
  std::uint32_t w = readU32(h + 12);
  std::uint32_t ht = readU32(h + 8);
  std::uint32_t pitch = readU32(h + 16);
  std::uint32_t pfFlags = readU32(h + 76);
  std::uint32_t fourCC = readU32(h + 80);
  std::uint32_t bits = readU32(h + 84);
  std::uint32_t masks[4] = {readU32(h + 88), readU32(h + 92), readU32(h + 96), readU32(h + 100)};
  std::uint32_t caps2 = readU32(h + 108);

  // Any FourCC (compressed) format is refused; its code goes into the message with unprintable
  // bytes shown as '?'.
  if (pfFlags & ddpfFourCC) {
    char cc[5] = {char(fourCC), char(fourCC >> 8), char(fourCC >> 16), char(fourCC >> 24), 0};
    for (char& c : cc) {
      if (c != 0 && (c < 32 || c > 126))
        c = '?';
    }
    error = std::string("unsupported DDS format '") + cc + "' (only uncompressed 32-bit surfaces)";
    return false;
  }
  if (!(pfFlags & ddpfRGB) || bits != 32) {
    error = "unsupported DDS pixel format (only uncompressed 32-bit surfaces)";
    return false;
  }
  if (caps2 & (caps2CubeMap | caps2Volume)) {
    error = "unsupported DDS surface (cube maps and volumes are not 2D textures)";
    return false;
  }
  // With maxSide 16384 and maxPixels 64M, 16384 x 4096 passes (exactly 64M) while 16384 x 8192 is
  // refused.
  if (w == 0 || ht == 0 || w > std::uint32_t(VDdsImage::maxSide) || ht > std::uint32_t(VDdsImage::maxSide) ||
      std::int64_t(w) * std::int64_t(ht) > VDdsImage::maxPixels) {
    error = "corrupt DDS header (size " + std::to_string(w) + " x " + std::to_string(ht) + ")";
    return false;
  }
  int shifts[4];
  for (int c = 0; c < 3; ++c) {
    shifts[c] = maskShift(masks[c]);
    if (shifts[c] < 0) {
      error = "unsupported DDS channel masks (only 8 bits per channel)";
      return false;
    }
  }
  // Alpha is used only when the flag is set and the mask is non-zero; otherwise decode gives every
  // pixel 255.
  bool hasAlpha = (pfFlags & ddpfAlphaPixels) && masks[3] != 0;
  shifts[3] = hasAlpha ? maskShift(masks[3]) : -1;
  if (hasAlpha && shifts[3] < 0) {
    error = "unsupported DDS alpha mask (only 8 bits per channel)";
    return false;
  }
  // Two channels on one byte would copy the same value into both, so such masks are refused.
  if (shifts[0] == shifts[1] || shifts[0] == shifts[2] || shifts[1] == shifts[2] ||
      (hasAlpha && (shifts[3] == shifts[0] || shifts[3] == shifts[1] || shifts[3] == shifts[2]))) {
    error = "corrupt DDS header (overlapping channel masks)";
    return false;
  }
  std::uint64_t rowBytes = std::uint64_t(w) * 4;
  // The header's pitch is used only when its flag is set and it covers a whole row: width 10 gives
  // rowBytes 40, so pitch 48 gives stride 48 while pitch 32 falls back to 40.
  std::uint64_t stride = ((flags & ddsdPitch) && pitch >= rowBytes) ? pitch : rowBytes;
  // The last row needs no padding after it: width 10, height 2 and stride 48 give 128 + 48 + 40 =
  // 216 bytes.
  std::uint64_t needed = headerSize + stride * (ht - 1) + rowBytes;
  if (size < needed) {
    error = "DDS file truncated (" + std::to_string(size) + " of " + std::to_string(needed) + " bytes)";
    return false;
  }
  layout.width = w;
  layout.height = ht;
  layout.rowBytes = rowBytes;
  layout.stride = stride;
  layout.needed = needed;
  std::copy(std::begin(shifts), std::end(shifts), layout.shifts);
  layout.hasAlpha = hasAlpha;
  return true;
}
} // namespace

namespace {
// Clears the image and reads the file's layout into it (size only).
bool startImage(VDdsImage& image, const std::uint8_t* data, std::size_t size, Layout& layout,
                std::string& error) {
  // Cleared first, so a failed check leaves an empty image.
  image.width = image.height = 0;
  image.fileBytes = 0;
  image.rgba.clear();
  image.placeholder = false;
  if (!readLayout(data, size, layout, error))
    return false;
  image.width = int(layout.width);
  image.height = int(layout.height);
  image.fileBytes = layout.needed;
  // The mark lies inside the 128-byte header, which the size check has already required to be
  // present.
  image.placeholder = std::memcmp(data + placeholderMarkOffset, placeholderMark, sizeof placeholderMark) == 0;
  return true;
}
} // namespace

bool VDdsImage::decodeHeader(const std::uint8_t* data, std::size_t size, std::string& error) {
  Layout layout;
  return startImage(*this, data, size, layout, error);
}

bool VDdsImage::decode(const std::uint8_t* data, std::size_t size, std::string& error) {
  Layout layout;
  if (!startImage(*this, data, size, layout, error))
    return false;
  const int* shifts = layout.shifts;
  // Output rows are packed with no padding, even when the file's stride is wider.
  rgba.resize(std::size_t(layout.rowBytes) * layout.height);
  for (std::uint32_t y = 0; y < layout.height; ++y) {
    const std::uint8_t* src = data + headerSize + layout.stride * y;
    std::uint8_t* dst = rgba.data() + layout.rowBytes * y;
    for (std::uint32_t x = 0; x < layout.width; ++x, src += 4, dst += 4) {
      std::uint32_t px = readU32(src);
      // Each channel's byte is shifted down from its place in the pixel word; for example, a blue
      // mask of 0x000000FF gives shift 0.
      dst[0] = std::uint8_t(px >> shifts[0]);
      dst[1] = std::uint8_t(px >> shifts[1]);
      dst[2] = std::uint8_t(px >> shifts[2]);
      dst[3] = layout.hasAlpha ? std::uint8_t(px >> shifts[3]) : 255;
    }
  }
  return true;
}

std::vector<std::uint8_t> VDdsImage::encode() const {
  // The output is zero-filled, so every header word not written below, the reserved ones included,
  // stays 0.
  std::vector<std::uint8_t> out(headerSize + rgba.size(), 0);
  std::memcpy(out.data(), "DDS ", 4);
  std::uint8_t* h = out.data() + 4;
  writeU32(h, 124);
  writeU32(h + 4, 0x1 | 0x2 | 0x4 | ddsdPitch | 0x1000); // caps, height, width, pitch, pixel format
  writeU32(h + 8, std::uint32_t(height));
  writeU32(h + 12, std::uint32_t(width));
  writeU32(h + 16, std::uint32_t(width) * 4);
  writeU32(h + 72, 32);
  writeU32(h + 76, ddpfRGB | ddpfAlphaPixels);
  writeU32(h + 84, 32);
  // These fixed masks make an A8R8G8B8 layout, which decode reads back with shifts 16, 8, 0 and
  // 24.
  writeU32(h + 88, 0x00FF0000);
  writeU32(h + 92, 0x0000FF00);
  writeU32(h + 96, 0x000000FF);
  writeU32(h + 100, 0xFF000000);
  writeU32(h + 104, 0x1000); // texture
  if (placeholder)
    std::memcpy(out.data() + placeholderMarkOffset, placeholderMark, sizeof placeholderMark);
  std::uint8_t* dst = out.data() + headerSize;
  // Each RGBA quad is packed into one little-endian word as alpha, red, green, blue from the high
  // byte down; a trailing partial pixel is skipped.
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4, dst += 4)
    writeU32(dst, (std::uint32_t(rgba[i + 3]) << 24) | (std::uint32_t(rgba[i]) << 16) |
                      (std::uint32_t(rgba[i + 1]) << 8) | std::uint32_t(rgba[i + 2]));
  return out;
}
