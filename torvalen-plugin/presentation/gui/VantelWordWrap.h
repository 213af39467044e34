#pragma once
#include <functional>
#include <string>

// Word wrapping of a text to a width. Each source line (line feeds) is split
// at single spaces into pieces no wider than the limit; a word that is wider
// than the limit on its own is broken between characters (UTF-8 aware), so
// no piece runs past the box. Every piece holds at least one character.
namespace VantelWordWrap {

// Width in pixels of the bytes [text, text + length).
using Measure = std::function<float(const char* text, int length)>;

std::string wrap(const char* text, float limit, const Measure& measure);

} // namespace VantelWordWrap
