// The event project reader: any bytes give a project that obeys the rules or
// ERR_BAD_FORMAT / ERR_VERSION with a reason, never a crash.
#include <cstdint>
#include <cstdlib>

#include "sound/ProjectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  snd::ProjectData project;
  std::string error;
  snd::Result r = snd::ProjectFile::read(data, size, project, error);
  if (r == snd::OK) {
    if (!snd::ProjectFile::validate(project).empty())
      std::abort();
    std::vector<std::uint8_t> again;
    if (!snd::ProjectFile::write(project, again, error))
      std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
