#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "HeadlessEngine.h"
#include "RenderTestFiles.h"
#include "engine/file/VFileLimits.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VDataFile.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/testing/VPngHeader.h"
#include "testing/ProcessBytesRead.h"

TEST(TextureManager, LoadsSizesAndPixels) {
  std::string path = RenderTestFiles::writeDds("tm_size.dds", 256, 128, 10, 20, 30, 40);
  VSmartPtr<VTextureObject> tex = Vision::TextureManager.Load2DTexture(path.c_str());
  ASSERT_TRUE(tex);
  EXPECT_TRUE(tex->IsLoaded());
  EXPECT_EQ(tex->GetTextureWidth(), 256);
  EXPECT_EQ(tex->GetTextureHeight(), 128);
  EXPECT_STREQ(tex->GetFilename(), path.c_str());
  ASSERT_EQ(tex->getPixels().size(), 256u * 128u * 4u);
  EXPECT_EQ(tex->getPixels()[0], 10);
  EXPECT_EQ(tex->getPixels()[3], 40);
}

TEST(TextureManager, ReadsPngPicturesByTheirContent) {
  // A 2 x 2 picture: red, green / blue, half-transparent white.
  const std::uint8_t png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
                              0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06,
                              0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x13, 0x49, 0x44,
                              0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x81, 0x34,
                              0x08, 0x34, 0x00, 0x00, 0x49, 0x49, 0x09, 0x78, 0x28, 0xa0, 0xdb, 0x77, 0x00,
                              0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  std::string path = RenderTestFiles::folder() + "tm_picture.png";
  RenderTestFiles::write(path, png, sizeof(png));
  VSmartPtr<VTextureObject> tex = Vision::TextureManager.Load2DTexture(path.c_str());
  ASSERT_TRUE(tex && tex->IsLoaded());
  EXPECT_EQ(tex->GetTextureWidth(), 2);
  EXPECT_EQ(tex->GetTextureHeight(), 2);
  EXPECT_EQ(tex->getPixels(),
            (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}));
}

TEST(TextureManager, SharesTexturesByNameWhileHeld) {
  std::string path = RenderTestFiles::writeDds("tm_shared.dds", 4, 4, 1, 2, 3);
  int before = Vision::TextureManager.getTextureCount();
  {
    VSmartPtr<VTextureObject> a = Vision::TextureManager.Load2DTexture(path.c_str());
    std::string other = path;
    other.replace(other.rfind('/'), 1, "\\");
    VSmartPtr<VTextureObject> b = Vision::TextureManager.Load2DTexture(other.c_str());
    EXPECT_EQ(a.GetPtr(), b.GetPtr());
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(Vision::TextureManager.getTextureCount(), before + 1);
  }
  // The last reference freed it.
  EXPECT_EQ(Vision::TextureManager.getTextureCount(), before);
  // A texture nobody held goes with the next purge.
  Vision::TextureManager.Load2DTexture(path.c_str());
  EXPECT_EQ(Vision::TextureManager.getTextureCount(), before + 1);
  Vision::TextureManager.purgeUnused();
  EXPECT_EQ(Vision::TextureManager.getTextureCount(), before);
}

