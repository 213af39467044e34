/*
 * These tests cover the localization manager, the multi-line strings it hands out and the SQLite
 * database wrapper it reads from. The fixture builds a database from localization.sql in a
 * temporary folder and opens it. The manager reads nothing until the init-database event passes it
 * that database; it then queries each text id on first request, caches it for the current language
 * and fires OnLanguageChanged when the language changes. After the de-init event, cached texts
 * remain but nothing new is read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/file/VFileLimits.h"
#include "framework/VantelDatabaseCallbackDataObject.h"
#include "framework/VantelEvents.h"
#include "framework/VantelMultilineString.h"
#include "framework/VantelStringLocalizationManager.h"
#include "framework/VantelTorvalenDB.h"
#include "testing/ProcessBytesRead.h"

namespace {
// A string with zero lines gives an empty vector, which is how the tests tell "no text" apart from
// one empty line.
std::vector<std::string> lines(const VantelMultilineString& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.getLineCount(); ++i)
    out.push_back(s.getLine(i));
  return out;
}

struct LanguageListener : IVisCallbackHandler_cl {
  int count = 0;
  // The handler registers on the static event here and deregisters in the destructor, so the event
  // never keeps a pointer to a destroyed listener.
  LanguageListener() { VantelStringLocalizationManager::OnLanguageChanged.RegisterCallback(this); }
  ~LanguageListener() override {
    VantelStringLocalizationManager::OnLanguageChanged.DeregisterCallback(this);
  }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    // Only callbacks sent by OnLanguageChanged are counted.
    if (data && data->m_pSender == &VantelStringLocalizationManager::OnLanguageChanged)
      ++count;
  }
};

class LocalizationTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    // On failure, the builder's error text is streamed into the assertion message.
    ASSERT_TRUE(buildDatabase(folder.file("torvalen"), readTextFile(fixturePath("localization.sql")), &error))
        << error;
    ASSERT_TRUE(db.openDatabaseFile(folder.file("torvalen").c_str()));
  }
  void initDatabase() {
    // The data object carries the sender and the database pointer the manager reads from.
    VantelDatabaseCallbackDataObject data(&Vantel::VantelOnInitDatabase, &db);
    Vantel::VantelOnInitDatabase.TriggerCallbacks(&data);
  }
  void deInitDatabase() {
    VantelDatabaseCallbackDataObject data(&Vantel::VantelOnDeInitDatabase, &db);
    Vantel::VantelOnDeInitDatabase.TriggerCallbacks(&data);
  }
  std::vector<std::string> text(int id) {
    // The raw int is cast so tests can pass ids outside the enum, such as -1 or 536.
    return lines(manager.getLocalizedString(static_cast<VantelLocalizedStrings::Enum>(id)));
  }

  TempFolder folder;
  VantelTorvalenDB db;
  MessageCapture capture;
  // Declared after capture, the manager is destroyed first, so warnings from its destructor are
  // still recorded.
  VantelStringLocalizationManager manager;
};
} // namespace

TEST(MultilineString, SplitsAtLineFeeds) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  };
  // A single trailing line feed ends the last line without adding one, so "two\nwords\n" gives two
  // lines. A second trailing line feed adds an empty line, as in "a\n\n". Empty, null and "\n"
  // each give one empty line.
  const Case cases[] = {
      {"one", {"one"}},
      {"two\nwords\n", {"two", "words"}},
      {"two\n\nwords", {"two", "", "words"}},
      {"", {""}},
      {"\n", {""}},
      {"a\n\n", {"a", ""}},
      {nullptr, {""}},
  };
  for (const Case& c : cases) {
    VantelMultilineString s;
    // The override mark is set first to show that initFromString clears it.
    s.setOverridden(true);
    s.initFromString(c.text);
    EXPECT_EQ(lines(s), c.expected) << (c.text ? c.text : "(null)");
    EXPECT_FALSE(s.isOverridden());
  }
  VantelMultilineString s;
  s.initFromString("x\ny");
  s.clear();
  EXPECT_EQ(s.getLineCount(), 0);
  // Reading past the last line gives an empty string instead of failing.
  EXPECT_STREQ(s.getLine(0), "");
}

TEST_F(LocalizationTest, DatabaseOpensInGermanAndLooksTextsUpLazily) {
  LanguageListener listener;
  EXPECT_EQ(manager.getCurrentLanguage(), VantelLanguages::NoLanguage);
  // Before the database event there is nothing to read.
  EXPECT_TRUE(text(1).empty());

  initDatabase();
  EXPECT_EQ(manager.getCurrentLanguage(), VantelLanguages::German);
  EXPECT_EQ(listener.count, 1);
  // The fixture holds a language row with an out-of-range id, which is reported during
  // initialisation.
  EXPECT_TRUE(MessageCapture::contains(capture.warnings, "language id 42"));

  EXPECT_EQ(text(1), (std::vector<std::string>{"Einzelspieler"}));
  EXPECT_EQ(text(26), (std::vector<std::string>{"Spiel", "vorbei"}));
  // A NULL text gives one empty line, while a missing row (see id 5 below) gives none.
  EXPECT_EQ(text(535), (std::vector<std::string>{""})); // NULL text: one empty line

  manager.changeLanguage(VantelLanguages::English);
  EXPECT_EQ(listener.count, 2);
  EXPECT_EQ(text(1), (std::vector<std::string>{"Single player"}));
  EXPECT_EQ(text(26), (std::vector<std::string>{"Game", "", "over"}));

  // Changing to the current language neither clears nor fires.
  manager.updateLocalizedString(VantelLocalizedStrings::Common_Back, "Zurück!", true);
  manager.changeLanguage(VantelLanguages::English);
  EXPECT_EQ(listener.count, 2);
  EXPECT_EQ(text(16), (std::vector<std::string>{"Zurück!"}));
  // The override set just before survives the no-op language change.
  EXPECT_TRUE(manager.getLocalizedString(VantelLocalizedStrings::Common_Back).isOverridden());

  // An emptied slot reads its text again, without the mark; the others keep
  // theirs; an id out of range only warns.
  manager.updateLocalizedString(VantelLocalizedStrings::MainMenu_StartSingleplayer, "Solo", true);
  manager.emptyCachedString(VantelLocalizedStrings::Common_Back);
  // Emptying a slot makes the next lookup query English again, so "Back" returns without the "!".
  EXPECT_EQ(text(16), (std::vector<std::string>{"Back"}));
  EXPECT_FALSE(manager.getLocalizedString(VantelLocalizedStrings::Common_Back).isOverridden());
  // Only the emptied slot is affected; the other override stays.
  EXPECT_EQ(text(1), (std::vector<std::string>{"Solo"}));
  // StringCount is one past the last id, so this call only warns.
  manager.emptyCachedString(VantelLocalizedStrings::Enum(VantelLocalizedStrings::StringCount));
  EXPECT_TRUE(MessageCapture::contains(capture.warnings, "outside 0 to"));
  // The override is set again so the next step shows that changing language drops it.
  manager.updateLocalizedString(VantelLocalizedStrings::Common_Back, "Zurück!", true);

  // Another language clears the cache, overridden texts included.
  manager.changeLanguage(VantelLanguages::German);
  EXPECT_EQ(text(16), (std::vector<std::string>{"Zurück"}));
}

TEST_F(LocalizationTest, LanguageCodes) {
  initDatabase();
  struct Case {
    const char* code;
    VantelLanguages::Enum expected;
  };
  // Codes are matched case-sensitively, so "DE" falls back to English just like the unknown "xx".
  // An empty code gives NoLanguage.
  const Case cases[] = {
      {"de", VantelLanguages::German},  {"pl", VantelLanguages::Polish},
      {"en", VantelLanguages::English}, {"xx", VantelLanguages::English}, // only ids 0 to 8 count
      {"DE", VantelLanguages::English}, {"", VantelLanguages::NoLanguage},
  };
  for (const Case& c : cases)
    EXPECT_EQ(manager.getLanguageID(c.code), c.expected) << c.code;
  EXPECT_STREQ(manager.getLanguageCode(VantelLanguages::Czech), "cs");
  // Enum value 9 lies outside ids 0 to 8 and has no code.
  EXPECT_STREQ(manager.getLanguageCode(static_cast<VantelLanguages::Enum>(9)), "");
}

TEST_F(LocalizationTest, MissingTextsWarnOnEveryAttemptAndShowNothing) {
  initDatabase();
  capture.clear();
  EXPECT_TRUE(text(5).empty());
  // A missing text is not cached as missing, so each attempt queries and warns again.
  EXPECT_TRUE(text(5).empty());
  ASSERT_EQ(capture.warnings.size(), 2u);
  EXPECT_NE(capture.warnings[0].find("(language: 1, stringID: 5)! Error: 101"), std::string::npos)
      << capture.warnings[0];

  // Id 0 is replaced without a query; another missing id is queried first.
  capture.clear();
  // Id 0 is overwritten without a query, so no warning appears.
  manager.updateLocalizedString(VantelLocalizedStrings::ERR_StringID, "none", false);
  EXPECT_TRUE(capture.warnings.empty());
  EXPECT_EQ(text(0), (std::vector<std::string>{"none"}));
  // Id 4 is queried first and is missing, so it warns once before the given text replaces it.
  manager.updateLocalizedString(VantelLocalizedStrings::MainMenu_StartMultiplayer, "Mehrspieler", false);
  EXPECT_EQ(capture.warnings.size(), 1u);
  EXPECT_EQ(text(4), (std::vector<std::string>{"Mehrspieler"}));

  // Ids outside the table are refused.
  capture.clear();
  // Id 535 exists (see above) but 536 does not, and -1 is out of range; each refusal warns once.
  EXPECT_TRUE(text(536).empty());
  EXPECT_TRUE(text(-1).empty());
  EXPECT_EQ(capture.warnings.size(), 2u);
}

TEST_F(LocalizationTest, DeInitDatabaseDropsTheStatement) {
  initDatabase();
  EXPECT_EQ(text(1), (std::vector<std::string>{"Einzelspieler"}));
  deInitDatabase();
  capture.clear();
  // Texts cached before de-init still come back.
  EXPECT_EQ(text(1), (std::vector<std::string>{"Einzelspieler"})); // cached texts stay
  // An uncached id gives zero lines and no warning once the statement is gone.
  EXPECT_TRUE(text(16).empty());                                   // nothing more is read
  EXPECT_TRUE(capture.warnings.empty());
}

TEST(TorvalenDB, OpenFailuresLeaveTheDatabaseClosed) {
  TempFolder folder;
  writeTextFile(folder.file("garbage"), std::string(4096, 'x'));
  writeTextFile(folder.file("empty"), "");
  ASSERT_TRUE(buildDatabase(folder.file("good"), "CREATE TABLE t (id INTEGER); INSERT INTO t VALUES (7);"));
  // A good database followed by zeros beyond the size of a database.
  ASSERT_TRUE(buildDatabase(folder.file("padded"), "CREATE TABLE t (id INTEGER); INSERT INTO t VALUES (7);"));
  // The padded file is one byte over VFileLimits::Database; the expected message shows 67108865
  // bytes, that is 64 MiB plus 1.
  std::filesystem::resize_file(folder.file("padded"), std::uintmax_t(VFileLimits::Database) + 1);
  struct Case {
    std::string path;
    bool opens;
    const char* warning;
    // The byte count is compared across the open call to show that an oversized file is refused by
    // its size alone.
    bool unread = false; // refused before any of it is read
  };
  const Case cases[] = {
      {folder.file("missing"), false, "Konnte SQLite Datenbank"},
      {folder.file("garbage"), false, "Konnte Disc Database nicht in die Memory SQLite Datenbank kopieren!"},
      {folder.path().string(), false, "Konnte"},
      {folder.file("empty"), true, nullptr}, // an empty file is an empty database
      {folder.file("good"), true, nullptr},
      {folder.file("padded"), false,
       "padded nicht öffnen! Error: 18 ( 67108865 bytes, more than the limit of 64 MiB )", true},
  };
  for (const Case& c : cases) {
    // Each case gets its own capture and database, so warnings and open state never mix between
    // cases.
    MessageCapture capture;
    VantelTorvalenDB db;
    const std::int64_t before = processBytesRead();
    EXPECT_EQ(db.openDatabaseFile(c.path.c_str()), c.opens) << c.path;
    if (c.unread)
      EXPECT_LT(processBytesRead() - before, 1024) << c.path; // not even its first page
    EXPECT_EQ(db.isOpen(), c.opens) << c.path;
    if (c.warning)
      EXPECT_TRUE(MessageCapture::contains(capture.warnings, c.warning)) << c.path;
    else
      EXPECT_TRUE(capture.warnings.empty()) << c.path;
    EXPECT_TRUE(capture.fatals.empty());
  }
}

TEST(TorvalenDB, PreparedStatements) {
  TempFolder folder;
  ASSERT_TRUE(buildDatabase(folder.file("good"), "CREATE TABLE t (id INTEGER); INSERT INTO t VALUES (7);"));
  MessageCapture capture;
  VantelTorvalenDB db;
  // Preparing a statement before any open returns null and warns.
  EXPECT_EQ(db.prepareStement("SELECT id FROM t"), nullptr);
  EXPECT_TRUE(MessageCapture::contains(
      capture.warnings,
      "VantelTorvalenDB::prepareStatement aufgerufen, aber die Database ist nicht initialisiert!"));

  ASSERT_TRUE(db.openDatabaseFile(folder.file("good").c_str()));
  // The copy lives in memory: the file may go away.
  std::filesystem::remove(folder.file("good"));
  sqlite3_stmt* stmt = db.prepareStement("SELECT id FROM t");
  ASSERT_NE(stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 7);
  // The caller owns a prepared statement and finalizes it.
  sqlite3_finalize(stmt);

  capture.clear();
  EXPECT_EQ(db.prepareStement("SELECT nothing FROM nowhere"), nullptr);
  // A bad statement gives null and exactly one warning that quotes the SQL and SQLite's error
  // code.
  ASSERT_EQ(capture.warnings.size(), 1u);
  EXPECT_NE(
      capture.warnings[0].find("SQLite konnte Statement nicht vorbereiten! Statement: SELECT nothing FROM "
                               "nowhere Error: 1"),
      std::string::npos);
  db.closeDatabase();
  EXPECT_FALSE(db.isOpen());
}
