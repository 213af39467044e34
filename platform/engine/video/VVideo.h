#pragma once
#include <vector>

#include "engine/video/VVideoMode.h"

// Adapter queries and gamma. Mode queries work before the video has started
// (the main program checks its settings against them first); adapter 0 is
// the only adapter.
class VVideo {
public:
  // Number of modes of the adapter with the colour depth (32: true colour);
  // at least 1 for adapter 0 at 32 bits.
  static int GetAdapterModeCount(int adapter, int bitsPerPixel);
  // Fills `modes` (replacing its content) with those modes, ascending by width,
  // height and refresh rate; returns their number.
  static int EnumAdapterModes(int adapter, int bitsPerPixel, std::vector<VVideoMode>& modes);
  // Gamma exponents of the adapter's picture (see VisVideo_cl::SetGamma).
  static bool SetGamma(int adapter, float red, float green, float blue);
};
