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

// A localised string wrapped to a width with a font slot. The wrapped text
// replaces the string in the localisation manager's cache, marked as
// wrapped: every text showing that id sees it, and it is not wrapped again
// until the cache is rebuilt (a change of language).
class VantelLocalizedTextProviderWithAutomaticWordwrap : public VantelLocalizedTextProviderPolicy {
public:
  VantelFont::Enum wrapFont = VantelFont::NoWrap;
  float wrapWidth = -1.0f;
  bool wrapWidthScaled = false;

  void setStringID(VantelLocalizedStrings::Enum id) override;
  const VantelMultilineString& getText() override;
  // Wraps the cached string of stringID unless it is wrapped already.
  void checkAndManipulateText();
  bool isWrapping() const;
};
