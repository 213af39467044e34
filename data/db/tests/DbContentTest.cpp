// Checks of the built game database: every statement the game runs prepares
// against it with the column types the game reads, and the content holds
// together (texts, languages, level chain, loading screens, shop).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/VantelDatabaseQueries.h"

namespace {

// A prepared statement that is finalised when it goes out of scope.
class Query {
public:
  // On failure sqlite3_prepare_v2 leaves `stmt_` null and the message is kept in `error_`; every
  // later call on a null statement is left to SQLite to handle.
  Query(sqlite3* db, const std::string& sql) : sql_(sql) {
    result_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr);
    if (result_ != SQLITE_OK) {
      error_ = sqlite3_errmsg(db);
    }
  }
  // Copies are deleted because the destructor finalises the one statement handle, and a copy would
  // finalise it a second time.
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  // sqlite3_finalize of a null handle does nothing, so a statement that never prepared can still
  // be destroyed.
  ~Query() { sqlite3_finalize(stmt_); }

  bool prepared() const { return stmt_ != nullptr; }
  const std::string& error() const { return error_; }

  // Parameter indices start at 1, and the return of *this allows chains such as bind(1,
  // language).bind(2, id); the bind result itself is not checked.
  Query& bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
  }
  // Restarts the statement, keeping the bound values.
  void reset() { sqlite3_reset(stmt_); }
  // Any step result other than a row or the end fails the current test and prints the SQL, but
  // still returns false, so read loops end instead of spinning.
  bool next() {
    result_ = sqlite3_step(stmt_);
    EXPECT_TRUE(result_ == SQLITE_ROW || result_ == SQLITE_DONE) << sql_;
    return result_ == SQLITE_ROW;
  }

  int parameters() const { return sqlite3_bind_parameter_count(stmt_); }
  int columns() const { return sqlite3_column_count(stmt_); }
  // SQLite has no declared type for an expression column such as MAX(id) and returns null; that
  // case becomes "-", the marker the statement test expects.
  std::string declaredType(int column) const {
    const char* type = sqlite3_column_decltype(stmt_, column);
    return type ? type : "-";
  }
  bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  // NULL and an empty text both come back as "", so callers cannot tell them apart; the text
  // helper below relies on this to treat both as a missing text.
  std::string text(int column) const {
    const unsigned char* value = sqlite3_column_text(stmt_, column);
    return value ? reinterpret_cast<const char*>(value) : "";
  }

private:
  std::string sql_;
  sqlite3_stmt* stmt_ = nullptr;
  int result_ = SQLITE_OK;
  std::string error_;
};

// The game's own statements, as its managers run them.
constexpr const char* kLanguages = VantelDatabaseQueries::Languages;
constexpr const char* kText = VantelDatabaseQueries::Text;
constexpr const char* kScreenTextIds = VantelDatabaseQueries::ScreenTextIds;
constexpr const char* kScreenText = VantelDatabaseQueries::ScreenText;
constexpr const char* kScreens = VantelDatabaseQueries::Screens;
constexpr const char* kStartingLevel = VantelDatabaseQueries::StartingLevel;
constexpr const char* kLevel = VantelDatabaseQueries::Level;
constexpr const char* kLevelScreens = VantelDatabaseQueries::LevelScreens;
constexpr const char* kCutscenes = VantelDatabaseQueries::Cutscenes;
constexpr const char* kObjects = VantelDatabaseQueries::Objects;
constexpr const char* kShopItems = VantelDatabaseQueries::ShopItems;
constexpr const char* kShopItemLevels = VantelDatabaseQueries::ShopItemLevels;

// Valid string ids are 1 to 535; with eight languages that gives the 8 × 535 = 4280 rows the
// clean-text test expects.
constexpr int kStringCount = 536;
// Language ids as the languages table holds them (1 "de", 2 "en").
constexpr int kEnglish = 2;
constexpr int kGerman = 1;

// Category ids of the database (the game subtracts one).
constexpr int kPrimary = 1;
constexpr int kRam = 2;
constexpr int kBuggy = 3;
constexpr int kSecondary = 4;

// One level row of kLevel as chain() reads it: column 0 is the file, 1 the name id, 4 to 7 act,
// following level, type and number, 9 to 12 the four balancing objects; columns 2 and 3 (map
// position) are read only by the world-map test.
struct Level {
  int id = 0;
  std::string file;
  int nameId = 0;
  int act = 0;
  // Id of the next level in the chain; 0 ends it.
  int following = 0;
  int type = 0;
  int number = 0;
  int balancing[4] = {}; // buggy, primary, secondary, ram
};

