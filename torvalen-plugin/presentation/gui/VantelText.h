/*
 * Draws up to twenty lines of text in one font through the engine's 2D renderer. The Policy base
 * supplies the position, colour, scale and layout-changed flag, and the TextProvider base supplies
 * the lines and its own needs-layout flag. updateLayout measures each drawn line with the font and
 * turns the widths into horizontal offsets for the chosen alignment. render() calls it again only
 * when a flag asks for it, or on every draw when the policy sets kRelayoutEveryDraw, and then
 * clears both flags.
 */
#pragma once
#include "engine/Vision.h"
#include "engine/render/IVRender2DInterface.h"
#include "engine/render/VRectanglef.h"
#include "engine/render/VisFont_cl.h"
#include "presentation/gui/GUIBaseClass.h"
#include "presentation/gui/ScreenEdge.h"
#include "presentation/gui/VantelFont.h"
#include "presentation/gui/VantelFontManager.h"
#include "presentation/gui/VantelTextProviders.h"

// Up to kMaxLines lines of text in one of the font manager's fonts. `Policy`
// places and colours it, `TextProvider` supplies the lines. Lines are
// measured only when something changed (every draw with the offset policy,
// whose scale may change every frame).
template <class Policy, class TextProvider>
class VantelText : public GUIBaseClass, public Policy, public TextProvider {
public:
  // Lines past this count are never measured or drawn. updateLayout warns about them.
  static constexpr int kMaxLines = 20;

  // The layer number goes to GUIBaseClass. Both arrays start at zero, so nothing is offset before
  // the first layout.
  explicit VantelText(int layerNumber = 0) : GUIBaseClass(layerNumber) {
    for (int i = 0; i < kMaxLines; ++i)
      lineWidths[i] = lineOffsets[i] = 0.0f;
  }

  // While this stays NoFont, getFontObject returns null, and updateLayout and render do nothing.
  VantelFont::Enum font = VantelFont::NoFont;
  float lineHeight = 0.0f;
  float verticalOffset = 0.0f;
  float lineWidths[kMaxLines];
  float lineOffsets[kMaxLines];
  VSimpleRenderState_t renderState{VIS_TRANSP_ALPHA, RENDERSTATEFLAG_DOUBLESIDED | RENDERSTATEFLAG_NODEPTHWRITE |
                                                         RENDERSTATEFLAG_FILTERING};
  TextAlignment::Enum alignment = TextAlignment::Left;

  // Lays out at once. This is a no-op if the font manager or font is missing, or the text is
  // empty; render catches up later through the flags.
  virtual void setFont(VantelFont::Enum f) {
    font = f;
    updateLayout();
  }
  void setAlignment(TextAlignment::Enum a) {
    alignment = a;
    updateLayout();
  }

  // Returns null when no font is chosen or the global font manager does not exist yet.
  VisFont_cl* getFontObject() const {
    if (font == VantelFont::NoFont || !VantelFontManager::sGlobalManager)
      return nullptr;
    return VantelFontManager::sGlobalManager->getFont(font);
  }

  // Lines drawn: the provider's lines, at most kMaxLines.
  int getDrawnLineCount() {
    const int n = this->providerText().getLineCount();
    return n < kMaxLines ? n : kMaxLines;
  }
  // Measured width of a drawn line (1 for an unmeasured one).
  float getLineWidth(int i) const { return i >= 0 && i < kMaxLines ? lineWidths[i] : 0.0f; }

  // Measures the lines and places them by the alignment.
  void updateLayout() {
    VisFont_cl* f = getFontObject();
    if (!f)
      return;
    const VantelMultilineString& text = this->providerText();
    const int total = text.getLineCount();
    // Empty text returns early and keeps the previous widths and offsets.
    if (total == 0)
      return;
    // Warns once for each new over-long line count, so drawing the same text every frame does not
    // repeat the warning.
    if (total > kMaxLines && m_warnedLineCount != total) {
      Vision::Error.Warning("VantelText: a text of %i lines is cut to its first %i lines", total, kMaxLines);
      m_warnedLineCount = total;
    }
    const int n = total < kMaxLines ? total : kMaxLines;
    const float scale = this->getDrawScale();
    // Line spacing is the font height plus ten percent.
    lineHeight = f->GetFontHeight() * 1.1f;
    // Every slot is reset to 1 first, so lines that are not drawn, and lines the font fails to
    // measure, count as 1 wide rather than keeping stale widths.
    for (int i = 0; i < kMaxLines; ++i)
      lineWidths[i] = 1.0f;
    for (int i = 0; i < n; ++i) {
      VRectanglef dim;
      if (f->GetTextDimension(text.getLine(i), dim))
        lineWidths[i] = dim.m_vMax.x - dim.m_vMin.x;
    }
    for (int i = 0; i < kMaxLines; ++i) {
      if (alignment == TextAlignment::Center)
        lineOffsets[i] = -lineWidths[i] * 0.5f * scale;
      else if (alignment == TextAlignment::Right)
        lineOffsets[i] = -lineWidths[i] * scale;
      else
        lineOffsets[i] = 0.0f;
    }
    // Example: with lineHeight 22 and scale 0.5, the text is pushed down by 0.5 x 22 x 0.5 = 5.5.
    verticalOffset = (1.0f - scale) * lineHeight * 0.5f;
  }

  void render(IVRender2DInterface* renderer) override {
    const VColorRef color = this->getDrawColor();
    // A colour with zero alpha draws nothing and also skips the relayout below.
    if (color.a == 0 || !renderer)
      return;
    VisFont_cl* f = getFontObject();
    if (!f)
      return;
    if (this->providerText().getLineCount() == 0)
      return;
    // Both flags are cleared only after updateLayout, so a change raised while the font was
    // missing is laid out once the font exists.
    if (Policy::kRelayoutEveryDraw || this->providerNeedsLayout() || this->isLayoutChanged()) {
      updateLayout();
      this->providerLaidOut();
      this->clearLayoutChanged();
    }
    const VantelMultilineString& text = this->providerText();
    const int n = getDrawnLineCount();
    const float x = this->getDrawX(), y = this->getDrawY();
    const float scale = this->getDrawScale();
    // A per-font vertical correction from the font manager, added to every line.
    const float yOffset = float(VantelFontManager::sGlobalManager->getYOffset(font));
    for (int i = 0; i < n; ++i) {
      f->PrintText(renderer, hkvVec2(x + lineOffsets[i], y + verticalOffset + float(i) * lineHeight + yOffset),
                   text.getLine(i), color, renderState, scale, nullptr, -1.0f);
    }
  }

private:
  // Starts at 0, so the first over-long text always warns.
  int m_warnedLineCount = 0;
};
