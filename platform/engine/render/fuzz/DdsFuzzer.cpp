// Feeds arbitrary bytes to the DDS reader: it must refuse bad files with a
// reason, and whatever it accepts must read back the same after writing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/render/VDdsImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VDdsImage image;
  std::string error;
  if (!image.decode(data, size, error)) {
    if (error.empty() || !image.rgba.empty())
      std::abort();
    return 0;
  }
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
    std::abort();
  std::vector<std::uint8_t> bytes = image.encode();
  VDdsImage back;
  if (!back.decode(bytes.data(), bytes.size(), error) || back.rgba != image.rgba)
    std::abort();
  return 0;
}
