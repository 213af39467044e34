#pragma once
// A vehicle world that reads the game's data as the build made it, when the
// build made it (a file of it standing for the rest): tests of the built
// content skip without it.
#include <filesystem>

#include "VehicleWorld.h"
#include "engine/file/VisFile_cl.h"

class BuiltDataWorld : public VehicleWorld {
protected:
  explicit BuiltDataWorld(const char* marker) : m_marker(marker) {}
  void SetUp() override {
    VehicleWorld::SetUp();
    built = std::filesystem::exists(std::filesystem::path(TORVALEN_BUILD_DATA_DIR) / m_marker);
    if (built)
      Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR);
  }
  void TearDown() override {
    Vision::DeInitWorld();
    if (built)
      Vision::File.RemoveDataDirectory(TORVALEN_BUILD_DATA_DIR);
    VehicleWorld::TearDown();
  }

  bool built = false;

private:
  const char* m_marker;
};
