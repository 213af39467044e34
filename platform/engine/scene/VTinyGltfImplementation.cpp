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
// marker's own length is never read by the decoder and is not checked.
bool pngChunksFit(const unsigned char* bytes, int size) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const std::size_t total = std::size_t(size);
  if (total < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0)
    return true; // not a PNG: nothing to check
  std::size_t at = sizeof kSignature;
  while (total - at >= 8) {
    const std::uint32_t length = std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
                                 std::uint32_t(bytes[at + 2]) << 8 | std::uint32_t(bytes[at + 3]);
    if (std::memcmp(bytes + at + 4, "IEND", 4) == 0)
      return true;
    if (length > total - at - 8)
      return false;
    at += 8 + std::size_t(length);
    at += std::min<std::size_t>(4, total - at); // the checksum
  }
  return true; // the decoder itself refuses a PNG without its end marker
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
  stbi_io_callbacks io;
  io.read = [](void* user, char* data, int size) {
    return size > 0 ? int(static_cast<IVFileInStream*>(user)->Read(data, std::size_t(size))) : 0;
  };
  io.skip = [](void* user, int n) {
    auto* stream = static_cast<IVFileInStream*>(user);
    stream->SetPos(stream->GetPos() + n);
  };
  io.eof = [](void* user) { return static_cast<IVFileInStream*>(user)->IsEOF() ? 1 : 0; };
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
  if (!pixels)
    return false;
  width = w;
  height = h;
  rgba.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
  stbi_image_free(pixels);
  return true;
}
