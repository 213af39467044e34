// Feeds arbitrary bytes to the resource snapshot reader (text and binary form).
#include <cstddef>
#include <cstdint>

#include "engine/Vision.h"
#include "engine/scene/VResourceSnapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    Vision::Error.setEchoToStderr(false);
    return true;
  }();
  (void)quiet;
  VResourceSnapshot snapshot;
  if (snapshot.LoadFromBytes(data, size, "fuzz")) {
    // What loads saves and loads again the same.
    VResourceSnapshot again;
    std::vector<unsigned char> bytes = snapshot.SaveToBytes(true);
    if (!again.LoadFromBytes(bytes.data(), bytes.size(), "again") ||
        again.GetResourceCount() != snapshot.GetResourceCount())
      __builtin_trap();
  }
  return 0;
}
