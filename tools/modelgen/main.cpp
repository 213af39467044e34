// torvalen-modelgen <output folder> [<stamp file>]
// Writes every placeholder model (binary glTF) and texture (.dds) of the
// catalogue below the output folder; the stamp file lists them.
#include <cstdio>
#include <fstream>
#include <string>

#include "Catalog.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: torvalen-modelgen <output folder> [<stamp file>]\n");
    return 2;
  }
  Catalog catalog = Catalog::build();
  std::string error;
  if (!catalog.writeAll(argv[1], error)) {
    std::fprintf(stderr, "torvalen-modelgen: %s\n", error.c_str());
    return 1;
  }
  if (argc == 3) {
    std::ofstream stamp(argv[2]);
    for (const Catalog::Model& m : catalog.models)
      stamp << m.path << "\n";
    for (const Catalog::Texture& t : catalog.textures)
      stamp << t.path << "\n";
    if (!stamp) {
      std::fprintf(stderr, "torvalen-modelgen: cannot write %s\n", argv[2]);
      return 1;
    }
  }
  return 0;
}
