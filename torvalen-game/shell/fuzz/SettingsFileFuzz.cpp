// Any text read as game.cfg: parsing never fails, and the rewritten file
// reads back to the same entries.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/Vision.h"
#include "shell/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (Vision::Error.setEchoToStderr(false), true);
  (void)quiet;
  SettingsFile file("fuzz.cfg");
  file.parse(std::string_view(reinterpret_cast<const char*>(data), size));
  SettingsFile again("fuzz.cfg");
  again.parse(file.format());
  if (again.contents() != file.contents())
    std::abort();
  for (const auto& entry : file.contents()) {
    file.readInt(entry.first.c_str(), 0);
    file.readString(entry.first.c_str(), "");
  }
  return 0;
}
