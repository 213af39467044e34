/*
 * Test scaffolding shared by the scene tests. SceneFixture gives each test a fresh temporary
 * folder that is the only data directory and also the output directory. It installs
 * StatusLoggingApp so that scene-load status reports reach the shared event log, and it loads the
 * test plugin so that its classes and chunk handler are registered. SetUp and TearDown both clear
 * the world, so no objects carry over between tests.
 */
#pragma once
// Helpers shared by the scene tests: a temporary data and output folder, a
// warning catcher and an application that logs the loading status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SceneTestClasses.h"
#include "engine/Vision.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/scene/VisSceneManager_cl.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/world/VisGame_cl.h"

using WarningCatcher = VMessageCapture;

class StatusLoggingApp : public VisionApp_cl {
public:
  // Every status 512 report is recorded in progress, but a run of them yields one log line; for
  // example, three reports in a row give three progress values and a single "status 512". Other
  // statuses are always logged.
  void OnLoadSceneStatus(int status, float percentage, const char*) override {
    if (status == 512) {
      progress.push_back(percentage);
      if (!sceneTestEvents().empty() && sceneTestEvents().back() == "status 512")
        return; // one line per run of progress reports
    }
    sceneTestEvents().push_back("status " + std::to_string(status));
  }
  std::vector<float> progress;
};

// A temporary folder that is both the output directory and a data directory.
struct SceneFixture : ::testing::Test {
  std::filesystem::path root;
  // Held by smart pointer for the fixture's lifetime; TearDown detaches it from Vision before the
  // fixture is destroyed.
  VSmartPtr<StatusLoggingApp> app{new StatusLoggingApp()};

  void SetUp() override {
    ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("SceneTestPlugin"));
    // mkdtemp replaces the XXXXXX in place, so tmpl then holds the created folder's path.
    std::string tmpl = (std::filesystem::temp_directory_path() / "scene-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    // Other data directories are dropped so that file lookups see only the temporary folder.
    Vision::File.RemoveAllDataDirectories();
    Vision::File.AddDataDirectory(root.c_str());
    Vision::File.SetOutputDirectory(root.c_str());
    Vision::SetApplication(app);
    Vision::DeInitWorld();
    sceneTestEvents().clear();
  }
  void TearDown() override {
    Vision::DeInitWorld();
    Vision::SetApplication(nullptr);
    Vision::Editor.SetInEditor(false);
    Vision::File.RemoveAllDataDirectories();
    std::filesystem::remove_all(root);
  }
  static std::string fixture(const char* name) { return std::string(SCENE_FIXTURE_DIR) + "/" + name; }
  void writeFile(const std::string& rel, const std::vector<unsigned char>& bytes) {
    // Parent folders are created first so that nested names such as meshes/crate.obj can be
    // written.
    std::filesystem::create_directories((root / rel).parent_path());
    std::ofstream(root / rel, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<unsigned char> readFile(const std::string& rel) {
    std::ifstream in(root / rel, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};
