#pragma once
#include <map>
#include <string>
#include <vector>

#include "SynthKit.h"

namespace synth {

// One line of the recipe list: the file to write, the kind of sound and its
// settings, e.g.
//   sfx/menu/menu_select.wav  blips  notes=76,83 step=0.06
//   music/menu_loop.ogg       music  style=menu part=loop
// Files ending in .ogg are written as Ogg Vorbis, the rest as 16-bit WAV.
struct Recipe {
  std::string file;
  std::string kind;
  std::map<std::string, std::string> settings;
  int line = 0;
};

namespace SoundRecipes {

// Reads the list ('#' starts a comment); false with the line of the first
// mistake.
bool parse(const std::string& text, std::vector<Recipe>& out, std::string& error);

// Synthesises one recipe; false with a reason for an unknown kind or setting.
bool render(const Recipe& recipe, Sound& out, std::string& error);

// The kinds render knows.
std::vector<std::string> kinds();

} // namespace SoundRecipes
} // namespace synth
