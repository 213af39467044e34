/*
 * Checks that os::Directory::create builds a folder with any missing parents, accepts a folder
 * that already exists, and returns false on failure. The failing cases are a file in the way, an
 * empty path, and paths where mkdir itself fails; each must fill the error text with the reason.
 */
#include "os/Directory.h"
#include "testing/TempFolder.h"
#include <cerrno>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(Directory, CreatesMissingParentsAndAcceptsAnExistingFolder) {
  TempFolder temp;
  // Two levels are missing, so the call must create the parent as well as the leaf.
  auto nested = temp.path() / "My Games" / "Torvalen";
  EXPECT_TRUE(os::Directory::create(nested));
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  EXPECT_TRUE(os::Directory::create(nested));
}

TEST(Directory, FailsWithAReasonWhenAFileIsInTheWay) {
  TempFolder temp;
  // A plain file named like the parent makes every path through it impossible to create as a
  // folder.
  std::ofstream(temp.path() / "My Games") << "not a folder";
  std::string error;
  EXPECT_FALSE(os::Directory::create(temp.path() / "My Games" / "Torvalen", &error));
  EXPECT_NE(error.find("My Games"), std::string::npos);
  EXPECT_FALSE(os::Directory::create(temp.path() / "My Games", &error));
  EXPECT_FALSE(os::Directory::create("", &error));
}

// The reason given is the one creating the folder failed with (what mkdir
// says for that very path), not what a later look at the path found.
TEST(Directory, FailsWithTheRealReason) {
  TempFolder temp;
  // The link points into a folder that does not exist, so the path exists only as a dangling link.
  std::filesystem::create_symlink(temp.path() / "gone" / "target", temp.path() / "dangling");
  for (const std::filesystem::path& path :
       {temp.path() / "dangling", std::filesystem::path("/sys/torvalen-test")}) {
    errno = 0;
    // Calling mkdir directly first records the errno that the call under test must report for the
    // same path.
    ASSERT_NE(::mkdir(path.c_str(), 0755), 0) << path;
    const std::string reason = std::strerror(errno);
    std::string error;
    EXPECT_FALSE(os::Directory::create(path, &error));
    EXPECT_NE(error.find(": " + reason), std::string::npos) << error << " (expected " << reason << ")";
  }
}

} // namespace
