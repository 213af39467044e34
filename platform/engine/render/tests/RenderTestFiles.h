#pragma once
// Small files the render tests write into a temporary folder.
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/render/VDdsImage.h"

namespace RenderTestFiles {

// One folder per test process: ctest runs tests in parallel processes, and
// two of them writing the same file name must not see each other's bytes.
inline std::string folder() {
  static const std::string path = [] {
    std::string p = ::testing::TempDir() + "render_" + std::to_string(::getpid()) + "/";
    ::mkdir(p.c_str(), 0700);
    return p;
  }();
  return path;
}

inline bool write(const std::string& path, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

inline bool writeText(const std::string& path, const std::string& text) {
  return write(path, text.data(), text.size());
}

// A width x height DDS file of one colour; returns its path.
inline std::string writeDds(const std::string& name, int width, int height, unsigned char r, unsigned char g,
                            unsigned char b, unsigned char a = 255) {
  VDdsImage image;
  image.width = width;
  image.height = height;
  for (int i = 0; i < width * height; ++i)
    image.rgba.insert(image.rgba.end(), {r, g, b, a});
  std::vector<std::uint8_t> bytes = image.encode();
  std::string path = folder() + name;
  write(path, bytes.data(), bytes.size());
  return path;
}

// A font of line height 20 whose 'A' (advance 10) and 'B' (advance 12) are
// solid 8 x 8 white cells on one 32 x 16 page; "AB" kerns by -2. Returns the
// path of the .fnt file.
inline std::string writeFont(const std::string& name) {
  VDdsImage page;
  page.width = 32;
  page.height = 16;
  page.rgba.assign(32 * 16 * 4, 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      unsigned char* p = &page.rgba[std::size_t((y * 32 + x) * 4)];
      p[0] = p[1] = p[2] = p[3] = 255;
    }
  }
  std::vector<std::uint8_t> bytes = page.encode();
  write(folder() + name + "_0.dds", bytes.data(), bytes.size());
  std::string fnt = "info face=\"Test\" size=16\n"
                    "common lineHeight=20 base=16 scaleW=32 scaleH=16 pages=1\n"
                    "page id=0 file=\"" +
                    name +
                    "_0.dds\"\n"
                    "chars count=2\n"
                    "char id=65 x=0 y=0 width=8 height=8 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\n"
                    "char id=66 x=8 y=0 width=8 height=8 xoffset=0 yoffset=2 xadvance=12 page=0 chnl=15\n"
                    "kernings count=1\n"
                    "kerning first=65 second=66 amount=-2\n";
  std::string path = folder() + name + ".fnt";
  writeText(path, fnt);
  return path;
}

} // namespace RenderTestFiles
