// torvalen-fontbake --font <file.ttf> --size <pixels> [--charset standard|extended] --out <dir/name>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FontBaker.h"

namespace {
int usage() {
  std::fprintf(stderr,
               "usage: torvalen-fontbake --font <file.ttf> --size <pixels> [--charset standard|extended] "
               "--out <dir/name>\n");
  return 2;
}
} // namespace

int main(int argc, char** argv) {
  std::string font, out, charsetName = "standard";
  int size = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Every option takes a value; an option in last place or a stray argument is rejected with
    // exit code 2.
    if (i + 1 >= argc)
      return usage();
    if (arg == "--font")
      font = argv[++i];
    else if (arg == "--size")
      size = std::atoi(argv[++i]);
    else if (arg == "--charset")
      charsetName = argv[++i];
    else if (arg == "--out")
      out = argv[++i];
    else
      return usage();
  }
  std::vector<int> codePoints;
  // charset also fills codePoints; an unknown set name is a usage error.
  if (font.empty() || out.empty() || size < 4 || size > 256 || !FontBaker::charset(charsetName, codePoints))
    return usage();
  std::string error;
  // Bake failures exit with 1, not the usage code 2.
  if (!FontBaker::bake(font, size, codePoints, out, error)) {
    std::fprintf(stderr, "torvalen-fontbake: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
