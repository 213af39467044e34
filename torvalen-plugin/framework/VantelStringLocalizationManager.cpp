/*
 * Keeps one cached text per string id for the current language, read lazily from the game database
 * through a single prepared statement. The database init event prepares that statement, fills the
 * language code table and switches to German. The deinit event finalises the statement, after
 * which ids not yet cached stay empty. A language change clears every slot before notifying
 * OnLanguageChanged, so the next lookups read the new language.
 */
#include "framework/VantelStringLocalizationManager.h"
#include "framework/VantelDatabaseQueries.h"

#include <sqlite3.h>

#include "engine/Vision.h"
#include "framework/VantelDatabaseCallbackDataObject.h"
#include "framework/VantelEvents.h"
#include "framework/VantelTorvalenDB.h"

VantelStringLocalizationManager* VantelStringLocalizationManager::sGlobalManager = nullptr;
VisCallback_cl VantelStringLocalizationManager::OnLanguageChanged;

// Registering for both database events at construction means a manager created before the database
// opens still gets its statement and codes.
VantelStringLocalizationManager::VantelStringLocalizationManager() {
  Vantel::VantelOnInitDatabase.RegisterCallback(this);
  Vantel::VantelOnDeInitDatabase.RegisterCallback(this);
}

VantelStringLocalizationManager::~VantelStringLocalizationManager() {
  Vantel::VantelOnInitDatabase.DeregisterCallback(this);
  Vantel::VantelOnDeInitDatabase.DeregisterCallback(this);
  sqlite3_finalize(m_textStatement);
  m_textStatement = nullptr;
}

// Valid ids run from 0 to StringCount - 1; with StringCount 300, id 300 warns and yields false.
bool VantelStringLocalizationManager::checkId(int id) const {
  if (id >= 0 && id < VantelLocalizedStrings::StringCount)
    return true;
  Vision::Error.Warning("VantelStringLocalizationManager: string id %i is outside 0 to %i", id,
                        VantelLocalizedStrings::StringCount - 1);
  return false;
}

// The cache is cleared before the language changes, so listeners fired afterwards never see texts
// of the old language.
void VantelStringLocalizationManager::changeLanguage(VantelLanguages::Enum language) {
  if (language == m_language)
    return;
  clearCache();
  m_language = language;
  Vantel::fireWithoutData(OnLanguageChanged);
}

void VantelStringLocalizationManager::clearCache() {
  for (VantelMultilineString& s : m_strings)
    s.clear();
}

void VantelStringLocalizationManager::emptyCachedString(VantelLocalizedStrings::Enum id) {
  if (checkId(id))
    m_strings[id].clear();
}

const char* VantelStringLocalizationManager::getLanguageCode(VantelLanguages::Enum language) const {
  if (language < 0 || language >= VantelLanguages::LanguageCount)
    return "";
  return m_languageCodes[language].AsChar();
}

VantelLanguages::Enum VantelStringLocalizationManager::getLanguageID(const char* code) const {
  for (int i = 0; i < VantelLanguages::LanguageCount; ++i) {
    if (m_languageCodes[i] == code)
      return static_cast<VantelLanguages::Enum>(i);
  }
  return VantelLanguages::English;
}

const VantelMultilineString&
VantelStringLocalizationManager::getLocalizedString(VantelLocalizedStrings::Enum id) {
  static const VantelMultilineString kNothing;
  if (!checkId(id))
    return kNothing;
  // A slot with no lines counts as not yet cached; id 0 is never looked up, so it shows only what
  // updateLocalizedString puts there.
  if (m_strings[id].getLineCount() == 0 && id != 0)
    cacheLocalizedString(id);
  return m_strings[id];
}

void VantelStringLocalizationManager::updateLocalizedString(VantelLocalizedStrings::Enum id, const char* text,
                                                            bool overridden) {
  if (!checkId(id))
    return;
  if (m_strings[id].getLineCount() == 0 && id != 0)
    cacheLocalizedString(id);
  m_strings[id].initFromString(text);
  if (overridden)
    m_strings[id].setOverridden(true);
}

// Without a statement (database closed) or with NoLanguage the slot is left untouched, so the
// caller gets it back empty.
void VantelStringLocalizationManager::cacheLocalizedString(VantelLocalizedStrings::Enum id) {
  if (!m_textStatement || m_language == VantelLanguages::NoLanguage || !checkId(id))
    return;
  // Reset clears the previous step's row so the shared statement can be bound again; parameter 1
  // is the language, parameter 2 the string id.
  sqlite3_reset(m_textStatement);
  sqlite3_bind_int(m_textStatement, 1, m_language);
  sqlite3_bind_int(m_textStatement, 2, id);
  int rc = sqlite3_step(m_textStatement);
  if (rc != SQLITE_ROW) {
    Vision::Error.Warning(
        "SQLite: Error oder Keine Rückgabe bei SelectLocalizedStringStatement (language: %i, "
        "stringID: %i)! Error: %i",
        static_cast<int>(m_language), static_cast<int>(id), rc);
    return;
  }
  // Only the first column of the first row is used; a NULL column becomes an empty text.
  const unsigned char* text = sqlite3_column_text(m_textStatement, 0);
  m_strings[id].initFromString(text ? reinterpret_cast<const char*>(text) : "");
}

void VantelStringLocalizationManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelOnInitDatabase) {
    VantelTorvalenDB* db = static_cast<VantelDatabaseCallbackDataObject*>(data)->mDatabase;
    if (!db)
      return;
    sqlite3_finalize(m_textStatement);
    m_textStatement = db->prepareStement(VantelDatabaseQueries::Text);
    if (sqlite3_stmt* languages = db->prepareStement(VantelDatabaseQueries::Languages)) {
      // Each row gives a language id in column 0 and its code in column 1; a later row with the
      // same id overwrites the earlier code.
      while (sqlite3_step(languages) == SQLITE_ROW) {
        int langId = sqlite3_column_int(languages, 0);
        if (langId < 0 || langId >= VantelLanguages::LanguageCount) {
          Vision::Error.Warning(
              "VantelStringLocalizationManager: language id %i in the database is outside 0 to "
              "%i and is ignored",
              langId, VantelLanguages::LanguageCount - 1);
          continue;
        }
        const unsigned char* code = sqlite3_column_text(languages, 1);
        m_languageCodes[langId] = code ? reinterpret_cast<const char*>(code) : "";
      }
      sqlite3_finalize(languages);
    }
    // Does nothing when German is already current, so in that case the cache survives a reopen.
    changeLanguage(VantelLanguages::German);
  } else if (data->m_pSender == &Vantel::VantelOnDeInitDatabase) {
    sqlite3_finalize(m_textStatement);
    m_textStatement = nullptr;
  }
}
