#pragma once
// Test helper: the picture the renderer last presented, read back for tests
// that look at what was drawn.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/render/IVRenderBackend.h"
#include "engine/render/VisRenderer_cl.h"

struct VPresentedPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba; // rows top first

  // Red, green, blue at a pixel.
  std::array<int, 3> at(int x, int y) const {
    const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }

  // Reads the presented picture into `picture`; a failed read fails the
  // test.
  static void read(VPresentedPicture& picture) {
    EXPECT_TRUE(
        Vision::Renderer.getBackend()->readPresentedPixels(picture.width, picture.height, picture.rgba));
  }

  // When the environment variable `folderVariable` names a folder, saves the
  // presented picture there as `name`.bmp, for a person to look at.
  static void keep(const char* folderVariable, const std::string& name) {
    if (const char* dir = std::getenv(folderVariable))
      Vision::Renderer.SaveScreenShot((std::string(dir) + "/" + name + ".bmp").c_str());
  }

  // The presented picture, read (as a `Picture`: this picture with a test's
  // own measures) and kept as `name` (see keep).
  template <class Picture = VPresentedPicture>
  static Picture take(const char* folderVariable, const std::string& name) {
    Picture picture;
    read(picture);
    keep(folderVariable, name);
    return picture;
  }
};
