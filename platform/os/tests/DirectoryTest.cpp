#include "os/Directory.h"
#include "testing/TempFolder.h"
#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(Directory, CreatesMissingParentsAndAcceptsAnExistingFolder) {
  TempFolder temp;
  auto nested = temp.path() / "My Games" / "Torvalen";
  EXPECT_TRUE(os::Directory::create(nested));
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  EXPECT_TRUE(os::Directory::create(nested));
}

TEST(Directory, FailsWithAReasonWhenAFileIsInTheWay) {
  TempFolder temp;
  std::ofstream(temp.path() / "My Games") << "not a folder";
  std::string error;
  EXPECT_FALSE(os::Directory::create(temp.path() / "My Games" / "Torvalen", &error));
  EXPECT_NE(error.find("My Games"), std::string::npos);
  EXPECT_FALSE(os::Directory::create(temp.path() / "My Games", &error));
  EXPECT_FALSE(os::Directory::create("", &error));
}

} // namespace
