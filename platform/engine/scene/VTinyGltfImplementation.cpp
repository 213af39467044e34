// The glTF reader's library code (tinygltf and the PNG/JPEG decoder it uses
// for images embedded in models), compiled once into the engine so that the
// sanitizer and fuzzer builds instrument it like our own code. Images are
// decoded by the model reader's own callback; external images are not
// touched (the engine loads textures itself) and nothing is ever written.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include "engine/io/IVFileInStream.h"
#include "engine/scene/VGltfImageDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {
std::uint32_t bigEndian32(const unsigned char* bytes) {
  return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
         std::uint32_t(bytes[3]);
}

// The most compressed data a PNG of this header can need: the bytes of its
// rows (a filter byte each, then the pixels at the colour type's and bit
// depth's bits, pass by pass when interlaced), coded the worst way an
// encoder may choose: fixed codes take up to 9 bits a byte (some encoders
// use nothing else), stored blocks 5 bytes per 65535; 4 KiB more for the
// stream's header and checksum and the block headers and code tables of
// encoders that cut their blocks small. `header` holds the 13 bytes of the
// header chunk; no limit for a colour type the decoder refuses anyway.
std::uint64_t pngMostCompressedBytes(const unsigned char* header) {
  const std::uint64_t width = bigEndian32(header);
  const std::uint64_t height = bigEndian32(header + 4);
  const unsigned depth = header[8];
  const unsigned colourType = header[9];
  const bool interlaced = header[12] == 1;
  unsigned channels = 0;
  switch (colourType) {
  case 0: // grey
  case 3: // palette
    channels = 1;
    break;
  case 2: // RGB
    channels = 3;
    break;
  case 4: // grey and alpha
    channels = 2;
    break;
  case 6: // RGBA
    channels = 4;
    break;
  default:
    return std::numeric_limits<std::uint64_t>::max();
  }
  const std::uint64_t bitsPerPixel = std::uint64_t(channels) * std::min(depth, 16u);
  auto rowsBytes = [bitsPerPixel](std::uint64_t w, std::uint64_t h) -> std::uint64_t {
    return w == 0 || h == 0 ? 0 : h * (1 + (w * bitsPerPixel + 7) / 8);
  };
  std::uint64_t raw = 0;
  if (!interlaced) {
    raw = rowsBytes(width, height);
  } else {
    // The seven passes: first column and row, and the steps between them.
    static const unsigned kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& pass : kPasses) {
      const std::uint64_t w = width > pass[0] ? (width - pass[0] + pass[2] - 1) / pass[2] : 0;
      const std::uint64_t h = height > pass[1] ? (height - pass[1] + pass[3] - 1) / pass[3] : 0;
      raw += rowsBytes(w, h);
    }
  }
  return raw + raw / 8 + 5 * ((raw + 65534) / 65535) + 4096;
}

// The PNG decoder grows its buffer to the length a data chunk says it has
// before it looks whether that many bytes follow: a few dozen damaged bytes
// claiming a chunk of up to 1 GiB make it allocate that much, only to fail.
// Every chunk up to the end marker has to fit in the bytes given (the decoder
// fails on any that does not), so such a file is refused here first. The end
// marker's own length is never read by the decoder and is not checked, nor
// is anything after a critical chunk the decoder does not know (it fails
// there). The decoder also reads every data chunk before it inflates any:
// data chunks that add up to more than the header's pixels can need (a file
// of the largest size a texture may have, nearly all of it one chunk) are
// refused before any of them is read, saying so in `why` (when given).
// `header(at, out)` gives the 8 bytes at `at` of the `total` bytes.
template <class Header> bool pngChunksFit(std::size_t total, Header header, std::string* why = nullptr) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  unsigned char bytes[8];
  if (total < sizeof kSignature || !header(0, bytes) ||
      std::memcmp(bytes, kSignature, sizeof kSignature) != 0)
    return true; // not a PNG: nothing to check
  std::uint64_t mostData = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t data = 0;
  std::uint32_t width = 0, height = 0;
  std::size_t at = sizeof kSignature;
  while (total - at >= 8) {
    if (!header(at, bytes))
      return false;
    const std::uint32_t length = bigEndian32(bytes);
    const unsigned char* type = bytes + 4;
    const bool critical = (type[0] & 0x20) == 0;
    if (std::memcmp(type, "IEND", 4) == 0 ||
        (critical && std::memcmp(type, "IHDR", 4) != 0 && std::memcmp(type, "PLTE", 4) != 0 &&
         std::memcmp(type, "IDAT", 4) != 0 && std::memcmp(type, "CgBI", 4) != 0))
      return true;
    if (length > total - at - 8)
      return false;
    if (std::memcmp(type, "IHDR", 4) == 0 && length == 13 && total - at - 8 >= 16) {
      unsigned char fields[16];
      if (!header(at + 8, fields) || !header(at + 16, fields + 8))
        return false;
      mostData = pngMostCompressedBytes(fields);
      width = bigEndian32(fields);
      height = bigEndian32(fields + 4);
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      data += length;
      if (data > mostData) {
        if (why)
          *why = "data chunks reach " + std::to_string(data) + " bytes, more than the " +
                 std::to_string(mostData) + " a " + std::to_string(width) + " x " + std::to_string(height) +
                 " PNG picture can need";
        return false;
      }
    }
    at += 8 + std::size_t(length);
    at += std::min<std::size_t>(4, total - at); // the checksum
  }
  return true; // the decoder itself refuses a PNG without its end marker
}

