#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "ShellTestSupport.h"
#include "shell/GameSettings.h"
#include "shell/SettingsFile.h"

namespace {

using Entries = std::map<std::string, std::string>;

Entries parsed(const std::string& text) {
  SettingsFile file("unused.cfg");
  file.parse(text);
  return file.contents();
}

struct ParseCase {
  const char* name;
  const char* text;
  Entries expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SettingsParse, ReadsTheEntries) {
  EXPECT_EQ(parsed(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, SettingsParse,
    ::testing::Values(
        ParseCase{"plain", "volumeMusic=12", {{"volumeMusic", "12"}}},
        ParseCase{"spaced_with_comment", " \t volumeMusic  =  12 \t # louder\n", {{"volumeMusic", "12"}}},
        ParseCase{"split_at_first_delimiter", "a = b = c\n", {{"a", "b = c"}}},
        ParseCase{"sentry_ends_reading", "x = 1\nEndConfigFile\ny = 2\n", {{"x", "1"}}},
        ParseCase{"sentry_anywhere_in_line", "x = 1\nfoo EndConfigFile bar\ny = 2\n", {{"x", "1"}}},
        ParseCase{"sentry_in_comment_ignored", "# EndConfigFile\nx = 1\n", {{"x", "1"}}},
        ParseCase{"later_key_wins", "k = 1\nk = 2\n", {{"k", "2"}}},
        ParseCase{"line_without_delimiter_ignored", "hello\nx = 1\n", {{"x", "1"}}},
        ParseCase{"windows_line_ends", "a = 1\r\nb = 2\r\n", {{"a", "1"}, {"b", "2"}}},
        ParseCase{"empty_value", "language =\n", {{"language", ""}}},
        ParseCase{"empty_key", "= 5\n", {{"", "5"}}},
        ParseCase{"continuation_lines",
                  "motd = first\n  second # note\nnext = 1\n",
                  {{"motd", "first\n  second"}, {"next", "1"}}},
        ParseCase{"continuation_skips_comment_line", "a = x\n# c\nmore\n", {{"a", "x\nmore"}}},
        ParseCase{"blank_line_ends_continuation", "a = x\n\nstray\nb = 1\n", {{"a", "x"}, {"b", "1"}}},
        ParseCase{"sentry_ends_continuation_and_file", "a = x\nthe EndConfigFile\nb = 1\n", {{"a", "x"}}},
        ParseCase{"last_line_without_line_end", "a = 1\nb = 2", {{"a", "1"}, {"b", "2"}}},
        ParseCase{"empty_text", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsRead, StringDefaultsForMissingAndEmptyValues) {
  SettingsFile file("unused.cfg");
  file.parse("language =\nname = Ann\n");
  EXPECT_STREQ(file.readString("language", "de"), "de");
  EXPECT_STREQ(file.readString("missing", "x"), "x");
  EXPECT_STREQ(file.readString("name", "x"), "Ann");
}

struct IntCase {
  const char* value; // null: key missing
  int expected;
};

void PrintTo(const IntCase& c, std::ostream* os) {
  *os << (c.value ? c.value : "(missing)");
}

class SettingsReadInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(SettingsReadInt, ConvertsDecimalOrGivesDefault) {
  SettingsFile file("unused.cfg");
  if (GetParam().value)
    file.writeString("k", GetParam().value);
  EXPECT_EQ(file.readInt("k", -77), GetParam().expected)
      << (GetParam().value ? GetParam().value : "(missing)");
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsReadInt,
                         ::testing::Values(IntCase{nullptr, -77}, IntCase{"12", 12}, IntCase{"-3", -3},
                                           IntCase{"+7", 7}, IntCase{"12abc", 12}, IntCase{"1 2", 1},
                                           IntCase{"abc", -77}, IntCase{"", -77}, IntCase{"-", -77},
                                           IntCase{"2147483647", INT_MAX}, IntCase{"-2147483648", INT_MIN},
                                           IntCase{"2147483648", -77}, IntCase{"99999999999999999999", -77}));

TEST(SettingsWrite, TrimsReplacesAndFormatsInKeyOrder) {
  SettingsFile file("unused.cfg");
  file.writeString("  multiplayername ", "  Ann  ");
  file.writeInt("fullscreen", 1);
  file.writeInt("cheatsAllowed", 0);
  file.writeInt("Zeta", 3);
  file.writeInt("fullscreen", 0);
  EXPECT_EQ(file.format(), "Zeta = 3\ncheatsAllowed = 0\nfullscreen = 0\nmultiplayername = Ann\n");
}

TEST(SettingsWrite, MultiLineValuesReadBackTheSame) {
  SettingsFile first("unused.cfg");
  first.parse("motd = one\n  two\nthree\nx = 1\n");
  SettingsFile second("unused.cfg");
  second.parse(first.format());
  EXPECT_EQ(second.contents(), first.contents());
  EXPECT_EQ(second.contents().at("motd"), "one\n  two\nthree");
}

// Whatever a file holds, what the writer makes of it reads back to the same
// entries: Windows line ends, carriage returns before a comment, and the
// comment-like lines that follow a value.
TEST(SettingsWrite, AnyFileReadsBackTheSameAfterRewriting) {
  const std::string texts[] = {
      "a = 1\r\nb = 2\r\n",
      "a = x\r#c\nmore\r\n",
      "a = x \r\r# c\r\n  more\r\nb = 1\r\n",
      std::string("*=\xfe\xff\xff\xea\x89\r\r#\n#\n#;\n\r`"),
      "a = x\r\r\n\r`\n",
      "k = v\r \r#\nw\n",
  };
  for (const std::string& text : texts) {
    SettingsFile first("unused.cfg");
    first.parse(text);
    SettingsFile second("unused.cfg");
    second.parse(first.format());
    EXPECT_EQ(second.contents(), first.contents()) << ::testing::PrintToString(text);
  }
  EXPECT_EQ(parsed("a = x\r\r# c\r\n"), (Entries{{"a", "x"}}));
}

// A value that would come back different from the file (or would add keys or
// end the file early) is refused, and the earlier value stays.
TEST(SettingsWrite, RefusesValuesTheFileCannotHold) {
  for (const char* value : {"Ann#1", "EndConfigFile", "x\nstart = level", "x\n\ny", "x\rstart = level"}) {
    WarningCollector warnings;
    SettingsFile file("unused.cfg");
    file.writeString("multiplayername", "Ann");
    file.writeString("multiplayername", value);
    EXPECT_STREQ(file.readString("multiplayername", ""), "Ann") << value;
    EXPECT_EQ(warnings.warnings.size(), 1u) << value;
    SettingsFile reread("unused.cfg");
    reread.parse(file.format());
    EXPECT_EQ(reread.contents(), file.contents()) << value;
  }
}

TEST(SettingsOverlay, WinsOverTheFileAndIsNeverWritten) {
  SettingsFile file("unused.cfg");
  file.parse("fullscreen = 1\n");
  file.setOverlay(" fullscreen ", " 0 ");
  file.setOverlay("start", "menu");
  EXPECT_EQ(file.readInt("fullscreen", 7), 0);
  EXPECT_STREQ(file.readString("start", ""), "menu");
  EXPECT_EQ(file.format(), "fullscreen = 1\n");

  // The game's own writes to such a key are read back but keep away from the file.
  file.writeInt("fullscreen", 2);
  file.writeString("start", "level");
  file.writeInt("gamma", 4);
  EXPECT_EQ(file.readInt("fullscreen", 7), 2);
  EXPECT_STREQ(file.readString("start", ""), "level");
  EXPECT_EQ(file.format(), "fullscreen = 1\ngamma = 4\n");
}

class SettingsOnDisk : public ::testing::Test {
protected:
  TempFolder folder;
  std::filesystem::path cfg = folder / "game.cfg";
  WarningCollector warnings;
};

TEST_F(SettingsOnDisk, MissingFileIsCreatedEmpty) {
  SettingsFile file(cfg);
  EXPECT_EQ(file.load(), SettingsFile::LoadResult::Created);
  EXPECT_TRUE(std::filesystem::is_regular_file(cfg));
  EXPECT_EQ(readFile(cfg), "");
  EXPECT_TRUE(file.contents().empty());
  EXPECT_TRUE(warnings.warnings.empty());
}

TEST_F(SettingsOnDisk, ReadsAndRewritesWholeFile) {
  writeFile(cfg, "# mine\nvolumeSFX=3\nunknownKey = kept\nEndConfigFile\nlost = 1\n");
  SettingsFile file(cfg);
  EXPECT_EQ(file.load(), SettingsFile::LoadResult::Read);
  file.writeInt("gamma", 4);
  ASSERT_TRUE(file.write());
  EXPECT_EQ(readFile(cfg), "gamma = 4\nunknownKey = kept\nvolumeSFX = 3\n");
  // Only game.cfg is left in the folder: no temporary file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(SettingsOnDisk, KeepsUsingTheSameFileAfterTheCurrentDirectoryChanges) {
  auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  SettingsFile file("game.cfg");
  file.load();
  TempFolder elsewhere;
  std::filesystem::current_path(elsewhere.path());
  file.writeInt("gamma", 2);
  bool written = file.write();
  std::filesystem::current_path(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(readFile(cfg), "gamma = 2\n");
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "game.cfg"));
}

// What the writer accepts, the reader takes back at the next start: values
// that would make the file larger than the reader's limit are refused.
TEST_F(SettingsOnDisk, NeverWritesAFileTheReaderSetsAside) {
  SettingsFile file(cfg);
  file.load();
  const std::string chunk(SettingsFile::MaxFileSize / 4, 'v');
  for (int i = 0; i < 6; ++i)
    file.writeString(("motd" + std::to_string(i)).c_str(), chunk.c_str());
  EXPECT_FALSE(warnings.warnings.empty());
  EXPECT_LE(file.format().size(), SettingsFile::MaxFileSize);
  ASSERT_TRUE(file.write());

  warnings.warnings.clear();
  SettingsFile again(cfg);
  EXPECT_EQ(again.load(), SettingsFile::LoadResult::Read);
  EXPECT_EQ(again.contents(), file.contents());
  EXPECT_TRUE(warnings.warnings.empty());
}

// A game.cfg that is a symbolic link (to a file kept elsewhere) stays one:
// the new values land in the file it points to.
TEST_F(SettingsOnDisk, WritesThroughASymbolicLink) {
  TempFolder elsewhere;
  const std::filesystem::path target = elsewhere / "shared.cfg";
  writeFile(target, "gamma = 1\n");
  std::filesystem::create_symlink(target, cfg);
  SettingsFile file(cfg);
  EXPECT_EQ(file.load(), SettingsFile::LoadResult::Read);
  file.writeInt("gamma", 3);
  ASSERT_TRUE(file.write());
  EXPECT_TRUE(std::filesystem::is_symlink(cfg));
  EXPECT_EQ(std::filesystem::read_symlink(cfg), target);
  EXPECT_EQ(readFile(target), "gamma = 3\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere.path()), {}), 1);
}

// Damaged or unreadable files are kept aside, reported and replaced by an
// empty one; the player's other files stay as they are.
struct DamagedCase {
  const char* name;
  void (*make)(const std::filesystem::path& cfg);
};

void PrintTo(const DamagedCase& c, std::ostream* os) {
  *os << c.name;
}

class SettingsDamaged : public SettingsOnDisk, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(SettingsDamaged, KeptAsideAndReplacedByDefaults) {
  writeFile(folder / "slot0_SP.sav", "progress");
  GetParam().make(cfg);
  bool wasDirectory = std::filesystem::is_directory(cfg);
  bool wasFile = std::filesystem::is_regular_file(cfg);
  std::string before = wasFile ? readFile(cfg) : "";

  SettingsFile file(cfg);
  EXPECT_EQ(file.load(), SettingsFile::LoadResult::Replaced);
  EXPECT_TRUE(file.contents().empty());
  EXPECT_EQ(file.readInt("volumeMusic", 16), 16);
  ASSERT_EQ(warnings.warnings.size(), 1u);
  EXPECT_NE(warnings.warnings[0].find("game.cfg.damaged"), std::string::npos) << warnings.warnings[0];

  EXPECT_EQ(readFile(cfg), "");
  EXPECT_EQ(std::filesystem::is_directory(folder / "game.cfg.damaged"), wasDirectory);
  if (wasFile) {
    EXPECT_EQ(readFile(folder / "game.cfg.damaged"), before);
  }
  EXPECT_EQ(readFile(folder / "slot0_SP.sav"), "progress");

  file.writeInt("volumeMusic", 5);
  EXPECT_TRUE(file.write());
  EXPECT_EQ(readFile(cfg), "volumeMusic = 5\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsDamaged,
    ::testing::Values(DamagedCase{"binary_data",
                                  [](const std::filesystem::path& p) {
                                    writeFile(p, std::string("gamma = 3\n\0\x01\x02", 13));
                                  }},
                      DamagedCase{"too_large",
                                  [](const std::filesystem::path& p) {
                                    writeFile(p, std::string(SettingsFile::MaxFileSize + 1, 'x'));
                                  }},
                      DamagedCase{"a_folder",
                                  [](const std::filesystem::path& p) {
                                    std::filesystem::create_directory(p);
                                    writeFile(p / "inside", "x");
                                  }},
                      DamagedCase{"a_pipe",
                                  [](const std::filesystem::path& p) { ::mkfifo(p.c_str(), 0600); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsOnDisk, AnEarlierDamagedCopyIsNotOverwritten) {
  writeFile(folder / "game.cfg.damaged", "older");
  writeFile(cfg, std::string("\0", 1));
  SettingsFile file(cfg);
  EXPECT_EQ(file.load(), SettingsFile::LoadResult::Replaced);
  EXPECT_EQ(readFile(folder / "game.cfg.damaged"), "older");
  EXPECT_EQ(readFile(folder / "game.cfg.damaged.1"), std::string("\0", 1));
}

TEST_F(SettingsOnDisk, UnusableFileThatCannotBeSetAsideIsNeverOverwritten) {
  std::filesystem::create_directory(cfg);
  writeFile(cfg / "inside", "x");
  writeFile(folder / "game.cfg.damaged", "");
  for (int i = 1; i < SettingsFile::MaxKeptCopies; ++i)
    writeFile(folder / ("game.cfg.damaged." + std::to_string(i)), "");

  SettingsFile file(cfg);
  EXPECT_EQ(file.load(), SettingsFile::LoadResult::Unusable);
  EXPECT_EQ(file.readInt("gamma", 9), 9);
  file.writeInt("gamma", 3);
  EXPECT_FALSE(file.write());
  EXPECT_EQ(readFile(cfg / "inside"), "x");
  EXPECT_EQ(warnings.warnings.size(), 2u);
}

TEST_F(SettingsOnDisk, FailedWriteLeavesFileAndMemoryAndWarns) {
  std::filesystem::path sub = folder / "gone";
  std::filesystem::create_directory(sub);
  SettingsFile file(sub / "game.cfg");
  file.load();
  std::filesystem::remove_all(sub);
  file.writeInt("gamma", 3);
  EXPECT_FALSE(file.write());
  EXPECT_EQ(file.readInt("gamma", 9), 3);
  EXPECT_EQ(warnings.warnings.size(), 1u);
}

TEST_F(SettingsOnDisk, GlobalStoreAnswersDefaultsWithoutAStoreAndReplacesTheOldOne) {
  deleteSettingsFile();
  EXPECT_EQ(readInt("gamma", 9), 9);
  EXPECT_STREQ(readString("language", "de"), "de");
  writeInt("gamma", 1); // no store: nothing happens

  writeFile(cfg, "gamma = 4\n");
  EXPECT_EQ(createSettingsFile(cfg), SettingsFile::LoadResult::Read);
  EXPECT_EQ(readInt("gamma", 9), 4);
  writeString("language", "en");
  EXPECT_EQ(createSettingsFile(cfg), SettingsFile::LoadResult::Read);
  EXPECT_STREQ(readString("language", "de"), "de"); // the unsaved write died with the old store
  deleteSettingsFile();
  EXPECT_EQ(gSettingsFile, nullptr);
  EXPECT_EQ(readFile(cfg), "gamma = 4\n");
}

} // namespace