TEST(TextureManager, MissingOrBrokenFilesGiveAWhiteStandInAndAWarning) {
  WarningLog warnings;
  std::string broken = RenderTestFiles::folder() + "tm_broken.dds";
  RenderTestFiles::writeText(broken, "DDS not really");
  std::string brokenPng = RenderTestFiles::folder() + "tm_broken.png";
  RenderTestFiles::writeText(brokenPng, std::string("\x89PNG\r\n\x1a\n and then nothing", 24));
  // A file above the size of a texture is refused unread.
  const std::string oversized = RenderTestFiles::writeDds("tm_oversized.dds", 2, 2, 1, 2, 3);
  ASSERT_EQ(::truncate(oversized.c_str(), off_t(VFileLimits::Texture) + 1), 0);
  // A 1024 x 1024 picture whose one data chunk, 8 MiB of zeros, is larger
  // than its pixels could ever need: the decoder read all of it before it
  // found the data damaged.
  std::vector<std::uint8_t> bloated = pngHeader(1024, 1024);
  constexpr std::uint32_t kBloatedData = 8u << 20;
  for (int shift = 24; shift >= 0; shift -= 8)
    bloated.push_back(std::uint8_t(kBloatedData >> shift));
  bloated.insert(bloated.end(), {'I', 'D', 'A', 'T'});
  const std::string bloatedPng = RenderTestFiles::folder() + "tm_bloated.png";
  RenderTestFiles::write(bloatedPng, bloated.data(), bloated.size());
  ASSERT_EQ(::truncate(bloatedPng.c_str(), off_t(bloated.size() + kBloatedData + 4)), 0);
  struct Case {
    std::string file;
    const char* reason;
    std::int64_t mostRead; // bytes
  };
  const Case cases[] = {
      {RenderTestFiles::folder() + "tm_missing.dds", "file not found", 0},
      {broken, "file too short for a DDS header", 14},
      {brokenPng, "damaged PNG or JPEG", 2 * 24},
      {oversized, "134217729 bytes, more than the limit of 128 MiB", 0},
      // Its header and the heads of its chunks. Its rows, 1024 x (1 + 4096)
      // bytes, at 9 bits a byte, in blocks of 65535, with 4 KiB more.
      {bloatedPng,
       "data chunks reach 8388608 bytes, more than the 4724165 a 1024 x 1024 PNG picture can need", 1024},
  };
  for (const Case& c : cases) {
    warnings.warnings.clear();
    const std::int64_t before = Vision::File.GetBytesRead();
    VSmartPtr<VTextureObject> tex = Vision::TextureManager.Load2DTexture(c.file.c_str());
    EXPECT_LE(Vision::File.GetBytesRead() - before, c.mostRead) << c.file;
    ASSERT_TRUE(tex) << c.file;
    EXPECT_FALSE(tex->IsLoaded());
    EXPECT_EQ(tex->GetTextureWidth(), 1);
    EXPECT_EQ(tex->GetTextureHeight(), 1);
    EXPECT_EQ(tex->getPixels(), std::vector<std::uint8_t>(4, 255));
    ASSERT_EQ(warnings.warnings.size(), 1u) << c.file;
    EXPECT_NE(warnings.warnings[0].find(c.file), std::string::npos);
    EXPECT_NE(warnings.warnings[0].find(c.reason), std::string::npos) << warnings.warnings[0];
    // Asking again while it is held gives the same stand-in without a new warning.
    EXPECT_EQ(Vision::TextureManager.Load2DTexture(c.file.c_str()), tex.GetPtr());
    EXPECT_EQ(warnings.warnings.size(), 1u);
  }
  EXPECT_EQ(Vision::TextureManager.Load2DTexture(""), nullptr);
  EXPECT_EQ(Vision::TextureManager.Load2DTexture(nullptr), nullptr);
}

