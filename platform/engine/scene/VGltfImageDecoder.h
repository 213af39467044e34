#pragma once
#include <string>
#include <vector>

class IVFileInStream;

// Decodes a PNG or JPEG image in memory (images embedded in glTF models) to
// RGBA rows, top row first. False for anything else, a damaged image or one
// larger than MaxSide pixels on a side.
struct VGltfImageDecoder {
  static constexpr int MaxSide = 8192;
  // The size the image's header gives (whether or not decode takes it);
  // false for anything that is no PNG or JPEG header.
  static bool probe(const unsigned char* bytes, int size, int& width, int& height);
  // The same from a file, reading only as far as its header goes (a JPEG's
  // segments before its frame header are passed over unread).
  static bool probe(IVFileInStream& in, int& width, int& height);
  static bool decode(const unsigned char* bytes, int size, int& width, int& height,
                     std::vector<unsigned char>& rgba);
  // The same from a file, reading it from its start only as far as the
  // picture goes (what follows its end is never read). A PNG whose data
  // chunks add up to more than its pixels can need is refused before they
  // are read, with the figures in `why` (when given).
  static bool decode(IVFileInStream& in, int& width, int& height, std::vector<unsigned char>& rgba,
                     std::string* why = nullptr);
};
