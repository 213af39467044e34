/*
 * Test fixture that points the PC device manager at a fresh virtual backend and collects
 * warning-level error messages into warnings. TearDown removes the sink before detaching the
 * backend, so frame() is only valid between SetUp and TearDown.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/input/VInputBackendVirtual.h"
#include "engine/input/VInputDeviceManagerPC.h"

// Installs fresh virtual devices for one test and records warnings.
class VirtualInputFixture : public ::testing::Test {
protected:
  void SetUp() override {
    VInputDeviceManagerPC::setBackend(&input);
    m_sink = Vision::Error.addSink([this](VisError_cl::Level level, const std::string& text) {
      if (level == VisError_cl::Level::Warning)
        warnings.push_back(text);
    });
  }
  void TearDown() override {
    Vision::Error.removeSink(m_sink);
    VInputDeviceManagerPC::setBackend(nullptr);
  }
  // One input frame.
  void frame() { VInputDeviceManagerPC::Update(); }

  VInputBackendVirtual input;
  std::vector<std::string> warnings;

private:
  // Handle returned by addSink, kept so TearDown removes exactly this sink.
  int m_sink = 0;
};