// Loads share one file buffer: each must see only its own file's bytes, so a
// short file after a long one is still short and a small picture keeps its
// own colour.
TEST(TextureManager, EachLoadReadsOnlyItsOwnFile) {
  WarningLog warnings;
  std::string large = RenderTestFiles::writeDds("tm_large.dds", 64, 64, 200, 100, 50);
  std::string small = RenderTestFiles::writeDds("tm_small.dds", 2, 2, 1, 2, 3, 4);
  std::vector<std::uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(VDataFile::readAll(large.c_str(), bytes, error)) << error;
  std::string cut = RenderTestFiles::folder() + "tm_cut.dds";
  RenderTestFiles::write(cut, bytes.data(), bytes.size() / 2);

  VSmartPtr<VTextureObject> first = Vision::TextureManager.Load2DTexture(large.c_str());
  VSmartPtr<VTextureObject> second = Vision::TextureManager.Load2DTexture(small.c_str());
  VSmartPtr<VTextureObject> third = Vision::TextureManager.Load2DTexture(cut.c_str());
  ASSERT_TRUE(first && second && third);
  EXPECT_TRUE(first->IsLoaded());
  ASSERT_TRUE(second->IsLoaded());
  EXPECT_EQ(second->getPixels(), (std::vector<std::uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
  EXPECT_FALSE(third->IsLoaded());
  ASSERT_EQ(warnings.warnings.size(), 1u);
  EXPECT_NE(warnings.warnings[0].find("truncated"), std::string::npos) << warnings.warnings[0];
}

// A picture is read as far as it goes: what follows its end (padding, or a
// .dds file's smaller mip levels) is never read.
TEST(TextureManager, PicturesAreReadOnlyUpToTheirEnd) {
  // A 2 x 2 picture: red, green / blue, half-transparent white.
  const std::uint8_t png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
                              0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06,
                              0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x13, 0x49, 0x44,
                              0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x81, 0x34,
                              0x08, 0x34, 0x00, 0x00, 0x49, 0x49, 0x09, 0x78, 0x28, 0xa0, 0xdb, 0x77, 0x00,
                              0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  const std::string pngFile = RenderTestFiles::folder() + "tm_padded.png";
  RenderTestFiles::write(pngFile, png, sizeof(png));
  const std::string ddsFile = RenderTestFiles::writeDds("tm_padded.dds", 8, 2, 5, 6, 7, 8);
  struct Case {
    std::string file;
    std::vector<std::uint8_t> firstPixel;
    std::int64_t mostRead; // bytes, loading and reading the pixels
  };
  const Case cases[] = {
      // Its 83 bytes and a few looks at its header, out of 64 MiB.
      {pngFile, {255, 0, 0, 255}, 1024},
      // The header, then the header and the top level's pixels.
      {ddsFile, {5, 6, 7, 8}, 128 + 128 + 8 * 2 * 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(::truncate(c.file.c_str(), off_t(64) << 20), 0);
    WarningLog warnings;
    const std::int64_t before = Vision::File.GetBytesRead();
    VSmartPtr<VTextureObject> tex = Vision::TextureManager.Load2DTexture(c.file.c_str());
    ASSERT_TRUE(tex && tex->IsLoaded());
    ASSERT_GE(tex->getPixels().size(), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(tex->getPixels().begin(), tex->getPixels().begin() + 4),
              c.firstPixel);
    EXPECT_LE(Vision::File.GetBytesRead() - before, c.mostRead);
    EXPECT_TRUE(warnings.warnings.empty());
  }
}

TEST(TextureManager, TexturesFromMemory) {
  const std::uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  VSmartPtr<VTextureObject> tex = Vision::TextureManager.createTexture("memory/two.dds", 2, 1, pixels);
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->GetTextureWidth(), 2);
  EXPECT_EQ(Vision::TextureManager.Load2DTexture("MEMORY/Two.dds"), tex.GetPtr());
  EXPECT_EQ(Vision::TextureManager.createTexture("memory/none.dds", 0, 1, pixels), nullptr);
}

// A .dds file is checked when it loads and its pixels are read when first
// asked for (a headless run never asks). A file that changed or went away
// in between gives white pixels of the texture's size, never a buffer of
// another size, and one warning.
TEST(TextureManager, PixelsAreReadWhenFirstNeeded) {
  struct Case {
    const char* name;
    void (*change)(const std::string& path);
    std::vector<std::uint8_t> firstPixel; // RGBA of the first pixel
    const char* warning;                  // nullptr: none
  };
  const Case cases[] = {
      {"tm_lazy_kept.dds", [](const std::string&) {}, {5, 6, 7, 8}, nullptr},
      {"tm_lazy_gone.dds", [](const std::string& path) { std::remove(path.c_str()); }, {255, 255, 255, 255},
       "file not found"},
      {"tm_lazy_resized.dds",
       [](const std::string& path) {
         const std::string name = path.substr(path.rfind('/') + 1);
         RenderTestFiles::writeDds(name, 4, 4, 1, 1, 1);
       },
       {255, 255, 255, 255}, "size changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WarningLog warnings;
    const std::string path = RenderTestFiles::writeDds(c.name, 8, 2, 5, 6, 7, 8);
    VSmartPtr<VTextureObject> tex = Vision::TextureManager.Load2DTexture(path.c_str());
    ASSERT_TRUE(tex && tex->IsLoaded());
    EXPECT_EQ(tex->GetTextureWidth(), 8);
    EXPECT_EQ(tex->GetTextureHeight(), 2);
    EXPECT_FALSE(tex->hasPixels());
    c.change(path);
    const std::vector<std::uint8_t>& pixels = tex->getPixels();
    EXPECT_TRUE(tex->hasPixels());
    ASSERT_EQ(pixels.size(), 8u * 2u * 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + 4), c.firstPixel);
    EXPECT_EQ(std::vector<std::uint8_t>(pixels.end() - 4, pixels.end()), c.firstPixel);
    // Asked again, the same pixels without another read or warning.
    EXPECT_EQ(&tex->getPixels(), &pixels);
    if (c.warning) {
      ASSERT_EQ(warnings.warnings.size(), 1u);
      EXPECT_NE(warnings.warnings[0].find(c.warning), std::string::npos) << warnings.warnings[0];
      EXPECT_NE(warnings.warnings[0].find(c.name), std::string::npos) << warnings.warnings[0];
    } else {
      EXPECT_TRUE(warnings.warnings.empty());
    }
  }
}

namespace {
// The start of a PNG file (pngHeader) written as `name`.
std::string writePngHeader(const std::string& name, std::uint32_t width, std::uint32_t height) {
  const std::vector<std::uint8_t> png = pngHeader(width, height);
  const std::string path = RenderTestFiles::folder() + name;
  RenderTestFiles::write(path, png.data(), png.size());
  return path;
}

// A .dds file of that size whose pixels are a hole in the file: it takes no
// room on the disk, and its pixels are never read by a test that does not
// ask for them.
std::string writeSparseDds(const std::string& name, int width, int height) {
  VDdsImage header;
  header.width = width;
  header.height = height;
  const std::vector<std::uint8_t> bytes = header.encode();
  const std::string path = RenderTestFiles::folder() + name;
  RenderTestFiles::write(path, bytes.data(), bytes.size());
  EXPECT_EQ(::truncate(path.c_str(), off_t(bytes.size()) + off_t(width) * height * 4), 0);
  return path;
}
} // namespace

// Pictures are checked against the budgets by the size their headers give,
// before anything of that size is allocated: one beyond the budget of a
// texture, or beyond what the loaded textures may still have together, gives
// the white stand-in and a warning naming the file.
TEST(TextureManager, PicturesBeyondThePixelBudgetsAreRefusedByTheirHeaders) {
  Vision::TextureManager.purgeUnused();
  const std::int64_t before = Vision::TextureManager.getLoadedPixels();
  const std::string tooLarge[] = {
      writePngHeader("tm_huge.png", 8192, 8192),
      writePngHeader("tm_wide.png", 4097, 4096),
      writeSparseDds("tm_huge.dds", 4096, 4097),
  };
  for (const std::string& file : tooLarge) {
    SCOPED_TRACE(file);
    WarningLog warnings;
    VSmartPtr<VTextureObject> tex = Vision::TextureManager.Load2DTexture(file.c_str());
    ASSERT_TRUE(tex);
    EXPECT_FALSE(tex->IsLoaded());
    EXPECT_EQ(tex->GetTextureWidth(), 1);
    ASSERT_EQ(warnings.warnings.size(), 1u);
    EXPECT_NE(warnings.warnings[0].find(file), std::string::npos) << warnings.warnings[0];
    EXPECT_NE(warnings.warnings[0].find("more than the 16777216 a texture may have"), std::string::npos)
        << warnings.warnings[0];
    EXPECT_EQ(Vision::TextureManager.getLoadedPixels(), before);
  }

  // Textures of the largest size load until the loaded ones have the whole
  // budget; the next is refused until one of them goes.
  constexpr std::int64_t largest = VisTextureManager_cl::MaxTexturePixels;
  const std::int64_t fitting = (VisTextureManager_cl::MaxLoadedPixels - before) / largest;
  std::vector<VSmartPtr<VTextureObject>> held;
  for (std::int64_t i = 0; i < fitting; ++i) {
    const std::string file = writeSparseDds("tm_full" + std::to_string(i) + ".dds", 4096, 4096);
    held.push_back(Vision::TextureManager.Load2DTexture(file.c_str()));
    ASSERT_TRUE(held.back() && held.back()->IsLoaded()) << file;
  }
  EXPECT_EQ(Vision::TextureManager.getLoadedPixels(), before + fitting * largest);
  const std::string onTop = writeSparseDds("tm_on_top.dds", 4096, 4096);
  {
    WarningLog warnings;
    VSmartPtr<VTextureObject> refused = Vision::TextureManager.Load2DTexture(onTop.c_str());
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->IsLoaded());
    ASSERT_EQ(warnings.warnings.size(), 1u);
    EXPECT_NE(warnings.warnings[0].find(onTop), std::string::npos) << warnings.warnings[0];
    EXPECT_NE(warnings.warnings[0].find("the loaded textures may have together"), std::string::npos)
        << warnings.warnings[0];
  }
  held.pop_back();
  EXPECT_EQ(Vision::TextureManager.getLoadedPixels(), before + (fitting - 1) * largest);
  VSmartPtr<VTextureObject> now = Vision::TextureManager.Load2DTexture(onTop.c_str());
  EXPECT_TRUE(now && now->IsLoaded());
  held.clear();
  now = nullptr;
  EXPECT_EQ(Vision::TextureManager.getLoadedPixels(), before);
}

namespace {
// The start of a JPEG file up to its frame header (an 8-bit picture of the
// size given), behind a comment segment of `commentBytes` zeros; no picture
// data follows.
std::vector<std::uint8_t> jpegHeader(int width, int height, int commentBytes) {
  std::vector<std::uint8_t> jpeg = {
      0xFF, 0xD8, 0xFF, 0xFE, std::uint8_t((commentBytes + 2) >> 8), std::uint8_t(commentBytes + 2)};
  jpeg.resize(jpeg.size() + std::size_t(commentBytes), 0);
  jpeg.insert(jpeg.end(), {0xFF, 0xC0, 0, 17, 8, std::uint8_t(height >> 8), std::uint8_t(height),
                           std::uint8_t(width >> 8), std::uint8_t(width), 3});
  for (std::uint8_t id = 1; id <= 3; ++id)
    jpeg.insert(jpeg.end(), {id, 0x11, 0});
  return jpeg;
}
} // namespace

// A picture is judged by the size its header gives before the rest of its
// file is read: a huge file that starts with the header of a picture beyond
// the budgets costs no more to refuse than its header. The refusal names the
// real reason: a picture within the pixel budget but wider than the decoder
// takes is not called damaged.
TEST(TextureManager, PicturesAreJudgedByTheirHeadersBeforeTheRestIsRead) {
  struct Case {
    const char* file;
    std::vector<std::uint8_t> header;
    const char* reason;
  };
  const Case cases[] = {
      {"tm_bomb.png", pngHeader(8192, 8192), "more than the 16777216 a texture may have"},
      {"tm_bomb.jpg", jpegHeader(8192, 8192, 60000), "more than the 16777216 a texture may have"},
      {"tm_banner.png", pngHeader(16384, 1024),
       "16384 x 1024 pixels, more than the 8192 a PNG or JPEG picture may have on a side"},
  };
  constexpr off_t kFileBytes = off_t(100) << 20; // the rest a hole in the file
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = RenderTestFiles::folder() + c.file;
    RenderTestFiles::write(path, c.header.data(), c.header.size());
    ASSERT_EQ(::truncate(path.c_str(), kFileBytes), 0);
    WarningLog warnings;
    const std::int64_t before = processBytesRead();
    ASSERT_GE(before, 0);
    VSmartPtr<VTextureObject> tex = Vision::TextureManager.Load2DTexture(path.c_str());
    EXPECT_LT(processBytesRead() - before, 1 << 20);
    ASSERT_TRUE(tex);
    EXPECT_FALSE(tex->IsLoaded());
    ASSERT_EQ(warnings.warnings.size(), 1u);
    EXPECT_NE(warnings.warnings[0].find(c.reason), std::string::npos) << warnings.warnings[0];
  }
}