// Columns 1, 3 and 4 of kObjects; objects() keys these by column 0, the object's id.
struct InventoryObject {
  int nameId = 0;
  int price = 0;
  int category = 0;
};

struct ShopItem {
  int id = 0;
  // Inventory object ids of the item's up to three upgrade levels, from columns 1 to 3 of
  // kShopItems.
  int levels[3] = {}; // 0: no such level
};

class GameDatabase : public ::testing::Test {
protected:
  // The database is opened read-only once for the whole suite and shared through `db_` by every
  // test.
  static void SetUpTestSuite() {
    ASSERT_EQ(sqlite3_open_v2(TORVALEN_DB_PATH, &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK)
        << TORVALEN_DB_PATH;
  }
  static void TearDownTestSuite() {
    sqlite3_close(db_);
    db_ = nullptr;
  }

  // Returns column 0 of the first row as an integer; a statement that does not prepare fails the
  // test and yields 0, so later checks run against 0.
  static std::int64_t single(const std::string& sql) {
    Query query(db_, sql);
    EXPECT_TRUE(query.prepared()) << sql << ": " << query.error();
    EXPECT_TRUE(query.prepared() && query.next()) << sql;
    return query.prepared() ? query.integer(0) : 0;
  }

  // Prepares a fresh statement per call; a missing row or a NULL text both yield "".
  static std::string text(int language, int id) {
    Query query(db_, kText);
    query.bind(1, language).bind(2, id);
    return query.next() ? query.text(0) : std::string();
  }

  // Walks the chain as the game does, from the configured starting level.
  // A level met twice ends the walk and fails the test.
  static std::vector<Level> chain() {
    // One prepared kLevel statement is reset and rebound for each level; `seen` stops a loop, e.g.
    // start 5, following 12, following 5 fails at the second 5.
    std::vector<Level> levels;
    std::set<int> seen;
    Query query(db_, kLevel);
    // The walk ends when a level's following id is 0; a start id of 0 gives an empty chain.
    for (int id = static_cast<int>(single(kStartingLevel)); id != 0;) {
      if (!seen.insert(id).second) {
        ADD_FAILURE() << "the level chain returns to level " << id;
        break;
      }
      // The statement was stepped for the previous level and must be reset before it is bound and
      // stepped again.
      query.reset();
      query.bind(1, id);
      if (!query.next()) {
        ADD_FAILURE() << "the level chain names level " << id << ", which does not exist";
        break;
      }
      Level level;
      level.id = id;
      level.file = query.text(0);
      level.nameId = static_cast<int>(query.integer(1));
      level.act = static_cast<int>(query.integer(4));
      level.following = static_cast<int>(query.integer(5));
      level.type = static_cast<int>(query.integer(6));
      level.number = static_cast<int>(query.integer(7));
      level.balancing[0] = static_cast<int>(query.integer(9));
      level.balancing[1] = static_cast<int>(query.integer(10));
      level.balancing[2] = static_cast<int>(query.integer(11));
      level.balancing[3] = static_cast<int>(query.integer(12));
      levels.push_back(level);
      id = level.following;
    }
    return levels;
  }

  // Rows are keyed by object id; a repeated id keeps the last row read.
  static std::map<int, InventoryObject> objects() {
    std::map<int, InventoryObject> result;
    Query query(db_, kObjects);
    while (query.next()) {
      result[static_cast<int>(query.integer(0))] = {static_cast<int>(query.integer(1)),
                                                    static_cast<int>(query.integer(3)),
                                                    static_cast<int>(query.integer(4))};
    }
    return result;
  }

  static std::vector<ShopItem> shopItems() {
    std::vector<ShopItem> result;
    Query query(db_, kShopItems);
    while (query.next()) {
      ShopItem item;
      item.id = static_cast<int>(query.integer(0));
      for (int level = 0; level < 3; ++level) {
        item.levels[level] = static_cast<int>(query.integer(level + 1));
      }
      result.push_back(item);
    }
    return result;
  }

  // Shop item id -> the level ids whose shop offers it.
  static std::map<int, std::set<int>> offers() {
    std::map<int, std::set<int>> result;
    Query query(db_, kShopItemLevels);
    for (const ShopItem& item : shopItems()) {
      query.reset();
      query.bind(1, item.id);
      while (query.next()) {
        result[item.id].insert(static_cast<int>(query.integer(0)));
      }
    }
    return result;
  }

  // Owned by the suite: opened in SetUpTestSuite and closed in TearDownTestSuite.
  static sqlite3* db_;
};

sqlite3* GameDatabase::db_ = nullptr;

// Always returns at least one line: "" gives {""}, "a\nb" gives {"a", "b"} and "a\n" gives {"a",
// ""}, so a trailing newline shows up as an empty last line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// Number of code points of valid UTF-8, or -1 for invalid UTF-8.
int utf8Length(const std::string& text) {
  int count = 0;
  // `count` grows once per iteration, that is once per complete sequence, since `i` advances by
  // the whole sequence size.
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t size = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
    // A sequence cut off by the end of the string is rejected before its continuation bytes are
    // read, so no byte past the end is touched.
    if (size == 0 || i + size > text.size()) {
      return -1;
    }
    for (std::size_t k = 1; k < size; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        return -1;
      }
    }
    i += size;
  }
  return count;
}

