#pragma once
// Test helper: a fixture base for tests that run scripts from files. Each
// test has a data folder of its own (with its scripts/ folder) in front of
// the engine's, and the engine's warnings and messages are collected while
// it runs, kept off stderr. A fixture sets its own parts up after this
// one's SetUp and takes them down before this one's TearDown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"

class VScriptFolderTest : public ::testing::Test {
public:
  // `prefix` starts the name of each test's folder.
  explicit VScriptFolderTest(std::string prefix) : m_prefix(std::move(prefix)) {}

  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() /
            (m_prefix + std::to_string(::getpid()) + "_" +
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
  }

  void TearDown() override {
    Vision::Error.removeSink(m_sink);
    Vision::Error.setEchoToStderr(true);
    Vision::File.RemoveDataDirectory(m_dir.c_str());
    std::filesystem::remove_all(m_dir);
  }

  // Writes scripts/<name> into the data folder; returns its file name.
  std::string writeScript(const std::string& name, const std::string& text) {
    std::ofstream(m_dir / "scripts" / name) << text;
    return "scripts/" + name;
  }

  // True when a warning contains `part`.
  bool sawWarning(const std::string& part) const {
    for (const std::string& w : warnings) {
      if (w.find(part) != std::string::npos)
        return true;
    }
    return false;
  }

  std::vector<std::string> warnings;
  std::vector<std::string> messages;

private:
  std::string m_prefix;
  std::filesystem::path m_dir;
  int m_sink = 0;
};
