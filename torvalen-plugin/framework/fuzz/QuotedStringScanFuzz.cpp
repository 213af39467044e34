// The scan of script files for the names of the files they use (prefabs,
// textures, particle descriptions, scripts): any text gives names that end
// in the suffix and were in the text, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/io/VMemoryInStream.h"
#include "framework/VantelHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const suffixes[] = {".vprefab", ".dds", ".xml", ".lua", "enemyType"};
  if (size == 0)
    return 0;
  const char* suffix = suffixes[data[0] % (sizeof suffixes / sizeof suffixes[0])];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  VMemoryInStream in(data + 1, size - 1);
  for (const VString& name : VantelHelper::scanQuotedStrings(in, suffix)) {
    const std::string& s = name.str();
    const std::string_view suf(suffix);
    if (s.size() < suf.size() || s.compare(s.size() - suf.size(), suf.size(), suf) != 0)
      std::abort();
    if (text.find(s) == std::string_view::npos)
      std::abort();
  }
  return 0;
}