bool pngChunksFit(const unsigned char* bytes, int size) {
  return pngChunksFit(std::size_t(size), [bytes](std::size_t at, unsigned char* out) {
    std::memcpy(out, bytes + at, 8);
    return true;
  });
}

// stb's callbacks over a file stream: the decoder reads only as far as it
// needs.
stbi_io_callbacks streamCallbacks() {
  stbi_io_callbacks io;
  io.read = [](void* user, char* data, int size) {
    return size > 0 ? int(static_cast<IVFileInStream*>(user)->Read(data, std::size_t(size))) : 0;
  };
  io.skip = [](void* user, int n) {
    auto* stream = static_cast<IVFileInStream*>(user);
    stream->SetPos(stream->GetPos() + n);
  };
  io.eof = [](void* user) { return static_cast<IVFileInStream*>(user)->IsEOF() ? 1 : 0; };
  return io;
}

// What stb decoded (RGBA, or null when it failed) into the caller's picture.
bool takePixels(unsigned char* pixels, int w, int h, int& width, int& height,
                std::vector<unsigned char>& rgba) {
  if (!pixels)
    return false;
  width = w;
  height = h;
  rgba.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
  stbi_image_free(pixels);
  return true;
}
} // namespace

bool VGltfImageDecoder::probe(const unsigned char* bytes, int size, int& width, int& height) {
  if (!bytes || size <= 0)
    return false;
  int w = 0, h = 0, components = 0;
  if (!stbi_info_from_memory(bytes, size, &w, &h, &components) || w <= 0 || h <= 0)
    return false;
  width = w;
  height = h;
  return true;
}

bool VGltfImageDecoder::probe(IVFileInStream& in, int& width, int& height) {
  stbi_io_callbacks io = streamCallbacks();
  int w = 0, h = 0, components = 0;
  if (!in.SetPos(0) || !stbi_info_from_callbacks(&io, &in, &w, &h, &components) || w <= 0 || h <= 0)
    return false;
  width = w;
  height = h;
  return true;
}

bool VGltfImageDecoder::decode(const unsigned char* bytes, int size, int& width, int& height,
                               std::vector<unsigned char>& rgba) {
  int w = 0, h = 0, components = 0;
  if (!probe(bytes, size, w, h) || w > MaxSide || h > MaxSide || !pngChunksFit(bytes, size))
    return false;
  unsigned char* pixels = stbi_load_from_memory(bytes, size, &w, &h, &components, 4);
  return takePixels(pixels, w, h, width, height, rgba);
}

bool VGltfImageDecoder::decode(IVFileInStream& in, int& width, int& height, std::vector<unsigned char>& rgba,
                               std::string* why) {
  int w = 0, h = 0, components = 0;
  const std::int64_t size = in.GetSize();
  if (size <= 0 || !probe(in, w, h) || w > MaxSide || h > MaxSide ||
      !pngChunksFit(
          std::size_t(size),
          [&in](std::size_t at, unsigned char* out) {
            return in.SetPos(std::int64_t(at)) && in.Read(out, 8) == 8;
          },
          why) ||
      !in.SetPos(0))
    return false;
  stbi_io_callbacks io = streamCallbacks();
  unsigned char* pixels = stbi_load_from_callbacks(&io, &in, &w, &h, &components, 4);
  return takePixels(pixels, w, h, width, height, rgba);
}
