/*
 * Runs RemoteFileName::isValid over a table of names, each paired with its expected verdict, and
 * requires a reason string to be filled exactly when a name is rejected.
 */
#include "online/internal/RemoteFileName.h"
#include <gtest/gtest.h>
#include <string>

namespace {

struct NameCase {
  std::string name;
  bool valid;
};

TEST(RemoteFileName, AcceptsOnlyRelativeNamesOfTheFixedCharacterSet) {
  // The rows probe the 255/256 length boundary, dot segments, absolute and drive-like paths, empty
  // segments, backslashes, spaces and non-ASCII bytes; the embedded NUL needs the explicit length
  // 3, since a plain literal would end at it.
  const NameCase cases[] = {
      {"global.sav", true},
      {"saves/global.sav", true},
      {"saves/slot0_SP.sav", true},
      {"a/b/c-d_e.f", true},
      {"saves/..hidden", false},
      {std::string(255, 'a'), true},
      {std::string(256, 'a'), false},
      {"", false},
      {"/etc/passwd", false},
      {"../outside", false},
      {"saves/../../outside", false},
      {"saves/./x", false},
      {".", false},
      {"..", false},
      {".hidden", false},
      {"saves/.tmp.1.2", false},
      {"saves//x", false},
      {"saves/", false},
      {"saves\\x", false},
      {"sa ves", false},
      {"na\xc3\xafve", false},
      {std::string("a\0b", 3), false},
      {"a\nb", false},
      {"C:x", false},
      {"~user", false},
  };
  for (const NameCase& c : cases) {
    // A fresh string for each case keeps one name's reason from leaking into the next check.
    std::string why;
    EXPECT_EQ(online::RemoteFileName::isValid(c.name, &why), c.valid) << "\"" << c.name << "\"";
    EXPECT_EQ(why.empty(), c.valid) << "\"" << c.name << "\": " << why;
  }
}

} // namespace
