// torvalen-trackbuilder: turns a track description into what the scene
// export needs, and draws the tracks' textures.
//
//   torvalen-trackbuilder DESCRIPTION SCENE_NAME DATA_DIR XML_OUT [LEVEL_TABLE [EVENT_PROJECT]]
//       reads DESCRIPTION (see TrackDescription.h), writes the meshes below
//       DATA_DIR (meshes/tracks/<name>_road.obj, _ground.obj, _walls.obj,
//       _brink.obj and their .mtl files) and the scene's XML source XML_OUT, for the scene
//       SCENE_NAME ("levels/castle_03"). LEVEL_TABLE is the game database's
//       level table (the SQL that fills inventory_level); the level's place
//       in its chain sets the level's budgets (see LevelValues.h). Without
//       it, or for a scene the table does not name, the first level's.
//       EVENT_PROJECT is the source of the game's event project
//       (data/audio/audio.xml): the sounds the description names must be
//       its events (see TrackSounds.h); without it they are not checked.
//   torvalen-trackbuilder --textures DATA_DIR [STAMP]
//       writes the road, ground and wall textures below DATA_DIR
//       (meshes/tracks/textures/*.dds, beside the meshes that use them: a
//       material names its textures inside its own folder) and then STAMP.
//
// Exit code 0 on success, 1 when the description has errors (each printed
// as file:line: reason; nothing is written then) or a file cannot be
// written, 2 for a bad command line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "LevelValues.h"
#include "TrackDescription.h"
#include "TrackGeometry.h"
#include "TrackScene.h"
#include "TrackSounds.h"
#include "TrackTextures.h"

namespace {
int usage() {
  std::fprintf(stderr, "usage: torvalen-trackbuilder DESCRIPTION SCENE_NAME DATA_DIR XML_OUT [LEVEL_TABLE "
                       "[EVENT_PROJECT]]\n"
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
  if (argc < 5 || argc > 7)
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
  for (const TrackDescription::Error& note : geometry.notes())
    std::printf("%s: note: %s\n", (note.file + ":" + std::to_string(note.line)).c_str(), note.reason.c_str());
  std::string error;
  if (argc == 7) {
    std::ifstream in(argv[6], std::ios::binary);
    if (!in.is_open()) {
      std::fprintf(stderr, "torvalen-trackbuilder: cannot read the event project %s\n", argv[6]);
      return 1;
    }
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> events;
    if (!TrackSounds::readEvents(xml, events, error)) {
      std::fprintf(stderr, "torvalen-trackbuilder: %s: %s\n", argv[6], error.c_str());
      return 1;
    }
    const std::vector<TrackDescription::Error> wrong = TrackSounds::check(description, events);
    if (!wrong.empty()) {
      printErrors(wrong);
      return 1;
    }
  }
  LevelValues::ChainPlace place;
  if (argc >= 6) {
    std::ifstream in(argv[5], std::ios::binary);
    if (!in.is_open()) {
      std::fprintf(stderr, "torvalen-trackbuilder: cannot read the level table %s\n", argv[5]);
      return 1;
    }
    const std::string sql((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!LevelValues::findChainPlace(sql, sceneName, place, error)) {
      std::fprintf(stderr, "torvalen-trackbuilder: %s: %s\n", argv[5], error.c_str());
      return 1;
    }
  }
  if (!TrackScene::write(description, geometry, sceneName, source, dataDir, xmlOut, error, place)) {
    std::fprintf(stderr, "torvalen-trackbuilder: %s\n", error.c_str());
    std::filesystem::remove(xmlOut, ec);
    return 1;
  }
  return 0;
}