// Each statement must prepare, have exactly the listed declared column types, and with every
// parameter bound to 1 return a row whose first column is not NULL.
TEST_F(GameDatabase, EveryGameStatementPreparesWithTheColumnTypesTheGameReads) {
  struct Case {
    const char* sql;
    std::vector<std::string> types; // "-": an expression without a declared type
  };
  const std::string I = "INTEGER", T = "TEXT", R = "REAL";
  const Case cases[] = {
      {kLanguages, {I, T}},
      {kText, {T}},
      {VantelDatabaseQueries::MaxLoadingScreenId, {"-"}},
      {kScreenTextIds, {I}},
      {kScreenText, {I, I, I, I}},
      {kScreens, {I, T}},
      {VantelDatabaseQueries::MaxLevelId, {"-"}},
      {kStartingLevel, {I}},
      {kLevel, {T, I, I, I, I, I, I, I, I, I, I, I, I}},
      {kLevelScreens, {I}},
      {VantelDatabaseQueries::MaxCutsceneId, {"-"}},
      {kCutscenes, {I, T, I, I, I}},
      {VantelDatabaseQueries::MaxInventoryObjectId, {"-"}},
      {kObjects, {I, I, I, I, I, T, R, R, R, R, T}},
      {kShopItems, {I, I, I, I}},
      {kShopItemLevels, {I}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    Query query(db_, c.sql);
    ASSERT_TRUE(query.prepared()) << query.error();
    std::vector<std::string> types;
    // Collects every result column's declared type so that the comparison below also catches an
    // added or dropped column.
    for (int column = 0; column < query.columns(); ++column) {
      types.push_back(query.declaredType(column));
    }
    EXPECT_EQ(types, c.types);
    // With every parameter bound to 1 (language 1, string 1, the first
    // screen, level and shop item), each statement finds a row; MAX(id)
    // gives a value rather than NULL.
    for (int parameter = 1; parameter <= query.parameters(); ++parameter) {
      query.bind(parameter, 1);
    }
    // An ASSERT, so the first statement that finds no row ends the test without checking the
    // statements after it.
    ASSERT_TRUE(query.next());
    EXPECT_FALSE(query.isNull(0));
  }
}

// Reads the whole languages table into id → code and compares it with the expected map, so an
// extra or missing language fails as well as a wrong code.
TEST_F(GameDatabase, LanguagesAreTheNineOfTheGameWithTheirCodes) {
  const std::map<int, std::string> expected = {{0, "none"}, {1, "de"}, {2, "en"}, {3, "it"}, {4, "fr"},
                                               {5, "es"},   {6, "ru"}, {7, "cs"}, {8, "pl"}};
  std::map<int, std::string> languages;
  Query query(db_, kLanguages);
  while (query.next()) {
    languages[static_cast<int>(query.integer(0))] = query.text(1);
  }
  EXPECT_EQ(languages, expected);
}

// Named string ids may not hold the "-" text in any language; ids without a name may hold "-", but
// no id from 1 to 535 may be missing.
TEST_F(GameDatabase, EveryStringHasATextInEveryLanguageThePlayerCanChoose) {
  // The options cycle through languages 1 to 8; English and German are
  // translated, the others show the English texts.
  std::set<int> named;
  Query names(db_, "SELECT id FROM stavel_stringidentifier WHERE name IS NOT NULL AND id > 0");
  while (names.next()) {
    named.insert(static_cast<int>(names.integer(0)));
  }
  ASSERT_FALSE(named.empty());

  for (int language = 1; language <= 8; ++language) {
    SCOPED_TRACE("language " + std::to_string(language));
    std::vector<int> missing, placeholders;
    for (int id = 1; id < kStringCount; ++id) {
      const std::string value = text(language, id);
      if (value.empty()) {
        missing.push_back(id);
      } else if (value == "-" && named.count(id) != 0) {
        placeholders.push_back(id);
      }
    }
    EXPECT_EQ(missing, std::vector<int>{}) << "string ids without a text";
    EXPECT_EQ(placeholders, std::vector<int>{}) << "named string ids with the neutral text";
  }
  // Each language names itself in its own words (shown in the options).
  std::set<std::string> ownNames;
  for (int language = 1; language <= 8; ++language) {
    // The set has eight members only when the eight own-language names all differ.
    ownNames.insert(text(language, 490));
  }
  EXPECT_EQ(ownNames.size(), 8u);
}

// Every rule runs on every text of the table, and each broken rule is reported on its own with the
// string id and language.
TEST_F(GameDatabase, TextsAreCleanForTheTextRenderer) {
  struct Rule {
    const char* what;
    bool (*holds)(const std::string&);
  };
  const Rule rules[] = {
      {"is valid UTF-8", [](const std::string& s) { return utf8Length(s) >= 0; }},
      {"has no carriage return or tab",
       [](const std::string& s) { return s.find_first_of("\r\t") == std::string::npos; }},
      {"has no printf directive", [](const std::string& s) { return s.find('%') == std::string::npos; }},
      {"has no blank at either end of a line",
       [](const std::string& s) {
         // Empty lines are skipped here; the next rule reports them.
         for (const std::string& line : splitLines(s)) {
           if (!line.empty() && (line.front() == ' ' || line.back() == ' ')) {
             return false;
           }
         }
         return true;
       }},
      {"has no empty line",
       [](const std::string& s) {
         for (const std::string& line : splitLines(s)) {
           if (line.empty()) {
             return false;
           }
         }
         return true;
       }},
  };
  // Reads the texts table directly instead of through the game's statement, so every stored text
  // is checked, including any the game never asks for.
  Query query(db_, "SELECT language_id, stringIdentifier_id, localizedString FROM stavel_localizedstring");
  int texts = 0;
  while (query.next()) {
    ++texts;
    const std::string value = query.text(2);
    for (const Rule& rule : rules) {
      EXPECT_TRUE(rule.holds(value)) << "text " << query.integer(1) << " of language " << query.integer(0)
                                     << " " << rule.what << ": \"" << value << "\"";
    }
  }
  // 8 × (536 − 1) = 4280: one text per language 1 to 8 for each string id 1 to 535, with no extra
  // rows.
  EXPECT_EQ(texts, 8 * (kStringCount - 1));
}

TEST_F(GameDatabase, TextsFitWhereTheyAreShown) {
  struct Place {
    const char* where;
    std::vector<int> ids;
    int maxLineLength; // code points
    int maxLines;
  };
  std::vector<int> itemNames, levelNames;
  // Item names come from every inventory object, but level names only from levels on the chain.
  for (const auto& [id, object] : objects()) {
    itemNames.push_back(object.nameId);
  }
  for (const Level& level : chain()) {
    levelNames.push_back(level.nameId);
  }
  const std::vector<Place> places = {
      {"short plate buttons", {2, 3, 16, 310, 312, 329, 468}, 16, 1},
      {"other buttons", {25, 239, 240, 241, 272, 309, 331, 433, 434, 438, 494, 497, 498, 506, 512}, 20, 1},
      {"shop category wheel", {420, 421, 422, 423}, 12, 1},
      {"shop item names", itemNames, 26, 1},
      {"level names on the world map", levelNames, 26, 1},
      {"act titles on the world map", {273, 274, 275}, 22, 1},
      {"subtitles and boss lines",
       {257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 359, 360,
        361, 362, 369, 370, 371, 372, 373, 426, 427, 428, 429, 430, 431},
       60,
       2},
  };
  // Only German and English are measured, since the other languages show the English texts.
  for (int language : {kGerman, kEnglish}) {
    for (const Place& place : places) {
      SCOPED_TRACE(place.where);
      for (int id : place.ids) {
        const std::vector<std::string> lines = splitLines(text(language, id));
        EXPECT_LE(static_cast<int>(lines.size()), place.maxLines) << "string " << id;
        for (const std::string& line : lines) {
          // utf8Length gives −1 for invalid UTF-8, which passes this bound; validity is checked by
          // the clean-text test.
          EXPECT_LE(utf8Length(line), place.maxLineLength)
              << "string " << id << " of language " << language << ": \"" << line << "\"";
        }
      }
    }
  }
}

TEST_F(GameDatabase, LevelChainRunsFromTheStartingLevelThroughThreeActsToItsEnd) {
  const std::vector<Level> levels = chain();
  // An ASSERT because the position checks below assume exactly three acts of eleven levels.
  ASSERT_EQ(levels.size(), 33u);
  EXPECT_EQ(single("SELECT COUNT(*) FROM inventory_level"), 33) << "levels off the chain are never read";

  std::set<std::string> files;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const Level& level = levels[i];
    const int position = static_cast<int>(i) + 1;
    SCOPED_TRACE("level " + std::to_string(level.id) + " at position " + std::to_string(position));
    // Each act has ten levels and ends with its boss level, number 11.
    EXPECT_EQ(level.act, (position - 1) / 11 + 1);
    EXPECT_EQ(level.number, (position - 1) % 11 + 1);
    EXPECT_EQ(level.type == 2, level.number == 11) << "boss levels end the acts";
    // The front end compares levels by act x 11 + number - 11.
    EXPECT_EQ(level.act * 11 + level.number - 11, position);
    // No two levels of the chain may load the same file.
    EXPECT_TRUE(files.insert(level.file).second) << level.file;
    EXPECT_NE(text(kEnglish, level.nameId), "");
  }
  // chain() stops with a non-zero following id only when it met a loop or a missing level, so this
  // also fails in those cases.
  EXPECT_EQ(levels.back().following, 0);
}

