/*
 * Checks SettingsFile, the key = value store for the game's settings. The grammar tests cover
 * comments, continuation lines and the end marker. Reads fall back to defaults when a key is
 * missing or unusable. Writes are trimmed, refused when the file could not hold them, and
 * formatted in key order. Overlays sit above the file. Most tests only parse and format in memory,
 * using a path that is never touched. The SettingsOnDisk fixture gives a temporary folder for load
 * and write: cleanup of temporaries left by cut-off saves, setting damaged files aside, and the
 * global store functions.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "shell/GameSettings.h"
#include "shell/SettingsFile.h"

namespace {

using Entries = std::map<std::string, std::string>;

// Parses text into a store that never reads or writes its path and returns every entry, so the
// grammar cases can compare whole maps.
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

// Comparing whole maps means an extra key fails just as a wrong value does.
TEST_P(SettingsParse, ReadsTheEntries) {
  EXPECT_EQ(parsed(GetParam().text), GetParam().expected);
}

// Worked cases: "a = b = c" splits at the first '=', giving "b = c". "motd = first\n  second #
// note" keeps the continuation's leading spaces but drops its comment and trailing space. After a
// blank line, "stray" has no '=' and is dropped.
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
  // An empty value reads as missing, so the default "de" comes back.
  EXPECT_STREQ(file.readString("language", "de"), "de");
  EXPECT_STREQ(file.readString("missing", "x"), "x");
  EXPECT_STREQ(file.readString("name", "x"), "Ann");
}

struct IntCase {
  // A null value leaves the key unwritten.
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
  // The default -77 differs from every value the table parses, so a fallback cannot pass by
  // chance.
  EXPECT_EQ(file.readInt("k", -77), GetParam().expected)
      << (GetParam().value ? GetParam().value : "(missing)");
}

// readInt takes an optional sign and the leading digits and ignores what follows ("12abc" gives
// 12, "1 2" gives 1). It falls back to the default with no digit or outside int range: 2147483648
// is INT_MAX + 1 and gives -77.
INSTANTIATE_TEST_SUITE_P(Values, SettingsReadInt,
                         ::testing::Values(IntCase{nullptr, -77}, IntCase{"12", 12}, IntCase{"-3", -3},
                                           IntCase{"+7", 7}, IntCase{"12abc", 12}, IntCase{"1 2", 1},
                                           IntCase{"abc", -77}, IntCase{"", -77}, IntCase{"-", -77},
                                           IntCase{"2147483647", INT_MAX}, IntCase{"-2147483648", INT_MIN},
                                           IntCase{"2147483648", -77}, IntCase{"99999999999999999999", -77}));

TEST(SettingsWrite, TrimsReplacesAndFormatsInKeyOrder) {
  SettingsFile file("unused.cfg");
  // Key and value are both trimmed, so this stores multiplayername = Ann.
  file.writeString("  multiplayername ", "  Ann  ");
  file.writeInt("fullscreen", 1);
  file.writeInt("cheatsAllowed", 0);
  file.writeInt("Zeta", 3);
  // A second write of the same key replaces the first.
  file.writeInt("fullscreen", 0);
  // The order is by byte value, so uppercase "Zeta" comes before "cheatsAllowed".
  EXPECT_EQ(file.format(), "Zeta = 3\ncheatsAllowed = 0\nfullscreen = 0\nmultiplayername = Ann\n");
}

TEST(SettingsWrite, MultiLineValuesReadBackTheSame) {
  SettingsFile first("unused.cfg");
  first.parse("motd = one\n  two\nthree\nx = 1\n");
  SettingsFile second("unused.cfg");
  second.parse(first.format());
  EXPECT_EQ(second.contents(), first.contents());
  // The continuation lines come back with their leading spaces and the line ends between them.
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
  // The check is that reparsing the formatted text gives the same entries, not that the formatted
  // text equals the input.
  for (const std::string& text : texts) {
    SettingsFile first("unused.cfg");
    first.parse(text);
    SettingsFile second("unused.cfg");
    second.parse(first.format());
    EXPECT_EQ(second.contents(), first.contents()) << ::testing::PrintToString(text);
  }
  // The carriage returns before the comment do not become part of the value.
  EXPECT_EQ(parsed("a = x\r\r# c\r\n"), (Entries{{"a", "x"}}));
}

// A value that would come back different from the file (or would add keys or
// end the file early) is refused, and the earlier value stays.
TEST(SettingsWrite, RefusesValuesTheFileCannotHold) {
  // Each value breaks the file another way: '#' starts a comment, the marker ends the file, a line
  // end followed by "start = level" adds a key, and a blank line ends the value.
  for (const char* value : {"Ann#1", "EndConfigFile", "x\nstart = level", "x\n\ny", "x\rstart = level"}) {
    WarningCollector warnings;
    SettingsFile file("unused.cfg");
    file.writeString("multiplayername", "Ann");
    file.writeString("multiplayername", value);
    EXPECT_STREQ(file.readString("multiplayername", ""), "Ann") << value;
    // Each refused write warns once. The reread then shows that the kept value still comes back
    // the same from the file.
    EXPECT_EQ(warnings.warnings.size(), 1u) << value;
    SettingsFile reread("unused.cfg");
    reread.parse(file.format());
    EXPECT_EQ(reread.contents(), file.contents()) << value;
  }
}

TEST(SettingsOverlay, WinsOverTheFileAndIsNeverWritten) {
  SettingsFile file("unused.cfg");
  file.parse("fullscreen = 1\n");
  // Overlay keys and values are trimmed, so " fullscreen " overrides the file's fullscreen.
  file.setOverlay(" fullscreen ", " 0 ");
  file.setOverlay("start", "menu");
  EXPECT_EQ(file.readInt("fullscreen", 7), 0);
  EXPECT_STREQ(file.readString("start", ""), "menu");
  // The file's own entry stays in the output, and the overlay-only key start is not written.
  EXPECT_EQ(file.format(), "fullscreen = 1\n");

  // The game's own writes to such a key are read back but keep away from the file.
  file.writeInt("fullscreen", 2);
  file.writeString("start", "level");
  file.writeInt("gamma", 4);
  EXPECT_EQ(file.readInt("fullscreen", 7), 2);
  EXPECT_STREQ(file.readString("start", ""), "level");
  // Only gamma, which has no overlay, reaches the output; fullscreen still shows the file's 1.
  EXPECT_EQ(file.format(), "fullscreen = 1\ngamma = 4\n");
}

// The members are built in their declared order, so folder exists before cfg is derived from it.
// The collector gathers what the store warns during the test.
class SettingsOnDisk : public ::testing::Test {
protected:
  TempFolder folder;
  std::filesystem::path cfg = folder / "game.cfg";
  WarningCollector warnings;
};

TEST_F(SettingsOnDisk, MissingFileIsCreatedEmpty) {
  SettingsFile file(cfg);
  // Loading a missing file creates it empty, reports Created and warns nothing.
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
  // The comment line and everything after the end marker ("lost = 1") are gone, while the unknown
  // key is kept; the whole file is rewritten in key order.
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
  // The result is kept and the directory restored before the assert, so a failure does not leave
  // later tests running in elsewhere.
  bool written = file.write();
  std::filesystem::current_path(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(readFile(cfg), "gamma = 2\n");
  // The relative name was tied to the first folder before the directory changed.
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "game.cfg"));
}

// What the writer accepts, the reader takes back at the next start: values
// that would make the file larger than the reader's limit are refused.
TEST_F(SettingsOnDisk, NeverWritesAFileTheReaderSetsAside) {
  SettingsFile file(cfg);
  file.load();
  // Each chunk is a quarter of the limit, and with key and separator each line is longer, so the
  // six writes cannot all fit and some are refused with a warning.
  const std::string chunk(SettingsFile::MaxFileSize / 4, 'v');
  for (int i = 0; i < 6; ++i)
    file.writeString(("motd" + std::to_string(i)).c_str(), chunk.c_str());
  EXPECT_FALSE(warnings.warnings.empty());
  EXPECT_LE(file.format().size(), SettingsFile::MaxFileSize);
  ASSERT_TRUE(file.write());

  // Cleared so the reload below is checked for warnings of its own only.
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
  // Only shared.cfg is left beside the target, so the save left no temporary there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere.path()), {}), 1);
}

// A process that saves the settings in `cfg` and is cut off inside the
// write, before the rename (the file size limit's signal ends it); its
// process id once it has ended, -1 when it could not start.
pid_t saveCutOff(const std::filesystem::path& cfg) {
  const pid_t child = ::fork();
  // The child forks from this test, so it writes the same folder.
  if (child == 0) {
    // With no core file the signal leaves nothing extra in the folder. With a 64-byte size limit,
    // writing a 1000-character motd raises SIGXFSZ inside the write, before the rename.
    const rlimit noCore{0, 0}, small{64, 64};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::setrlimit(RLIMIT_FSIZE, &small);
    SettingsFile file(cfg);
    file.load();
    file.writeString("motd", std::string(1000, 'm').c_str());
    file.write();
    ::_exit(2);
  }
  int status = 0;
  // Any other end (a failed fork or wait, an exit, another signal) gives -1.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSIGNALED(status) || WTERMSIG(status) != SIGXFSZ)
    return -1;
  return child;
}

// A save of the settings cut off before its rename (a signal inside the
// write) leaves its temporary file beside game.cfg; the next start removes
// it, and only what a save names so: a temporary of a process that still
// runs, a name that only looks like one, the saves' temporaries, the kept
// copies of a damaged file, what is no plain file and what a link points to
// stay. One named with this process's id was left by an earlier process
// with the same id.
TEST_F(SettingsOnDisk, TheNextStartRemovesTheTemporariesOfSavesCutOff) {
  // Ten bytes, under the child's 64-byte limit, so the child's load is not affected.
  writeFile(cfg, "gamma = 4\n");
  const pid_t dead = saveCutOff(cfg);
  ASSERT_GT(dead, 0);
  std::string cutOff;
  // The only other entry is the temporary the killed child left.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    if (entry.path().filename() != "game.cfg")
      cutOff = entry.path().filename().string();
  // rfind at position 0 checks that the name starts with game.cfg.tmp.<dead pid>.
  ASSERT_EQ(cutOff.rfind("game.cfg.tmp." + std::to_string(dead) + ".", 0), 0u) << cutOff;

  // A process that runs meanwhile.
  const pid_t running = ::fork();
  // This child waits in pause until killed, so its id names a process that still runs.
  if (running == 0) {
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(running, 0);
  // Kills and reaps the waiting child when the test ends, even when an ASSERT returns early.
  struct Ender {
    pid_t pid;
    ~Ender() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } ender{running};

  const std::string d = std::to_string(dead), self = std::to_string(::getpid());
  TempFolder outside;
  writeFile(outside / "kept.cfg", "outside");
  // Two links and a folder carry well-formed temporary names but are not plain files, so they must
  // stay; the link target's content is checked below.
  std::filesystem::create_symlink(outside / "kept.cfg", folder / ("game.cfg.tmp." + d + ".5"));
  std::filesystem::create_directory(folder / ("game.cfg.tmp." + d + ".6"));
  std::filesystem::create_symlink(outside / "kept.cfg", folder / ("game.cfg.tmp." + self + ".5"));
  struct Case {
    std::string name;
    bool byHand; // a plain file made here (else made above)
    bool stays;
  };
  // Removed: the cut-off file, another of the dead id, and one with this process's id. Kept: a
  // live process's file, and names with no counter, an empty or non-digit counter, a leading zero,
  // an extra suffix, id 0, an oversized id or another prefix.
  const Case cases[] = {
      {cutOff, false, false},
      {"game.cfg.tmp." + d + ".7", true, false},
      {"game.cfg.tmp." + self + ".0", true, false},
      {"game.cfg.tmp." + std::to_string(running) + ".0", true, true},
      {"game.cfg.tmp." + d + ".5", false, true},
      {"game.cfg.tmp." + d + ".6", false, true},
      {"game.cfg.tmp." + self + ".5", false, true},
      {"game.cfg.tmp." + d, true, true},
      {"game.cfg.tmp." + d + ".", true, true},
      {"game.cfg.tmp." + d + ".x", true, true},
      {"game.cfg.tmp.0" + d + ".0", true, true},
      {"game.cfg.tmp." + d + ".0.bak", true, true},
      {"game.cfg.tmp.0.0", true, true},
      {"game.cfg.tmp.99999999999.0", true, true},
      {"game.cfg.Xy12Ab", true, true},
      {"game.cfg.damaged", true, true},
      {"other.cfg.tmp." + d + ".0", true, true},
      {"xgame.cfg.tmp." + d + ".0", true, true},
      {".tmp." + d + ".0", true, true},
  };
  for (const Case& c : cases) {
    if (c.byHand)
      writeFile(folder / c.name, "half the settings");
    // symlink_status sees the links themselves, so a link counts as present whatever it points to.
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(folder / c.name))) << c.name;
  }

  SettingsFile file(cfg);
  EXPECT_EQ(file.load(), SettingsFile::LoadResult::Read);
  // gamma is still 4, so the cleanup left game.cfg itself alone.
  EXPECT_EQ(file.readInt("gamma", 9), 4);
  for (const Case& c : cases)
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(folder / c.name)), c.stays) << c.name;
  EXPECT_EQ(readFile(cfg), "gamma = 4\n");
  EXPECT_EQ(readFile(outside / "kept.cfg"), "outside");
  EXPECT_TRUE(warnings.warnings.empty());
  // The removal is reported as a message and not as a warning.
  EXPECT_TRUE(std::any_of(warnings.messages.begin(), warnings.messages.end(),
                          [&](const std::string& m) { return m.find("Removed " + cutOff) != std::string::npos; }));

  // The settings' next save leaves nothing of its own behind.
  file.writeInt("gamma", 5);
  ASSERT_TRUE(file.write());
  EXPECT_EQ(readFile(cfg), "gamma = 5\n");
  std::size_t left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    left += entry.path().filename().string().starts_with("game.cfg.tmp." + self + ".");
  // This process's own temporary was renamed into game.cfg, and the earlier one with its id was
  // removed at load, so only the kept link carries the prefix.
  EXPECT_EQ(left, 1u); // the link
}

// Damaged or unreadable files are kept aside, reported and replaced by an
// empty one; the player's other files stay as they are.
struct DamagedCase {
  const char* name;
  // Builds the unusable game.cfg at the given path.
  void (*make)(const std::filesystem::path& cfg);
};

void PrintTo(const DamagedCase& c, std::ostream* os) {
  *os << c.name;
}

// Joins the on-disk fixture with gtest's parameter interface, so each case gets its own folder and
// collector.
class SettingsDamaged : public SettingsOnDisk, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(SettingsDamaged, KeptAsideAndReplacedByDefaults) {
  // An unrelated file in the folder must come through setting aside untouched.
  writeFile(folder / "slot0_SP.sav", "progress");
  GetParam().make(cfg);
  // The kind and content are recorded before load, because load moves the file away.
  bool wasDirectory = std::filesystem::is_directory(cfg);
  bool wasFile = std::filesystem::is_regular_file(cfg);
  std::string before = wasFile ? readFile(cfg) : "";

  SettingsFile file(cfg);
  EXPECT_EQ(file.load(), SettingsFile::LoadResult::Replaced);
  EXPECT_TRUE(file.contents().empty());
  EXPECT_EQ(file.readInt("volumeMusic", 16), 16);
  ASSERT_EQ(warnings.warnings.size(), 1u);
  // The one warning names where the file was put.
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
                                    // The length is given because the text holds a zero byte,
                                    // which a plain C string would end at.
                                    writeFile(p, std::string("gamma = 3\n\0\x01\x02", 13));
                                  }},
                      DamagedCase{"too_large",
                                  [](const std::filesystem::path& p) {
                                    // One byte over the limit the reader accepts.
                                    writeFile(p, std::string(SettingsFile::MaxFileSize + 1, 'x'));
                                  }},
                      DamagedCase{"a_folder",
                                  [](const std::filesystem::path& p) {
                                    std::filesystem::create_directory(p);
                                    // The folder is not empty, so it cannot be replaced as if it
                                    // were nothing.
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
  // The earlier copy is kept and the new one takes the next name, ending .1.
  EXPECT_EQ(readFile(folder / "game.cfg.damaged.1"), std::string("\0", 1));
}

TEST_F(SettingsOnDisk, UnusableFileThatCannotBeSetAsideIsNeverOverwritten) {
  std::filesystem::create_directory(cfg);
  writeFile(cfg / "inside", "x");
  writeFile(folder / "game.cfg.damaged", "");
  // The plain name and .1 up to MaxKeptCopies - 1 fill every name a kept copy could take.
  for (int i = 1; i < SettingsFile::MaxKeptCopies; ++i)
    writeFile(folder / ("game.cfg.damaged." + std::to_string(i)), "");

  SettingsFile file(cfg);
  EXPECT_EQ(file.load(), SettingsFile::LoadResult::Unusable);
  EXPECT_EQ(file.readInt("gamma", 9), 9);
  file.writeInt("gamma", 3);
  // With nowhere to set the folder aside, the store never writes, and the folder's content stays.
  EXPECT_FALSE(file.write());
  EXPECT_EQ(readFile(cfg / "inside"), "x");
  // Two warnings in all across the load and the refused write.
  EXPECT_EQ(warnings.warnings.size(), 2u);
}

TEST_F(SettingsOnDisk, FailedWriteLeavesFileAndMemoryAndWarns) {
  std::filesystem::path sub = folder / "gone";
  std::filesystem::create_directory(sub);
  SettingsFile file(sub / "game.cfg");
  file.load();
  // The folder goes after the load, so the write has nowhere to land.
  std::filesystem::remove_all(sub);
  file.writeInt("gamma", 3);
  EXPECT_FALSE(file.write());
  // The failed write keeps the value in memory.
  EXPECT_EQ(file.readInt("gamma", 9), 3);
  EXPECT_EQ(warnings.warnings.size(), 1u);
}

TEST_F(SettingsOnDisk, GlobalStoreAnswersDefaultsWithoutAStoreAndReplacesTheOldOne) {
  // The free functions act on gSettingsFile. Without a store, reads give their defaults and writes
  // do nothing.
  deleteSettingsFile();
  EXPECT_EQ(readInt("gamma", 9), 9);
  EXPECT_STREQ(readString("language", "de"), "de");
  writeInt("gamma", 1); // no store: nothing happens

  writeFile(cfg, "gamma = 4\n");
  EXPECT_EQ(createSettingsFile(cfg), SettingsFile::LoadResult::Read);
  EXPECT_EQ(readInt("gamma", 9), 4);
  writeString("language", "en");
  // A second createSettingsFile replaces the store and reads the disk again, so the unsaved
  // language write is lost.
  EXPECT_EQ(createSettingsFile(cfg), SettingsFile::LoadResult::Read);
  EXPECT_STREQ(readString("language", "de"), "de"); // the unsaved write died with the old store
  deleteSettingsFile();
  EXPECT_EQ(gSettingsFile, nullptr);
  // Deleting the store leaves the file as it was and writes nothing.
  EXPECT_EQ(readFile(cfg), "gamma = 4\n");
}

} // namespace
