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

namespace {
// The PNG decoder grows its buffer to the length a data chunk says it has
// before it looks whether that many bytes follow: a few dozen damaged bytes
// claiming a chunk of up to 1 GiB make it allocate that much, only to fail.
// Every chunk up to the end marker has to fit in the bytes given (the decoder
// fails on any that does not), so such a file is refused here first. The end
// marker's own length is never read by the decoder and is not checked, nor
// is anything after a critical chunk the decoder does not know (it fails
// there). `header(at, out)` gives the 8 bytes at `at` of the `total` bytes.
template <class Header> bool pngChunksFit(std::size_t total, Header header) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  unsigned char bytes[8];
  if (total < sizeof kSignature || !header(0, bytes) ||
      std::memcmp(bytes, kSignature, sizeof kSignature) != 0)
    return true; // not a PNG: nothing to check
  std::size_t at = sizeof kSignature;
  while (total - at >= 8) {
    if (!header(at, bytes))
      return false;
    const std::uint32_t length = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
                                 std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
    const unsigned char* type = bytes + 4;
    const bool critical = (type[0] & 0x20) == 0;
    if (std::memcmp(type, "IEND", 4) == 0 ||
        (critical && std::memcmp(type, "IHDR", 4) != 0 && std::memcmp(type, "PLTE", 4) != 0 &&
         std::memcmp(type, "IDAT", 4) != 0 && std::memcmp(type, "CgBI", 4) != 0))
      return true;
    if (length > total - at - 8)
      return false;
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

bool VGltfImageDecoder::decode(IVFileInStream& in, int& width, int& height,
                               std::vector<unsigned char>& rgba) {
  int w = 0, h = 0, components = 0;
  const std::int64_t size = in.GetSize();
  if (size <= 0 || !probe(in, w, h) || w > MaxSide || h > MaxSide ||
      !pngChunksFit(std::size_t(size),
                    [&in](std::size_t at, unsigned char* out) {
                      return in.SetPos(std::int64_t(at)) && in.Read(out, 8) == 8;
                    }) ||
      !in.SetPos(0))
    return false;
  stbi_io_callbacks io = streamCallbacks();
  unsigned char* pixels = stbi_load_from_callbacks(&io, &in, &w, &h, &components, 4);
  return takePixels(pixels, w, h, width, height, rgba);
}