// Columns 2 and 3 of kLevel are the map position; x must rise strictly along the chain, and both
// stay within the given bounds.
TEST_F(GameDatabase, WorldMapShowsTheChainFromLeftToRight) {
  Query query(db_, kLevel);
  int previousX = -1;
  for (const Level& level : chain()) {
    query.reset();
    query.bind(1, level.id);
    ASSERT_TRUE(query.next());
    const int x = static_cast<int>(query.integer(2));
    const int y = static_cast<int>(query.integer(3));
    EXPECT_GT(x, previousX) << "level " << level.id;
    EXPECT_TRUE(x >= 0 && x <= 6144 && y >= 0 && y <= 720) << "level " << level.id;
    previousX = x;
  }
}

// Three prepared statements are nested and each is reset and rebound per row: the level's screens,
// each screen's tip ids, and each tip's string id.
TEST_F(GameDatabase, EveryLevelHasLoadingScreensWithTips) {
  Query screens(db_, kLevelScreens);
  Query textIds(db_, kScreenTextIds);
  Query screenText(db_, kScreenText);
  for (const Level& level : chain()) {
    SCOPED_TRACE("level " + std::to_string(level.id));
    screens.reset();
    screens.bind(1, level.id);
    int screenCount = 0;
    while (screens.next()) {
      ++screenCount;
      const std::int64_t screen = screens.integer(0);
      textIds.reset();
      textIds.bind(1, screen);
      int tips = 0;
      while (textIds.next()) {
        screenText.reset();
        screenText.bind(1, textIds.integer(0));
        // An ASSERT, so a tip id without a screen-text row ends the whole test.
        ASSERT_TRUE(screenText.next()) << "screen " << screen;
        ++tips;
        // A tip's English text must not be the "-" placeholder.
        EXPECT_NE(text(kEnglish, static_cast<int>(screenText.integer(0))), "-") << "screen " << screen;
      }
      EXPECT_GT(tips, 0) << "screen " << screen;
    }
    EXPECT_GT(screenCount, 0);
  }
}

