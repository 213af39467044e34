/*
 * Tests for DocumentsFolder. parseUserDirs turns the text of a user-dirs file into the documents
 * path, or an empty string when no line gives a usable absolute folder. locate picks that folder
 * under a real temporary home, creates it, and falls back to Documents under the home.
 */
#include "os/DocumentsFolder.h"
#include "testing/TempFolder.h"
#include <fstream>
#include <gtest/gtest.h>

namespace {

struct UserDirsCase {
  const char* text;
  const char* expected; // "~" stands for the home folder
};

TEST(DocumentsFolder, ReadsXdgDocumentsDirFromTheUserDirsFile) {
  const std::string home = "/home/tester";
  // Entries cover $HOME expansion, comments, surrounding spaces and CR, the last duplicate
  // winning, escaped quotes and a trailing slash. Each rejected form gives an empty result.
  const UserDirsCase cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "~/Dokumente"},
      {"XDG_DOCUMENTS_DIR=\"/data/docs\"\n", "/data/docs"},
      {"# XDG_DOCUMENTS_DIR=\"$HOME/old\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "  XDG_DOCUMENTS_DIR=\"$HOME/Docs\"  \r\n",
       "~/Docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n", "~/b"}, // the last one wins
      {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", "~/My \"Docs\""},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", "~"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs/\"\n", "~/Docs"},
      {"XDG_DOCUMENTS_DIR=\"docs\"\n", ""}, // relative: unusable
      {"XDG_DOCUMENTS_DIR=\"$HOMEdocs\"\n", ""},
      {"XDG_DOCUMENTS_DIR=$HOME/Docs\n", ""},   // unquoted
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\n", ""}, // unterminated
      {"XDG_DOCUMENTS_DIR=\"a\"b\"\n", ""},
      {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
      {"", ""},
  };
  for (const UserDirsCase& c : cases) {
    std::string expected = c.expected;
    // Only a leading tilde is replaced, so an expected "~/Docs" becomes "/home/tester/Docs"; an
    // empty expectation stays empty.
    if (!expected.empty() && expected[0] == '~')
      expected = home + expected.substr(1);
    EXPECT_EQ(os::DocumentsFolder::parseUserDirs(c.text, home), expected) << c.text;
  }
}

class DocumentsFolderLocate : public ::testing::Test {
protected:
  void writeUserDirs(const std::string& line) {
    std::filesystem::create_directories(home.path() / ".config");
    std::ofstream(home.path() / ".config" / "user-dirs.dirs") << line << '\n';
  }
  TempFolder home;
};

TEST_F(DocumentsFolderLocate, FallsBackToDocumentsUnderHomeAndCreatesIt) {
  // With an empty config folder argument, the user-dirs file is looked for under the home's
  // .config, as the next test shows.
  auto folder = os::DocumentsFolder::locate(home.str(), "");
  EXPECT_EQ(folder, home.path() / "Documents");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(DocumentsFolderLocate, UsesAndCreatesTheFolderTheUserDirsFileNames) {
  writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"");
  auto folder = os::DocumentsFolder::locate(home.str(), "");
  EXPECT_EQ(folder, home.path() / "Dokumente");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(DocumentsFolderLocate, ReadsTheUserDirsFileFromTheGivenConfigFolder) {
  TempFolder config;
  std::ofstream(config.path() / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n";
  EXPECT_EQ(os::DocumentsFolder::locate(home.str(), config.str()), home.path() / "Elsewhere");
}

TEST_F(DocumentsFolderLocate, FallsBackWhenTheNamedFolderCannotBeCreated) {
  // The file named blocker stops the named folder from being created, so locate has to fall back
  // to Documents.
  std::ofstream(home.path() / "blocker") << "a file";
  writeUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/blocker/Docs\"");
  EXPECT_EQ(os::DocumentsFolder::locate(home.str(), ""), home.path() / "Documents");
}

TEST_F(DocumentsFolderLocate, GivesNothingWithoutAHomeFolderOrWhenNothingCanBeCreated) {
  EXPECT_TRUE(os::DocumentsFolder::locate("", "").empty());
  // With no home, or with a file where the Documents fallback would go, locate gives an empty path
  // instead of a folder it could not make.
  std::ofstream(home.path() / "Documents") << "a file where the folder should be";
  EXPECT_TRUE(os::DocumentsFolder::locate(home.str(), "").empty());
}

} // namespace
