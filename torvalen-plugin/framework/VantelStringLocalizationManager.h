#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "engine/core/VisCallback_cl.h"
#include "framework/VantelLanguages.h"
#include "framework/VantelLocalizedStrings.h"
#include "framework/VantelMultilineString.h"

struct sqlite3_stmt;

// The localised texts: the language codes read from the game database when
// it opens, and one cache slot per string id, filled on first use in the
// current language. A change of language empties the cache and fires
// OnLanguageChanged.
class VantelStringLocalizationManager : public IVisCallbackHandler_cl {
public:
  VantelStringLocalizationManager();
  ~VantelStringLocalizationManager() override;
  VantelStringLocalizationManager(const VantelStringLocalizationManager&) = delete;
  VantelStringLocalizationManager& operator=(const VantelStringLocalizationManager&) = delete;

  static VantelStringLocalizationManager& GlobalManager() { return *sGlobalManager; }
  static VantelStringLocalizationManager* sGlobalManager;

  // Fired without data whenever the current language changes.
  static VisCallback_cl OnLanguageChanged;

  // Nothing when it is the current language; otherwise the cache is cleared,
  // the language set and OnLanguageChanged fired.
  void changeLanguage(VantelLanguages::Enum language);
  VantelLanguages::Enum getCurrentLanguage() const { return m_language; }
  // The id's text in the current language, read from the database on first
  // use (ids other than 0). An id whose slot stays empty shows nothing.
  const VantelMultilineString& getLocalizedString(VantelLocalizedStrings::Enum id);
  // Fills the slot from the database (when not already filled) and then
  // replaces its text; `overridden` marks it as set by the program.
  void updateLocalizedString(VantelLocalizedStrings::Enum id, const char* text, bool overridden);
  // The code read from the database for the language ("" when none).
  const char* getLanguageCode(VantelLanguages::Enum language) const;
  // The first language whose code equals `code`; English when none does.
  VantelLanguages::Enum getLanguageID(const char* code) const;
  void clearCache();
  // Empties slot id (text, lines and the overridden mark): its next use reads
  // the text from the database again.
  void emptyCachedString(VantelLocalizedStrings::Enum id);

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

private:
  // Fills slot id from the database in the current language; warns and
  // leaves the slot as it is when there is no row.
  void cacheLocalizedString(VantelLocalizedStrings::Enum id);
  bool checkId(int id) const;

  sqlite3_stmt* m_textStatement = nullptr;
  VString m_languageCodes[VantelLanguages::LanguageCount];
  VantelMultilineString m_strings[VantelLocalizedStrings::StringCount];
  VantelLanguages::Enum m_language = VantelLanguages::NoLanguage;
};
