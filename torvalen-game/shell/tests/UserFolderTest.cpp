/*
 * Checks how UserFolder builds the per-user save folder. A redirection path is normalised, made
 * absolute against the working directory, created on disk and returned with a trailing slash. The
 * documents route appends My Games/Torvalen and gives the same result on a second call. An empty
 * documents path shows one warning box through the log hook and gives an empty string.
 */
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "os/MessageBox.h"
#include "shell/UserFolder.h"

namespace {

TEST(UserFolder, RedirectionIsCreatedMadeAbsoluteAndEndsWithASlash) {
  TempFolder folder;
  auto previous = std::filesystem::current_path();
  // locate resolves a relative path against the working directory, so the test runs it inside the
  // temp folder and then switches back.
  std::filesystem::current_path(folder.path());
  std::string located = UserFolder::locate("a/b/../c");
  std::filesystem::current_path(previous);
  EXPECT_EQ(located, (folder.path() / "a/c/").string());
  EXPECT_TRUE(std::filesystem::is_directory(folder / "a/c"));
  EXPECT_FALSE(std::filesystem::exists(folder / "My Games"));
}

TEST(UserFolder, MyGamesTorvalenUnderTheDocumentsFolder) {
  TempFolder documents;
  EXPECT_EQ(UserFolder::fromDocuments(documents.path()), (documents.path() / "My Games/Torvalen/").string());
  EXPECT_TRUE(std::filesystem::is_directory(documents / "My Games/Torvalen"));
  // A second start finds the folders there.
  EXPECT_EQ(UserFolder::fromDocuments(documents.path()), (documents.path() / "My Games/Torvalen/").string());
}

TEST(UserFolder, NoDocumentsFolderTellsTheUserAndGivesNone) {
  std::vector<std::string> shown;
  os::MessageBox::setLogHook([&](os::MessageIcon icon, const std::string& caption, const std::string& text) {
    EXPECT_EQ(icon, os::MessageIcon::Warning);
    shown.push_back(caption + "|" + text);
  });
  EXPECT_EQ(UserFolder::fromDocuments({}), "");
  // The hook is cleared before the ASSERT, because a failing ASSERT returns early and would leave
  // the hook installed.
  os::MessageBox::setLogHook(nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Couldn't get documents directory|Couldn't determine the user documents directory. I'm "
                      "trying to save directly to the gamefolder now.");
}

} // namespace
