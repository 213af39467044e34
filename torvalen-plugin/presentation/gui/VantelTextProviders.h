#pragma once
#include "engine/core/VisCallback_cl.h"
#include "framework/VantelLanguages.h"
#include "framework/VantelLocalizedStrings.h"
#include "framework/VantelMultilineString.h"
#include "presentation/gui/VantelFont.h"

class VisFont_cl;

// The language the localisation manager shows now (none without one).
VantelLanguages::Enum currentGUILanguage();

// Text provider: a plain string of the owner's.
class VantelDynamicTextProviderPolicy {
public:
  VantelMultilineString text;
  int textChanged = 0;

  // Replaces the text (split at line feeds); null leaves it empty and
  // unchanged-marked.
  void setText(const char* newText);
  // printf-style.
  void setFormattedText(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const VantelMultilineString& providerText() { return text; }
  bool providerNeedsLayout() const { return textChanged != 0; }
  void providerLaidOut() { textChanged = 0; }
};

// Text provider: a localised string chosen by id, read from the
// localisation manager's cache.
class VantelLocalizedTextProviderPolicy {
public:
  virtual ~VantelLocalizedTextProviderPolicy() = default;
  virtual void setStringID(VantelLocalizedStrings::Enum id);
  virtual const VantelMultilineString& getText();

  VantelLocalizedStrings::Enum stringID = VantelLocalizedStrings::ERR_StringID;
  int textChanged = 0;
  VantelLanguages::Enum layoutLanguage = VantelLanguages::NoLanguage;

  const VantelMultilineString& providerText() { return getText(); }
  bool providerNeedsLayout() const { return textChanged != 0 || layoutLanguage != currentGUILanguage(); }
  void providerLaidOut() {
    textChanged = 0;
    layoutLanguage = currentGUILanguage();
  }
};

// A localised string wrapped to a width with a font slot. Each text keeps
// its own wrapped copy, made for its own width, font and language, so one
// string shown in boxes of different widths wraps right in every box.
class VantelLocalizedTextProviderWithAutomaticWordwrap : public VantelLocalizedTextProviderPolicy {
public:
  VantelFont::Enum wrapFont = VantelFont::NoWrap;
  float wrapWidth = -1.0f;
  bool wrapWidthScaled = false;

  void setStringID(VantelLocalizedStrings::Enum id) override;
  const VantelMultilineString& getText() override;
  // Wraps the string anew when the id, language, font or width changed.
  void checkAndManipulateText();
  bool isWrapping() const;

private:
  VantelMultilineString m_wrapped;
  bool m_hasWrapped = false;
  VantelLocalizedStrings::Enum m_wrappedID = VantelLocalizedStrings::ERR_StringID;
  VantelLanguages::Enum m_wrappedLanguage = VantelLanguages::NoLanguage;
  const VisFont_cl* m_wrappedFont = nullptr;
  float m_wrappedLimit = -1.0f;
};
