// Word wrap, text layout and the line limit.
#include <gtest/gtest.h>

#include <string>

#include "GUITestSupport.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelGUIObjectOffsetPolicy.h"
#include "presentation/gui/VantelText.h"
#include "presentation/gui/VantelWordWrap.h"

namespace {
// Every character (UTF-8 code point) is 10 pixels wide.
float tenPerChar(const char* t, int len) {
  int n = 0;
  for (int i = 0; i < len; ++i)
    n += (static_cast<unsigned char>(t[i]) & 0xC0) != 0x80;
  return float(n) * 10.0f;
}
} // namespace

TEST(WordWrap, BreaksAtSpacesAndLeavesWordsWiderThanTheBoxWhole) {
  struct Case {
    const char* text;
    float limit;
    const char* wrapped;
  };
  const Case cases[] = {
      {"short", 100, "short"},
      {"one two three four", 100, "one two\nthree four"},
      {"one two three four", 70, "one two\nthree\nfour"},
      {"aa bb\ncc dd", 30, "aa\nbb\ncc\ndd"},
      // A first word wider than the box: the rest of the line as it is.
      {"Donaudampfschifffahrt ist lang", 100, "Donaudampfschifffahrt ist lang"},
      {"ok Geschwindigkeitsbegrenzung gilt", 80, "ok\nGeschwindigkeitsbegrenzung gilt"},
      {"a\nGeschwindigkeit ab\nb c", 50, "a\nGeschwindigkeit ab\nb c"},
      // Umlauts are one character each.
      {"Zurück zum Hauptmenü", 100, "Zurück zum\nHauptmenü"},
      {"", 100, ""},
      {"a\n\nb", 100, "a\n\nb"},
      {"x  y", 100, "x  y"},
      {"abc", 0, "abc"}, // nothing fits: the line unchanged, no endless loop
  };
  for (const Case& c : cases)
    EXPECT_EQ(VantelWordWrap::wrap(c.text, c.limit, tenPerChar), c.wrapped) << c.text << " @" << c.limit;
  // Every piece fits unless it starts with a word wider than the box, and
  // the pieces put together with single spaces give the text back.
  const std::string text = "Der Spieler fährt mit seinem Buggy durch die Wüste und sammelt Torvalen";
  for (float limit : {60.0f, 120.0f, 333.0f}) {
    const std::string w = VantelWordWrap::wrap(text.c_str(), limit, tenPerChar);
    std::string joined;
    std::size_t start = 0;
    while (start <= w.size()) {
      std::size_t end = w.find('\n', start);
      if (end == std::string::npos)
        end = w.size();
      const std::string piece = w.substr(start, end - start);
      if (tenPerChar(piece.c_str(), int(piece.size())) > limit) {
        const std::string first = piece.substr(0, piece.find(' '));
        EXPECT_GT(tenPerChar(first.c_str(), int(first.size())), limit) << w;
      }
      joined += (joined.empty() ? "" : " ") + piece;
      start = end + 1;
    }
    EXPECT_EQ(joined, text) << limit;
  }
}

class Texts : public GUITest {};

// The wrapped text replaces the string in the shared cache, marked wrapped:
// the first box that wraps it decides, every other user of the id sees its
// lines, and it is not wrapped again until the language changes.
TEST_F(Texts, AWrappedStringIsSharedByEveryUserOfItsId) {
  VantelStringLocalizationManager& loc = VantelStringLocalizationManager::GlobalManager();
  loc.changeLanguage(VantelLanguages::German);
  const auto id = VantelLocalizedStrings::Common_Back;
  loc.updateLocalizedString(id, "Fahre weiter bis zum nächsten Kontrollpunkt und sammle alles Gold", false);
  using Wrapped = VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderWithAutomaticWordwrap>;
  using Plain = VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy>;
  Wrapped narrow(1), wide(1);
  Plain plain(1);
  for (Wrapped* t : {&narrow, &wide}) {
    t->wrapFont = VantelFont::Font32;
    t->setFont(VantelFont::Font32);
  }
  narrow.wrapWidth = 300;
  wide.wrapWidth = 900;
  narrow.setStringID(id);
  const int narrowLines = narrow.getText().getLineCount();
  EXPECT_GE(narrowLines, 3);
  VisFont_cl* font = VantelFontManager::GlobalManager().getFont(VantelFont::Font32);
  for (int i = 0; i < narrowLines; ++i) {
    VRectanglef dim;
    font->GetTextDimension(narrow.getText().getLine(i), dim);
    EXPECT_LE(dim.GetSizeX(), 300.0f) << narrow.getText().getLine(i);
  }
  EXPECT_TRUE(loc.getLocalizedString(id).isOverridden());
  // The wide box and a plain text of the same id show the narrow lines.
  wide.setStringID(id);
  plain.setStringID(id);
  EXPECT_EQ(wide.getText().getLineCount(), narrowLines);
  EXPECT_EQ(plain.getText().getLineCount(), narrowLines);
  EXPECT_EQ(loc.getLocalizedString(id).getLineCount(), narrowLines);

  // A language change rebuilds the cache: the next user wraps anew.
  loc.changeLanguage(VantelLanguages::English);
  loc.updateLocalizedString(id, "Drive on to the next checkpoint and pick up all the gold", false);
  EXPECT_FALSE(loc.getLocalizedString(id).isOverridden());
  const int wideLines = wide.getText().getLineCount();
  EXPECT_GE(wideLines, 1);
  EXPECT_LT(wideLines, narrowLines);
  EXPECT_TRUE(loc.getLocalizedString(id).isOverridden());
  EXPECT_EQ(narrow.getText().getLineCount(), wideLines);
}

