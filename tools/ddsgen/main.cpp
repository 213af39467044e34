// torvalen-ddsgen <list.txt> <output folder> [<stamp file>]
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "PlaceholderList.h"

int main(int argc, char** argv) {
  // Takes two or three arguments; a usage error exits with 2, and read, parse and write errors
  // exit with 1.
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: torvalen-ddsgen <list.txt> <output folder> [<stamp file>]\n");
    return 2;
  }
  // Read in binary so the carriage returns reach parse, which strips them itself.
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "torvalen-ddsgen: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  PlaceholderList list;
  std::string error;
  if (!list.parse(text.str(), error)) {
    std::fprintf(stderr, "torvalen-ddsgen: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!list.writeAll(argv[2], error)) {
    std::fprintf(stderr, "torvalen-ddsgen: %s\n", error.c_str());
    return 1;
  }
  // The stamp is written only after every texture was written, and it records how many there are.
  if (argc == 4) {
    std::ofstream stamp(argv[3]);
    stamp << list.entries.size() << " placeholder textures\n";
  }
  return 0;
}
