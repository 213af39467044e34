// torvalen-trackbuilder: turns a track description into what the scene
// export needs, and draws the tracks' textures.
//
//   torvalen-trackbuilder DESCRIPTION SCENE_NAME DATA_DIR XML_OUT
//       reads DESCRIPTION (see TrackDescription.h), writes the meshes below
//       DATA_DIR (meshes/tracks/<name>_road.obj, _ground.obj, _walls.obj and
//       their .mtl files) and the scene's XML source XML_OUT, for the scene
//       SCENE_NAME ("levels/castle_03").
//   torvalen-trackbuilder --textures DATA_DIR [STAMP]
//       writes the road, ground and wall textures below DATA_DIR
//       (textures/tracks/*.dds) and then the file STAMP.
//
// Exit code 0 on success, 1 when the description has errors (each printed
// as file:line: reason; nothing is written then) or a file cannot be
// written, 2 for a bad command line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "TrackDescription.h"
#include "TrackGeometry.h"
#include "TrackScene.h"
#include "TrackTextures.h"

namespace {
int usage() {
  std::fprintf(stderr, "usage: torvalen-trackbuilder DESCRIPTION SCENE_NAME DATA_DIR XML_OUT\n"
                       "       torvalen-trackbuilder --textures DATA_DIR [STAMP]\n");
  return 2;
}

void printErrors(const std::vector<TrackDescription::Error>& errors) {
  for (const TrackDescription::Error& e : errors)
    std::fprintf(stderr, "%s: error: %s\n", (e.file + ":" + std::to_string(e.line)).c_str(),
                 e.reason.c_str());
}
} // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--textures") {
    if (argc < 3 || argc > 4)
      return usage();
    std::string error;
    if (!TrackTextures::writeAll(argv[2], error)) {
      std::fprintf(stderr, "torvalen-trackbuilder: %s\n", error.c_str());
      return 1;
    }
    if (argc == 4)
      std::ofstream(argv[3]) << TrackTextures::allNames().size() << " track textures\n";
    return 0;
  }
  if (argc != 5)
    return usage();
  const std::string source = argv[1], sceneName = argv[2], dataDir = argv[3], xmlOut = argv[4];
  std::error_code ec;
  std::filesystem::remove(xmlOut, ec); // never leave an old scene behind a failed build

  TrackDescription description;
  if (!description.parseFile(source)) {
    printErrors(description.errors);
    return 1;
  }
  TrackGeometry geometry;
  if (!geometry.build(description)) {
    printErrors(geometry.errors());
    return 1;
  }
  std::string error;
  if (!TrackScene::write(description, geometry, sceneName, source, dataDir, xmlOut, error)) {
    std::fprintf(stderr, "torvalen-trackbuilder: %s\n", error.c_str());
    std::filesystem::remove(xmlOut, ec);
    return 1;
  }
  return 0;
}
