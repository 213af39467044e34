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

#include "engine/scene/VGltfImageDecoder.h"

bool VGltfImageDecoder::probe(const unsigned char* bytes, int size, int& width, int& height) {
  if (!bytes || size <= 0)
    return false;
  int w = 0, h = 0, components = 0;
  if (!stbi_info_from_memory(bytes, size, &w, &h, &components) || w <= 0 || h <= 0 || w > 8192 || h > 8192)
    return false;
  width = w;
  height = h;
  return true;
}

bool VGltfImageDecoder::decode(const unsigned char* bytes, int size, int& width, int& height,
                               std::vector<unsigned char>& rgba) {
  int w = 0, h = 0, components = 0;
  if (!probe(bytes, size, w, h))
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
