#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/VDdsImage.h"

// A list of placeholder textures, one per line:
//   <name> <width> <height> solid <RRGGBBAA>
//   <name> <width> <height> gradient <left RRGGBBAA> <right RRGGBBAA>
//   <name> <width> <height> checker <RRGGBBAA> <RRGGBBAA> <cell size>
// and the soft patterns of particles and decals (SoftPatterns.h).
// Empty lines and lines starting with '#' are skipped. Names are relative
// paths inside the output folder.
class PlaceholderList {
public:
  struct Entry {
    std::string name;
    int width = 0, height = 0;
    std::string pattern;
    std::uint32_t colors[2] = {0, 0};
    int cell = 0; // checker cell size, or the cloud's seed
  };
  static constexpr int maxSide = 4096;

  std::vector<Entry> entries;

  // False with the line number and reason; nothing is kept then.
  bool parse(const std::string& text, std::string& error);
  // The picture of an entry.
  static VDdsImage render(const Entry& entry);
  // Writes every texture below `folder` (creating sub-folders); false with a
  // reason.
  bool writeAll(const std::string& folder, std::string& error) const;
};
