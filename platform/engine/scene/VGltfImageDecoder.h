#pragma once
#include <vector>

// Decodes a PNG or JPEG image in memory (images embedded in glTF models) to
// RGBA rows, top row first. False for anything else, a damaged image or one
// larger than 8192 pixels on a side.
struct VGltfImageDecoder {
  // The size the image would decode to, read from its header alone; false
  // for anything decode refuses by its header.
  static bool probe(const unsigned char* bytes, int size, int& width, int& height);
  static bool decode(const unsigned char* bytes, int size, int& width, int& height,
                     std::vector<unsigned char>& rgba);
};
