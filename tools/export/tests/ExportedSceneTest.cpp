/*
 * Tests the export tool in two ways: by loading a scene the build already exported into EXPORT_DIR
 * and checking the objects, chunks and load callbacks it yields, and by running the tool as a
 * child process and checking exit codes and written files. The fixture loads the test plug-in,
 * makes EXPORT_DIR the only data directory, and empties the world and the recorded events before
 * each test. It empties the world and the data directories again afterwards. runTool expects the
 * tool binary in the test program's own directory and a POSIX shell.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "SceneTestClasses.h"
#include "engine/Vision.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/scene/VSceneLoader.h"
#include "engine/scene/VisPath_cl.h"
#include "engine/world/VisGame_cl.h"

namespace {
struct ExportedScene : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("SceneTestPlugin"));
    Vision::File.RemoveAllDataDirectories();
    Vision::File.AddDataDirectory(EXPORT_DIR);
    // Emptying the world before clearing the events keeps objects and callbacks left by an earlier
    // test out of this one's checks.
    Vision::DeInitWorld();
    sceneTestEvents().clear();
  }
  void TearDown() override {
    Vision::DeInitWorld();
    Vision::File.RemoveAllDataDirectories();
  }
  // Runs the tool beside the test program; returns its exit code.
  static int runTool(const std::string& args) {
    std::string cmd =
        VisPluginManager_cl::getExecutableDirectory() + "torvalen-export " + args + " 2>/dev/null";
    // std::system returns a wait status, not the exit code; a tool killed by a signal maps to -1,
    // which matches no expected code.
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};
} // namespace

TEST_F(ExportedScene, TheBuildsExportLoadsBackWithChunksAndCallbacks) {
  VSceneLoader loader;
  ASSERT_TRUE(loader.LoadScene("levels/fixture.vscene")) << loader.GetLastError();
  // The list pins the order: the before-load callback, each object's deserialization in file
  // order, each chunk, then the after-load callback.
  EXPECT_EQ(sceneTestEvents(),
            (std::vector<std::string>{"before load levels/fixture.vscene", "deserialized start",
                                      "deserialized turret", "chunk RAWC de ad be ef", "chunk STAT 2 8",
                                      "after load levels/fixture.vscene"}));
  auto* start = static_cast<StTrackEntity*>(Vision::Game.SearchEntity("start"));
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->mLaps, 5);
  EXPECT_STREQ(start->mLabel.AsChar(), "Start line");
  ASSERT_NE(start->Components().GetComponentOfTypeAndName<StTagComponent>("tag"), nullptr);
  // The parent link checks that the object hierarchy survives the export and reload.
  EXPECT_EQ(Vision::Game.SearchEntity("turret")->GetParent(), start);
  EXPECT_EQ(Vision::Game.GetStaticMeshInstanceCount(), 1);
  ASSERT_NE(Vision::Game.SearchPath("track_L"), nullptr);
  EXPECT_EQ(Vision::Game.SearchPath("track_L")->GetPathNodeCount(), 3);
}

TEST_F(ExportedScene, TheToolRefusesBadInput) {
  std::string tmp = (std::filesystem::temp_directory_path() / "export-tool-test").string();
  std::filesystem::remove_all(tmp);
  std::filesystem::create_directories(tmp);
  std::string bad = tmp + "/bad.xml";
  std::FILE* f = std::fopen(bad.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("<scene><object class=\"NoSuchClass\"/></scene>", f);
  std::fclose(f);
  const std::string fixture = std::string(FIXTURE_DIR) + "/fixture_scene.xml";
  struct Case {
    std::string args;
    int code;
  };
  // The first four cases are command-line errors (code 2) and never reach an export. The others
  // fail on the source or the output name (code 1), except the last, which writes levels/a.vscene
  // below the output directory.
  const Case cases[] = {
      {"", 2},
      {"--output-dir " + tmp + " " + fixture, 2},
      {"--output-dir " + tmp + " " + fixture + " a.vscene " + fixture, 2},
      {"--bogus --output-dir " + tmp + " " + fixture + " a.vscene", 2},
      {"--output-dir " + tmp + " " + bad + " a.vscene", 1},
      {"--output-dir " + tmp + " " + fixture + " a.vscene", 1}, // the test classes are not loaded
      {"--plugin NoSuchPlugin --output-dir " + tmp + " " + fixture + " a.vscene", 1},
      {"--plugin SceneTestPlugin --output-dir " + tmp + " " + fixture + " a.vprefab", 1},
      {"--plugin SceneTestPlugin --output-dir " + tmp + " " + tmp + "/missing.xml a.vscene", 1},
      {"--plugin SceneTestPlugin --output-dir " + tmp + " " + fixture + " levels/a.vscene", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(runTool(c.args), c.code);
  }
  // No failing case may leave a file behind; the one good case writes only under levels/.
  EXPECT_FALSE(std::filesystem::exists(tmp + "/a.vscene"));
  EXPECT_TRUE(std::filesystem::exists(tmp + "/levels/a.vscene"));
  std::filesystem::remove_all(tmp);
}

namespace {
// Yields an empty string when the file cannot be opened, so two absent files compare equal; that
// is why the reference file is asserted non-empty before the comparisons.
std::string fileBytes(const std::filesystem::path& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
      bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}
} // namespace

// The build exports a folder's sources in one run of the tool: each file must
// come out as a run of its own writes it (object numbers included), and a bad
// source stops neither the others nor the exit code from saying so.
TEST_F(ExportedScene, OneRunExportsEachSourceAsARunOfItsOwn) {
  // mkdtemp makes a fresh directory with a unique name, so files from earlier runs cannot satisfy
  // the comparisons.
  char pattern[] = "/tmp/export-batch-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path tmp = pattern;
  auto write = [&](const char* name, const char* text) {
    const std::string path = (tmp / name).string();
    if (std::FILE* f = std::fopen(path.c_str(), "w")) {
      std::fputs(text, f);
      std::fclose(f);
    }
    return path;
  };
  const std::string bad = write("bad.xml", "<scene><object class=\"NoSuchClass\"/></scene>");
  const std::string prefab = write("thing.xml", "<prefab><object class=\"StTrackEntity\" key=\"a\" mesh=\"#box 1 1 1\">"
                                                "<object class=\"VisObject3D_cl\" key=\"b\"/></object></prefab>");
  const std::string scene = std::string(FIXTURE_DIR) + "/fixture_scene.xml";
  const std::string tool = "--plugin SceneTestPlugin --output-dir " + tmp.string() + " ";

  ASSERT_EQ(runTool(tool + scene + " alone/scene.vscene"), 0);
  ASSERT_EQ(runTool(tool + prefab + " alone/thing.vprefab"), 0);
  // One batch run of four sources: the third (bad) source makes the exit code 1, yet the fourth
  // source after it must still be written.
  EXPECT_EQ(runTool(tool + scene + " one/scene.vscene " + prefab + " one/thing.vprefab " + bad +
                    " one/bad.vscene " + scene + " two/scene.vscene"),
            1);

  const std::string alone = fileBytes(tmp / "alone/scene.vscene");
  ASSERT_FALSE(alone.empty());
  EXPECT_EQ(fileBytes(tmp / "one/scene.vscene"), alone);
  // The second copy of the scene is exported after three other sources, so a match shows that
  // object numbering restarts and the world is emptied between sources.
  EXPECT_EQ(fileBytes(tmp / "two/scene.vscene"), alone);
  EXPECT_EQ(fileBytes(tmp / "one/thing.vprefab"), fileBytes(tmp / "alone/thing.vprefab"));
  EXPECT_EQ(fileBytes(tmp / "one/thing.vres"), fileBytes(tmp / "alone/thing.vres"));
  EXPECT_FALSE(std::filesystem::exists(tmp / "one/bad.vscene"));
  std::filesystem::remove_all(tmp);
}
