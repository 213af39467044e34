#pragma once
#include <functional>
#include <string>

// Word wrapping of a text to a width. Each source line (line feeds) is split
// greedily at single spaces into pieces no wider than the limit; a piece
// ends at the space after the last word that fitted and the next one starts
// right after that space. When not even the first word of the rest fits,
// the whole rest of the line goes out unchanged (words are never broken).
namespace VantelWordWrap {

// Width in pixels of the bytes [text, text + length).
using Measure = std::function<float(const char* text, int length)>;

std::string wrap(const char* text, float limit, const Measure& measure);

} // namespace VantelWordWrap
