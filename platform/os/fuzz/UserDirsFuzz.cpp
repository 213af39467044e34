#include "os/DocumentsFolder.h"
#include "os/UserLanguage.h"
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);

  // Whatever the file says, the folder is absolute or there is none.
  std::string folder = os::DocumentsFolder::parseUserDirs(text, "/home/fuzz");
  if (!folder.empty() && folder.front() != '/')
    std::abort();

  // Whatever the variables say, the answer is two lower-case letters.
  std::size_t third = size / 3;
  os::UserLanguage::Environment e{text.substr(0, third), "", text.substr(third, third),
                                  text.substr(2 * third)};
  std::string code = os::UserLanguage::isoCode(e);
  if (code.size() != 2 || code[0] < 'a' || code[0] > 'z' || code[1] < 'a' || code[1] > 'z')
    std::abort();
  return 0;
}