// Column 3 of a cut-scene is the level it plays before and may be NULL; column 4 must always be
// NULL.
TEST_F(GameDatabase, CutscenesRunBeforeLevelsOfTheChain) {
  std::set<int> chainLevels;
  for (const Level& level : chain()) {
    chainLevels.insert(level.id);
  }
  const int startingLevel = static_cast<int>(single(kStartingLevel));
  Query query(db_, kCutscenes);
  int count = 0;
  while (query.next()) {
    ++count;
    SCOPED_TRACE(query.text(1));
    if (!query.isNull(3)) {
      const int level = static_cast<int>(query.integer(3));
      EXPECT_EQ(chainLevels.count(level), 1u);
      EXPECT_NE(level, startingLevel) << "the starting level opens with the intro";
    }
    // The game cannot play a cut-scene after a level.
    EXPECT_TRUE(query.isNull(4));
  }
  EXPECT_GT(count, 0);
}

TEST_F(GameDatabase, ShopItemsAreUpgradeLevelsOfOneCategory) {
  const std::map<int, InventoryObject> inventory = objects();
  for (const ShopItem& item : shopItems()) {
    SCOPED_TRACE("shop item " + std::to_string(item.id));
    // Every shop item needs a first level, since its category is taken from that level's object.
    ASSERT_NE(item.levels[0], 0);
    EXPECT_TRUE(item.levels[2] == 0 || item.levels[1] != 0) << "a third level needs a second one";
    const auto first = inventory.find(item.levels[0]);
    ASSERT_NE(first, inventory.end());
    EXPECT_TRUE(first->second.category >= kPrimary && first->second.category <= kSecondary);
    // Starts at −1 so a free first level passes, and each next upgrade level may cost the same or
    // more.
    int previousPrice = -1;
    // Zero entries mark missing levels and are skipped.
    for (int id : item.levels) {
      if (id == 0) {
        continue;
      }
      const auto object = inventory.find(id);
      ASSERT_NE(object, inventory.end()) << "object " << id;
      EXPECT_EQ(object->second.category, first->second.category) << "object " << id;
      EXPECT_GE(object->second.price, previousPrice) << "object " << id << " costs less than the level below";
      previousPrice = object->second.price;
    }
  }
}

