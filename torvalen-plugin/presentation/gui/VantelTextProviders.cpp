/*
 * Implements the text sources behind VantelText. The dynamic provider stores text built from a
 * plain or printf-style string. The localized provider looks up a string ID in the global
 * localization manager and returns a shared empty text when it cannot. The word-wrap variant takes
 * the cached localized string, re-wraps it to a pixel width measured with a chosen font, and
 * writes the result back into the manager's cache. setStringID and each getText call retry the
 * wrap, so a font that arrives late, or a cache rebuilt after a language change, is caught up.
 */
#include "presentation/gui/VantelTextProviders.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "framework/VantelStringLocalizationManager.h"
#include "presentation/gui/VantelFontManager.h"
#include "presentation/gui/VantelScreenManager.h"
#include "presentation/gui/VantelWordWrap.h"

// Returns NoLanguage while no localization manager exists.
VantelLanguages::Enum currentGUILanguage() {
  return VantelStringLocalizationManager::sGlobalManager
             ? VantelStringLocalizationManager::sGlobalManager->getCurrentLanguage()
             : VantelLanguages::NoLanguage;
}

void VantelDynamicTextProviderPolicy::setText(const char* newText) {
  // Clearing first means a null pointer leaves the text empty.
  text.clear();
  if (!newText)
    return;
  text.initFromString(newText);
  textChanged = 1;
}

void VantelDynamicTextProviderPolicy::setFormattedText(const char* format, ...) {
  text.clear();
  if (!format)
    return;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures the output. It uses a copy because a va_list that has been used
  // cannot be used again. Example: "%d pts" with 42 gives n = 6 and a 7-byte buffer.
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A formatting error (negative n) or empty output leaves a one-byte buffer holding only the
  // terminator, so the text becomes empty.
  std::vector<char> buffer(n > 0 ? std::size_t(n) + 1 : 1, '\0');
  if (n > 0)
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  text.initFromString(buffer.data());
  textChanged = 1;
}

void VantelLocalizedTextProviderPolicy::setStringID(VantelLocalizedStrings::Enum id) {
  stringID = id;
  // Only the ID is stored here; the string itself is looked up on each getText.
  textChanged = 1;
}

const VantelMultilineString& VantelLocalizedTextProviderPolicy::getText() {
  // A function-local static is returned by reference, so callers always get a valid object even
  // without a manager or ID.
  static const VantelMultilineString kEmpty;
  if (!VantelStringLocalizationManager::sGlobalManager || stringID == VantelLocalizedStrings::ERR_StringID)
    return kEmpty;
  return VantelStringLocalizationManager::sGlobalManager->getLocalizedString(stringID);
}

bool VantelLocalizedTextProviderWithAutomaticWordwrap::isWrapping() const {
  // Wrapping is off while the wrap width is -1, no wrap font is set or the ID is ERR_StringID.
  return wrapFont != VantelFont::NoWrap && wrapWidth != -1.0f && stringID != VantelLocalizedStrings::ERR_StringID;
}

void VantelLocalizedTextProviderWithAutomaticWordwrap::setStringID(VantelLocalizedStrings::Enum id) {
  VantelLocalizedTextProviderPolicy::setStringID(id);
  checkAndManipulateText();
}

void VantelLocalizedTextProviderWithAutomaticWordwrap::checkAndManipulateText() {
  VantelStringLocalizationManager* localization = VantelStringLocalizationManager::sGlobalManager;
  if (!isWrapping() || !localization)
    return;
  // The cached text, loaded first when its slot is empty.
  const VantelMultilineString& source = localization->getLocalizedString(stringID);
  // An empty or overridden cached string is left untouched.
  if (source.getLineCount() == 0 || source.isOverridden())
    return;
  VisFont_cl* font =
      VantelFontManager::sGlobalManager ? VantelFontManager::sGlobalManager->getFont(wrapFont) : nullptr;
  if (!font)
    return; // nothing to measure with yet
  // Example: wrapWidth 800 with wrapWidthScaled at an x factor of 0.533 gives a limit of about
  // 426.7 pixels.
  const float limit = wrapWidth * (wrapWidthScaled ? VantelScreenManager::sXResolutionFactor : 1.0f);
  std::string joined;
  // The lines are joined with newlines so the wrapper keeps the line breaks that were already
  // there.
  for (int i = 0; i < source.getLineCount(); ++i) {
    if (i)
      joined += '\n';
    joined += source.getLine(i);
  }
  // Measures only the first len characters. When the font cannot measure them, the width counts as
  // 0.
  const std::string wrapped = VantelWordWrap::wrap(joined.c_str(), limit, [font](const char* t, int len) {
    VRectanglef dim;
    if (!font->GetTextDimension(t, dim, len))
      return 0.0f;
    return dim.m_vMax.x - dim.m_vMin.x;
  });
  // Writes the wrapped text back into the manager's cache with the flag set to true, so the
  // getText call below returns the wrapped version.
  localization->updateLocalizedString(stringID, wrapped.c_str(), true);
}

const VantelMultilineString& VantelLocalizedTextProviderWithAutomaticWordwrap::getText() {
  // Nothing to do once the cached string is wrapped; a rebuilt cache (new
  // language) or a font that was missing before is caught up here.
  checkAndManipulateText();
  return VantelLocalizedTextProviderPolicy::getText();
}
