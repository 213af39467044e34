// Feeds arbitrary bytes to the PNG and JPEG decoder (pictures embedded in
// models or named by them): a picture it accepts is whole.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene/VGltfImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  if (VGltfImageDecoder::decode(data, int(size), w, h, rgba)) {
    if (w <= 0 || h <= 0 || rgba.size() != std::size_t(w) * std::size_t(h) * 4)
      __builtin_trap();
  }
  return 0;
}
