/*
 * Tests Vision::File against a fresh temporary tree with two data directories, "first" searched
 * before "second". Most checks go through the fixture's read helper, which turns any refusal into
 * "<missing>". They cover lookup that ignores case and accepts backslashes, refusal of ".." names,
 * directory order and changes to it, writes to the output directory, and size limits with the
 * process-wide byte count. The fixture empties the global directory list before and after each
 * test, so no test depends on what another left behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/io/IVFileInStream.h"
#include "engine/io/IVFileOutStream.h"

namespace fs = std::filesystem;

namespace {
// Two data directories in a fresh temporary folder; restores Vision::File.
struct FileFixture : ::testing::Test {
  fs::path root;
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the string's buffer becomes the created
    // folder's path, which is taken as root next.
    std::string tmpl = (fs::temp_directory_path() / "visfile-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    // Upper-case parts on disk let the lookups below show they match without case; shared.txt
    // exists in both directories to show which one wins.
    write("first/Scripts/Level1.lua", "first level1");
    write("first/shared.txt", "from first");
    write("second/shared.txt", "from second");
    write("second/Textures/GUI/Button.DDS", "dds");
    write("second/db/torvalen", "database");
    // Vision::File is process-wide: clearing first drops any directories an earlier test left
    // behind.
    Vision::File.RemoveAllDataDirectories();
    Vision::File.AddDataDirectory((root / "first").c_str());
    Vision::File.AddDataDirectory((root / "second").c_str());
  }
  void TearDown() override {
    Vision::File.RemoveAllDataDirectories();
    fs::remove_all(root);
  }
  void write(const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    // The temporary ofstream writes and closes at the end of the statement, so the file is
    // complete before the next lookup.
    std::ofstream(root / rel) << text;
  }
  std::string read(const char* name) {
    std::vector<unsigned char> bytes;
    std::string error;
    // A 1 MiB limit is far above any fixture file; every failure reads as the same marker, so each
    // case compares one string.
    if (!Vision::File.ReadFile(name, bytes, 1 << 20, error))
      return "<missing>";
    return std::string(bytes.begin(), bytes.end());
  }
};
} // namespace

TEST_F(FileFixture, LookupIgnoresCaseAcceptsBackslashesAndKeepsDirectoryOrder) {
  struct Case {
    const char* name;
    const char* content;
  };
  // Each case gives the expected content, or "<missing>" where the name must be refused or not
  // found; Exists must agree with ReadFile for every name.
  const Case cases[] = {
      {"scripts/level1.lua", "first level1"},
      {"SCRIPTS\\LEVEL1.LUA", "first level1"},
      {"./Scripts//Level1.lua", "first level1"},
      {"textures\\gui\\button.dds", "dds"},
      {"shared.txt", "from first"},
      {"db/torvalen", "database"},
      {"scripts/level2.lua", "<missing>"},
      {"scripts", "<missing>"}, // a folder is no file
      {"../first/shared.txt", "<missing>"},
      {"scripts/../shared.txt", "<missing>"},
      {"", "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.name), c.content);
    EXPECT_EQ(Vision::File.Exists(c.name), std::string(c.content) != "<missing>");
  }
  // A null name counts as missing rather than failing.
  EXPECT_FALSE(Vision::File.Exists(nullptr));
}

TEST_F(FileFixture, NativePathAndStreams) {
  VString path;
  // The file exists only in "second" and is reached through a backslash, case-changed name; the
  // native path comes back with the spelling on disk.
  ASSERT_TRUE(Vision::File.ResolvePath("DB\\Torvalen", path));
  EXPECT_EQ(fs::path(path.AsChar()), root / "second/db/torvalen");
  EXPECT_FALSE(Vision::File.ResolvePath("db/missing", path));
  // A failed resolve leaves the output empty, not holding the previous path.
  EXPECT_TRUE(path.IsEmpty());

  // An absolute name is used as it is.
  EXPECT_EQ(read((root / "second/shared.txt").c_str()), "from second");

  std::unique_ptr<IVFileInStream> in = Vision::File.Open("scripts/LEVEL1.lua");
  ASSERT_TRUE(in);
  char buf[5] = {};
  // Reads the first five of the file's 12 bytes ("first level1"); GetSize reports the whole file,
  // not what is left to read.
  EXPECT_EQ(in->Read(buf, 5), 5u);
  EXPECT_EQ(std::string(buf, 5), "first");
  EXPECT_EQ(in->GetSize(), 12);
}

TEST_F(FileFixture, DirectoryListChanges) {
  // "second" is listed already: adding it again, even in front, returns true because it exists,
  // but the list stays at two.
  EXPECT_TRUE(Vision::File.AddDataDirectory((root / "second").c_str(), false));
  EXPECT_EQ(Vision::File.GetDataDirectoryCount(), 2) << "a directory is listed once";
  // A trailing slash still names the same directory.
  EXPECT_TRUE(Vision::File.RemoveDataDirectory((root / "first/").c_str()));
  EXPECT_EQ(read("shared.txt"), "from second");
  EXPECT_TRUE(Vision::File.AddDataDirectory((root / "first").c_str(), false));
  EXPECT_EQ(read("shared.txt"), "from first") << "added in front";
  // Returns false because the folder doesn't exist yet; it stays listed and is searched once the
  // file appears.
  EXPECT_FALSE(Vision::File.AddDataDirectory((root / "later").c_str()));
  write("later/new.txt", "appeared");
  EXPECT_EQ(read("new.txt"), "appeared") << "a missing directory is kept";
}

TEST_F(FileFixture, OutputDirectoryWrites) {
  // Create's refusals warn through Vision::Error; echo is off so the expected warnings stay out of
  // the test output, and it is switched back on at the end.
  Vision::Error.setEchoToStderr(false);
  EXPECT_FALSE(Vision::File.Create("x.txt")) << "no output directory yet";
  ASSERT_TRUE(Vision::File.SetOutputDirectory((root / "out").c_str()));
  // An existing "Levels" folder: Create must reuse it for "levels" rather than make a second
  // folder differing only in case.
  write("out/Levels/keep.txt", "old");
  {
    std::unique_ptr<IVFileOutStream> out = Vision::File.Create("levels\\level1.vscene_data\\list.xml");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Write("<list/>", 7), 7u);
    EXPECT_TRUE(out->Close());
  }
  EXPECT_TRUE(fs::exists(root / "out/Levels/level1.vscene_data/list.xml")) << "existing folders are matched";
  // Refused like the ".." read names: output never leaves its directory.
  EXPECT_FALSE(Vision::File.Create("../escape.txt"));
  Vision::Error.setEchoToStderr(true);
}

// A file is read whole only within the limit given for its kind: one above
// it is refused by its length, naming the limit, before a byte of it is
// read. What is read is counted.
TEST_F(FileFixture, FilesAboveTheirLimitAreRefusedUnread) {
  write("first/sized.bin", std::string(100, 'x'));
  struct Case {
    std::int64_t limit;
    bool read;
    const char* error;
  };
  // A size equal to the limit is read; a limit of 0 refuses any non-empty file. The error text
  // stays empty on success.
  const Case cases[] = {
      {100, true, ""},
      {1000, true, ""},
      {99, false, "100 bytes, more than the limit of 99 bytes"},
      {0, false, "100 bytes, more than the limit of 0 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    std::vector<unsigned char> bytes;
    std::string error;
    // The byte count is process-wide, so each case measures only its own difference.
    const std::int64_t before = Vision::File.GetBytesRead();
    EXPECT_EQ(Vision::File.ReadFile("sized.bin", bytes, c.limit, error), c.read);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(bytes.size(), c.read ? 100u : 0u);
    EXPECT_EQ(Vision::File.GetBytesRead() - before, c.read ? 100 : 0);
  }
  std::vector<unsigned char> bytes;
  std::string error;
  EXPECT_FALSE(Vision::File.ReadFile("none.bin", bytes, 1000, error));
  EXPECT_EQ(error, VisFile_cl::NotFound);

  // A limit in whole MiB is named so; the file's length in bytes.
  fs::resize_file(root / "first/sized.bin", (std::int64_t(16) << 20) + 1);
  const std::int64_t before = Vision::File.GetBytesRead();
  // 16 << 20 is 16777216, exactly 16 MiB, so the limit is named in MiB while the file, one byte
  // larger, is named in bytes.
  EXPECT_FALSE(Vision::File.ReadFile("sized.bin", bytes, std::int64_t(16) << 20, error));
  EXPECT_EQ(error, "16777217 bytes, more than the limit of 16 MiB");
  EXPECT_EQ(Vision::File.GetBytesRead(), before);

  // Streams count what they give.
  std::unique_ptr<IVFileInStream> in = Vision::File.Open("sized.bin");
  ASSERT_TRUE(in);
  char buf[10];
  EXPECT_EQ(in->Read(buf, sizeof buf), sizeof buf);
  // The refused read added nothing since `before`, so only these 10 stream bytes count.
  EXPECT_EQ(Vision::File.GetBytesRead() - before, 10);
}
