#pragma once
#include <vector>

// Decodes a PNG or JPEG image in memory (images embedded in glTF models) to
// RGBA rows, top row first. False for anything else, a damaged image or one
// larger than 8192 pixels on a side.
struct VGltfImageDecoder {
  static bool decode(const unsigned char* bytes, int size, int& width, int& height,
                     std::vector<unsigned char>& rgba);
};