TEST_F(Texts, CentredLinesStartAtHalfTheirWidthAndScaleAboutTheLine) {
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy> text(1);
  text.setText("AB\nABCD");
  text.setFont(VantelFont::Font42);
  text.setAlignment(TextAlignment::Center);
  text.x = 100;
  text.y = 40;
  text.setAlphaNow(1.0f);
  const VDrawList& f = frame();
  auto ab = f.getTexts("AB");
  auto abcd = f.getTexts("ABCD");
  ASSERT_EQ(ab.size(), 1u);
  ASSERT_EQ(abcd.size(), 1u);
  EXPECT_NEAR(ab[0]->pos.x, 100.0f - text.getLineWidth(0) / 2, 1e-3);
  EXPECT_NEAR(abcd[0]->pos.x, 100.0f - text.getLineWidth(1) / 2, 1e-3);
  EXPECT_GT(text.getLineWidth(1), text.getLineWidth(0));
  EXPECT_NEAR(abcd[0]->pos.y - ab[0]->pos.y, text.lineHeight, 1e-3);
  text.scale = 0.5f;
  text.changed = true;
  const VDrawList& g = frame();
  EXPECT_NEAR(g.getTexts("ABCD")[0]->pos.x, 100.0f - text.getLineWidth(1) / 4, 1e-3);
  EXPECT_FLOAT_EQ(g.getTexts("ABCD")[0]->scale, 0.5f);
}

// A faded text whose layout changes in a frame where its fade runs and the
// opacity does not move (faded in again while shown, or the menu clock
// standing) keeps the new layout for its next draw: the fade step cleared
// it, and the line was drawn at its new size from its old place.
TEST_F(Texts, ALayoutChangedWhileTheFadeRunsIsKept) {
  struct Case {
    const char* name;
    float alpha;    // when it fades in
    float menuTime; // of the frame the layout changes in
  };
  for (const Case c : {Case{"faded in again while shown", 1.0f, 1.0f / 60.0f},
                       Case{"the menu clock standing", 0.5f, 0.0f}}) {
    SCOPED_TRACE(c.name);
    VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy> text(1);
    text.setText("ABCD");
    text.setFont(VantelFont::Font42);
    text.setAlignment(TextAlignment::Center);
    text.x = 100;
    text.setAlphaNow(c.alpha);
    text.fadeIn();
    ASSERT_EQ(frame().getTexts("ABCD").size(), 1u);
    text.scale = 0.5f;
    text.changed = true;
    step(c.menuTime);
    const auto drawn = frame().getTexts("ABCD");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0]->scale, 0.5f);
    EXPECT_NEAR(drawn[0]->pos.x, 100.0f - text.getLineWidth(0) / 4, 1e-3);
  }
}

TEST_F(Texts, NothingIsDrawnWithoutFontOpacityOrLines) {
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy> text(1);
  text.setText("visible?");
  text.setAlphaNow(1.0f);
  EXPECT_TRUE(frame().getTexts("visible?").empty()); // font 8
  text.setFont(VantelFont::Font32);
  EXPECT_EQ(frame().getTexts("visible?").size(), 1u);
  text.setText(nullptr);
  EXPECT_TRUE(frame().getTextLines().empty());
  text.setFormattedText("%06i", 1235);
  text.setAlphaNow(0.0f);
  EXPECT_TRUE(frame().getTexts("001235").empty());
  text.setAlphaNow(1.0f);
  EXPECT_EQ(frame().getTexts("001235").size(), 1u);
}

TEST_F(Texts, TextsLongerThanTheLineArraysAreCutWithAWarning) {
  VantelText<VantelGUIObjectOffsetPolicy, VantelDynamicTextProviderPolicy> text(1);
  std::string many;
  for (int i = 0; i < 45; ++i)
    many += "line " + std::to_string(i) + "\n";
  text.setText(many.c_str());
  text.alpha = 1.0f;
  text.setFont(VantelFont::Font32);
  for (int i = 0; i < 3; ++i) {
    const VDrawList& f = frame();
    EXPECT_EQ(f.getTextLines().size(), 20u);
    EXPECT_EQ(f.getTexts("line 19").size(), 1u);
    EXPECT_TRUE(f.getTexts("line 20").empty());
  }
  int warnings = 0;
  for (const std::string& w : capture->warnings)
    warnings += w == "VantelText: a text of 45 lines is cut to its first 20 lines";
  EXPECT_EQ(warnings, 1);
}
