#pragma once
#include <cstdint>

#include "engine/render/VDdsImage.h"

// Procedural placeholder textures (RGBA, deterministic).
struct Rgb {
  std::uint8_t r, g, b;
};

namespace TextureMaker {
// Painted metal: the colour with panel seams every `panels` of the width,
// rivets at the seams' crossings, light wear and noise.
VDdsImage paintedPanels(int size, Rgb paint, Rgb seam, int panels, std::uint32_t seed);
// A racing livery: `paint` with two `stripe` bands along v and a number disc.
VDdsImage livery(int size, Rgb paint, Rgb stripe, Rgb trim, std::uint32_t seed);
// Tyre rubber with a tread pattern along u.
VDdsImage tyre(int size, std::uint32_t seed);
// Brushed metal.
VDdsImage metal(int size, Rgb tint, std::uint32_t seed);
// Glowing crystal facets.
VDdsImage crystal(int size, Rgb tint, std::uint32_t seed);
// Wooden planks (crates).
VDdsImage planks(int size, Rgb wood, std::uint32_t seed);
// Creature skin: mottled with spots.
VDdsImage skin(int size, Rgb base, Rgb spots, std::uint32_t seed);
// A wreck's version of a picture: burnt dark with soot streaks and ember
// specks, same size.
VDdsImage burnt(const VDdsImage& image, std::uint32_t seed);
} // namespace TextureMaker
