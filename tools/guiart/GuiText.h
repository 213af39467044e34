#pragma once
#include <string>

#include "GuiCanvas.h"

// Text for the GUI's textures, rasterised with FreeType from a font file.
namespace GuiText {
// Chooses the font file; without one (or when it does not load) `label`
// draws nothing.
bool setFont(const std::string& file);
// The coverage of `text` at `pixelHeight`, centred on (cx, cy), as a shape
// for GuiCanvas::fill. Wider text shrinks to `maxWidth`.
GuiCanvas::Inside label(const std::string& text, float cx, float cy, float pixelHeight, float maxWidth);
} // namespace GuiText
