#pragma once
#include "PlaceholderList.h"

// Patterns for particle and decal pictures: soft shapes that fade to their
// edge colour (usually transparent) so that quads show no border.
//   radial <centre RRGGBBAA> <edge RRGGBBAA>         a soft dot
//   cloud <centre RRGGBBAA> <edge RRGGBBAA> <seed>   a puff with a noisy rim (smoke, dust, fire, scorch)
//   streak <RRGGBBAA>                                a glowing line along the height (sparks)
//   glint <RRGGBBAA>                                 a four-pointed sparkle
namespace SoftPatterns {
// Number of words a line of the pattern has (name, size and values
// included); 0 for other patterns.
std::size_t wordCount(const std::string& pattern);
// Fills the image of a soft pattern; false for other patterns.
bool render(const PlaceholderList::Entry& entry, VDdsImage& image);
} // namespace SoftPatterns
