// torvalen-modelgen <output folder> [<stamp file>]
//     writes every placeholder model (binary glTF) and texture (.dds) of the
//     catalogue below the output folder; the stamp file lists them.
// torvalen-modelgen --enemy-prefabs <output folder> [<stamp file>]
//     writes the prefab sources of the enemy types (their scene XML, to be
//     exported like every other prefab) below the output folder, as
//     prefabs/vehicles/<key>.xml and prefabs/turrets/<key>.xml.
#include <cstdio>
#include <fstream>
#include <string>

#include "Catalog.h"
#include "EnemyPrefabs.h"

namespace {
int usage() {
  std::fprintf(stderr, "usage: torvalen-modelgen <output folder> [<stamp file>]\n"
                       "       torvalen-modelgen --enemy-prefabs <output folder> [<stamp file>]\n");
  return 2;
}

int enemyPrefabs(const char* folder, const char* stampFile) {
  std::string error;
  if (!EnemyPrefabs::writeAll(folder, error)) {
    std::fprintf(stderr, "torvalen-modelgen: %s\n", error.c_str());
    return 1;
  }
  if (stampFile) {
    std::ofstream stamp(stampFile);
    for (const EnemyPrefabs::Source& s : EnemyPrefabs::buildAll())
      stamp << s.name << "\n";
    if (!stamp) {
      std::fprintf(stderr, "torvalen-modelgen: cannot write %s\n", stampFile);
      return 1;
    }
  }
  return 0;
}
} // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--enemy-prefabs") {
    if (argc < 3 || argc > 4)
      return usage();
    return enemyPrefabs(argv[2], argc == 4 ? argv[3] : nullptr);
  }
  if (argc < 2 || argc > 3)
    return usage();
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