// memberships[id] is 0 for an object no shop item holds and 2 for one held twice; both fail.
TEST_F(GameDatabase, EveryInventoryObjectBelongsToExactlyOneShopItem) {
  // Saved items are kept only when a shop item holds them.
  std::map<int, int> memberships;
  for (const ShopItem& item : shopItems()) {
    for (int id : item.levels) {
      if (id != 0) {
        ++memberships[id];
      }
    }
  }
  for (const auto& [id, object] : objects()) {
    EXPECT_EQ(memberships[id], 1) << "inventory object " << id;
  }
}

// Each slot's object must exist with its category, cost nothing, be the first level of a shop
// item, and be offered at the starting level.
TEST_F(GameDatabase, StartingLoadoutIsFreeAndOfferedFromTheStartingLevel) {
  struct Slot {
    const char* what;
    int id;
    int category;
  };
  const Slot loadout[] = {{"buggy", 1, kBuggy}, {"primary weapon", 9, kPrimary}, {"front ram", 105, kRam}};
  const std::map<int, InventoryObject> inventory = objects();
  const std::vector<ShopItem> items = shopItems();
  const std::map<int, std::set<int>> offered = offers();
  const int startingLevel = static_cast<int>(single(kStartingLevel));
  for (const Slot& slot : loadout) {
    SCOPED_TRACE(slot.what);
    const auto object = inventory.find(slot.id);
    ASSERT_NE(object, inventory.end());
    EXPECT_EQ(object->second.category, slot.category);
    EXPECT_EQ(object->second.price, 0) << "selling the free loadout must not earn gold";
    int shopItem = 0;
    // If several shop items start with the same object, the last one read is the one checked.
    for (const ShopItem& item : items) {
      if (item.levels[0] == slot.id) {
        shopItem = item.id;
      }
    }
    ASSERT_NE(shopItem, 0) << "not the first level of a shop item";
    EXPECT_EQ(offered.at(shopItem).count(startingLevel), 1u);
  }
}

// Object 8 must be a buggy, and every other buggy must cost strictly less.
TEST_F(GameDatabase, ItemEightIsTheBestBuggy) {
  const std::map<int, InventoryObject> inventory = objects();
  ASSERT_EQ(inventory.count(8), 1u);
  EXPECT_EQ(inventory.at(8).category, kBuggy);
  for (const auto& [id, object] : inventory) {
    if (object.category == kBuggy && id != 8) {
      EXPECT_LT(object.price, inventory.at(8).price) << "buggy " << id;
    }
  }
}

