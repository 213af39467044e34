#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/script/VScriptComponent.h"
#include "engine/script/VScriptManager.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"

// A running script manager over a temporary data directory, and entities
// with scripts.
class ScriptHostFixture : public ::testing::Test {
protected:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() /
            ("script_host_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_dir / "scripts");
    Vision::File.AddDataDirectory(m_dir.c_str());
    Vision::Error.setEchoToStderr(false);
    m_sink = Vision::Error.addSink([this](VisError_cl::Level level, const std::string& text) {
      if (level == VisError_cl::Level::Warning)
        warnings.push_back(text);
      else if (level == VisError_cl::Level::SystemMessage)
        messages.push_back(text);
    });
    ASSERT_TRUE(manager.init());
  }

  void TearDown() override {
    Vision::DeInitWorld();
    manager.deInit();
    Vision::Error.removeSink(m_sink);
    Vision::Error.setEchoToStderr(true);
    Vision::File.RemoveDataDirectory(m_dir.c_str());
    std::filesystem::remove_all(m_dir);
  }

  // Writes scripts/<name> into the data directory; returns its file name.
  std::string writeScript(const std::string& name, const std::string& text) {
    std::ofstream(m_dir / "scripts" / name) << text;
    return "scripts/" + name;
  }

  // An entity with the key and, when a file is given, a script component.
  VisBaseEntity_cl* entity(const char* key, const std::string& script = "") {
    VisBaseEntity_cl* e = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
    e->SetEntityKey(key);
    if (!script.empty()) {
      auto* component = new VScriptComponent();
      component->ScriptFile = script.c_str();
      EXPECT_EQ(e->AddComponent(component), 1);
    }
    return e;
  }

  IVScriptInstance* instanceOf(VisBaseEntity_cl* e) { return manager.GetScriptInstance(e); }

  bool sawWarning(const std::string& part) const {
    for (const std::string& w : warnings) {
      if (w.find(part) != std::string::npos)
        return true;
    }
    return false;
  }

  VScriptManager manager;
  std::vector<std::string> warnings;
  std::vector<std::string> messages;

private:
  std::filesystem::path m_dir;
  int m_sink = 0;
};
