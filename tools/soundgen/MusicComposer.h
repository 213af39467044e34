#pragma once
#include <string>

#include "SynthKit.h"

namespace synth {

// Short generated music for the cues: a style names key, tempo, chords,
// instruments and drum patterns; a part is a loop (four bars that repeat
// without a seam) or an intro (two bars that lead into the loop); variants
// change the arrangement (a, b, calm) of a style.
namespace MusicComposer {

struct Request {
  std::string style = "menu";
  std::string part = "loop"; // loop or intro
  std::string variant = "a"; // a, b or calm
  int bars = 4;
  unsigned int seed = 1;
  int rate = 44100;
};

// false with a reason for an unknown style, part or variant.
bool compose(const Request& request, Sound& out, std::string& error);

// The known styles, for listing and tests.
const char* const* styles();

} // namespace MusicComposer
} // namespace synth