// For each chain level, items offered there are counted by their first level's category, and each
// of them must also be offered at every later chain level.
TEST_F(GameDatabase, EveryShopOffersEachCategoryAndKeepsWhatItOffered) {
  const std::map<int, InventoryObject> inventory = objects();
  const std::vector<ShopItem> items = shopItems();
  const std::map<int, std::set<int>> offered = offers();
  const std::vector<Level> levels = chain();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(levels[i].id));
    std::map<int, int> perCategory;
    for (const ShopItem& item : items) {
      const auto levelsOffering = offered.find(item.id);
      if (levelsOffering == offered.end() || levelsOffering->second.count(levels[i].id) == 0) {
        continue;
      }
      ++perCategory[inventory.at(item.levels[0]).category];
      // Once offered, an item stays in every later shop, so that
      // what a player owns can still be equipped and sold.
      for (std::size_t later = i + 1; later < levels.size(); ++later) {
        EXPECT_EQ(levelsOffering->second.count(levels[later].id), 1u)
            << "shop item " << item.id << " vanishes at level " << levels[later].id;
      }
    }
    for (int category : {kPrimary, kRam, kBuggy, kSecondary}) {
      EXPECT_GE(perCategory[category], 1) << "category " << category;
      // The shelf shows five rows of three.
      EXPECT_LE(perCategory[category], 15) << "category " << category;
    }
  }
}

// The first level's gold is 250 (250 for each place in the chain); on the
// normal difficulty its checkpoints pay 35 % of it, which a driver who kills
// nothing still takes home. The shop before the second level sells a
// secondary weapon for that.
TEST_F(GameDatabase, TheFirstLevelsCheckpointGoldBuysASecondaryWeapon) {
  // Integer arithmetic: 250 × 35 = 8750, / 100 = 87 gold.
  const int checkpointGold = 250 * 35 / 100;
  const std::map<int, InventoryObject> inventory = objects();
  const std::map<int, std::set<int>> offered = offers();
  const std::vector<Level> levels = chain();
  ASSERT_GE(levels.size(), 2u);
  int cheapest = 0;
  // Finds the lowest first-level price of a secondary item offered at the chain's second level; 0
  // in `cheapest` means none found yet.
  for (const ShopItem& item : shopItems()) {
    const InventoryObject& first = inventory.at(item.levels[0]);
    const auto levelsOffering = offered.find(item.id);
    if (first.category == kSecondary && levelsOffering != offered.end() &&
        levelsOffering->second.count(levels[1].id) == 1 && (cheapest == 0 || first.price < cheapest))
      cheapest = first.price;
  }
  ASSERT_GT(cheapest, 0);
  EXPECT_LE(cheapest, checkpointGold);
}

// The four balancing objects of each chain level, in the order buggy, primary, secondary, ram,
// must have those categories and belong at any upgrade level to an item offered at that level.
TEST_F(GameDatabase, DropInLoadoutOfEveryLevelIsOfferedThere) {
  const std::map<int, InventoryObject> inventory = objects();
  const std::vector<ShopItem> items = shopItems();
  const std::map<int, std::set<int>> offered = offers();
  const int categories[4] = {kBuggy, kPrimary, kSecondary, kRam};
  for (const Level& level : chain()) {
    SCOPED_TRACE("level " + std::to_string(level.id));
    for (int slot = 0; slot < 4; ++slot) {
      const int id = level.balancing[slot];
      ASSERT_EQ(inventory.count(id), 1u) << "object " << id;
      EXPECT_EQ(inventory.at(id).category, categories[slot]) << "object " << id;
      bool inShop = false;
      for (const ShopItem& item : items) {
        const bool holds = item.levels[0] == id || item.levels[1] == id || item.levels[2] == id;
        // `offered.count` is checked before `at`, since items no level offers have no entry in
        // `offered`.
        inShop = inShop || (holds && offered.count(item.id) && offered.at(item.id).count(level.id));
      }
      EXPECT_TRUE(inShop) << "object " << id;
    }
  }
}

TEST_F(GameDatabase, FileIsIntactAndEveryReferenceResolves) {
  Query integrity(db_, "PRAGMA integrity_check");
  ASSERT_TRUE(integrity.next());
  EXPECT_EQ(integrity.text(0), "ok");
  Query foreignKeys(db_, "PRAGMA foreign_key_check");
  EXPECT_FALSE(foreignKeys.next()) << "table " << foreignKeys.text(0) << " row " << foreignKeys.integer(1);
}

} // namespace
