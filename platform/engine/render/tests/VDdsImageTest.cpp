/*
 * Tests VDdsImage. decode turns an uncompressed 32-bit DDS file into width, height and a row-major
 * RGBA byte array, encode writes one back, and decodeHeader reads just the header. DdsBuilder
 * assembles test files field by field, so each case can change one header value, pad or cut the
 * pixel rows, and see how decode reacts. A refused file must leave width 0 and rgba empty, and
 * each refusal must name its reason.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/render/VDdsImage.h"

namespace {
// A DDS file built field by field, for good and broken variants.
struct DdsBuilder {
  // The defaults describe a valid 2 x 2 file with 32-bit pixels and A8R8G8B8 masks; pitch 8 is
  // width 2 times 4 bytes.
  std::uint32_t headerSize = 124, flags = 0x100F, height = 2, width = 2, pitch = 8, pfSize = 32,
                pfFlags = 0x41, fourCC = 0, bits = 32, rMask = 0x00FF0000, gMask = 0x0000FF00,
                bMask = 0x000000FF, aMask = 0xFF000000, caps2 = 0;
  std::string magic = "DDS ";
  int extraRowBytes = 0; // padding per row beyond width * 4
  int dropBytes = 0;     // cut from the end

  // Writes a 128-byte header, magic first, then the pixels row by row in little-endian order;
  // pixels not supplied are written as zero.
  std::vector<std::uint8_t> build(const std::vector<std::uint32_t>& pixels) const {
    std::vector<std::uint8_t> out(128, 0);
    // A magic shorter than 4 bytes leaves the remaining bytes zero instead of reading past the
    // string.
    std::memcpy(out.data(), magic.data(), std::min<std::size_t>(4, magic.size()));
    // Stores v little-endian at byte offset at, so 0x80112233 becomes 33 22 11 80.
    auto put = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i)
        out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    put(4, headerSize);
    put(8, flags);
    put(12, height);
    put(16, width);
    put(20, pitch);
    put(76, pfSize);
    put(80, pfFlags);
    put(84, fourCC);
    put(88, bits);
    put(92, rMask);
    put(96, gMask);
    put(100, bMask);
    put(104, aMask);
    put(112, caps2);
    std::size_t i = 0;
    // The < 64 guards skip pixel data for large sizes, so the huge and too-many-pixels cases
    // produce a header-only file.
    for (std::uint32_t y = 0; y < height && height < 64; ++y) {
      for (std::uint32_t x = 0; x < width && width < 64; ++x) {
        std::uint32_t p = i < pixels.size() ? pixels[i] : 0;
        ++i;
        for (int b = 0; b < 4; ++b)
          out.push_back(std::uint8_t(p >> (8 * b)));
      }
      // Padding bytes are 0xEE, unlike the zero pixels, so padding read as pixel data would change
      // the result.
      out.insert(out.end(), std::size_t(extraRowBytes), 0xEE);
    }
    // Cuts the tail to make a truncated file; dropBytes must not exceed the file size.
    out.resize(out.size() - std::size_t(dropBytes));
    return out;
  }
};
} // namespace

TEST(DdsReader, ReadsUncompressed32BitLayouts) {
  struct Case {
    const char* name;
    DdsBuilder dds;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> firstPixelRGBA;
    std::vector<std::uint8_t> lastPixelRGBA;
  };
  DdsBuilder argb;
  DdsBuilder xrgb;
  xrgb.pfFlags = 0x40; // no alpha: opaque
  DdsBuilder abgr;
  abgr.rMask = 0x000000FF;
  abgr.bMask = 0x00FF0000;
  DdsBuilder padded;
  // 12 bytes per row: 2 pixels of 4 bytes plus the 4 padding bytes written through extraRowBytes.
  padded.pitch = 12;
  padded.extraRowBytes = 4;
  DdsBuilder noPitch = padded;
  noPitch.flags = 0x1007; // pitch not flagged: rows are width * 4 and the padding is read as pixels
  // No padding is written, so the 16 pixel bytes follow the header packed. decode must ignore the
  // pitch of 12 to read them correctly.
  noPitch.extraRowBytes = 0;
  // Worked A8R8G8B8 case: 0x80112233 under red 0x00FF0000, green 0x0000FF00, blue 0x000000FF and
  // alpha 0xFF000000 gives R 0x11, G 0x22, B 0x33, A 0x80. Swapping the red and blue masks swaps
  // the first and third outputs. With xrgb's flags, alpha reads as 0xFF.
  const Case cases[] = {
      {"A8R8G8B8", argb, {0x80112233, 0, 0, 0xFF445566}, {0x11, 0x22, 0x33, 0x80}, {0x44, 0x55, 0x66, 0xFF}},
      {"X8R8G8B8", xrgb, {0x00112233, 0, 0, 0x00445566}, {0x11, 0x22, 0x33, 0xFF}, {0x44, 0x55, 0x66, 0xFF}},
      {"A8B8G8R8", abgr, {0x80112233, 0, 0, 0xFF445566}, {0x33, 0x22, 0x11, 0x80}, {0x66, 0x55, 0x44, 0xFF}},
      {"row padding", padded, {0x01020304, 0, 0, 0x05060708}, {2, 3, 4, 1}, {6, 7, 8, 5}},
      {"pitch not flagged", noPitch, {0x01020304, 0, 0, 0x05060708}, {2, 3, 4, 1}, {6, 7, 8, 5}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = c.dds.build(c.pixels);
    VDdsImage image;
    std::string error;
    ASSERT_TRUE(image.decode(bytes.data(), bytes.size(), error)) << c.name << ": " << error;
    EXPECT_EQ(image.width, 2) << c.name;
    EXPECT_EQ(image.height, 2) << c.name;
    // 2 x 2 pixels of 4 bytes each.
    ASSERT_EQ(image.rgba.size(), 16u) << c.name;
    EXPECT_EQ(std::vector<std::uint8_t>(image.rgba.begin(), image.rgba.begin() + 4), c.firstPixelRGBA)
        << c.name;
    EXPECT_EQ(std::vector<std::uint8_t>(image.rgba.end() - 4, image.rgba.end()), c.lastPixelRGBA) << c.name;
  }
}

TEST(DdsReader, EncodedImagesReadBackUnchanged) {
  VDdsImage image;
  image.width = 3;
  image.height = 2;
  for (int i = 0; i < 6 * 4; ++i)
    image.rgba.push_back(std::uint8_t(i * 10));
  // Six pixels with bytes 0, 10, ... 230 go through encode and decode and must come back equal
  // byte for byte.
  std::vector<std::uint8_t> bytes = image.encode();
  VDdsImage back;
  std::string error;
  ASSERT_TRUE(back.decode(bytes.data(), bytes.size(), error)) << error;
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgba, image.rgba);
  EXPECT_FALSE(back.placeholder);
  // The placeholder mark travels in the header, for the header check too.
  image.placeholder = true;
  bytes = image.encode();
  ASSERT_TRUE(back.decode(bytes.data(), bytes.size(), error)) << error;
  EXPECT_TRUE(back.placeholder);
  // decodeHeader must find the mark from the header alone.
  VDdsImage header;
  ASSERT_TRUE(header.decodeHeader(bytes.data(), bytes.size(), error)) << error;
  EXPECT_TRUE(header.placeholder);
}

TEST(DdsReader, RefusesBrokenAndUnsupportedFilesWithAReason) {
  struct Case {
    const char* name;
    DdsBuilder dds;
    const char* reason;
  };
  // Builds the valid default file with one change applied.
  auto with = [](auto change) {
    DdsBuilder d;
    change(d);
    return d;
  };
  // The huge pitch times the height cannot be met by the bytes present, and the case expects
  // "truncated" instead of a pass. The two oversized cases carry no pixel data, yet they expect
  // the size reason, so size is judged before the missing bytes.
  const Case cases[] = {
      {"bad magic", with([](DdsBuilder& d) { d.magic = "PNG "; }), "bad magic"},
      {"header size", with([](DdsBuilder& d) { d.headerSize = 100; }), "wrong header sizes"},
      {"pixel format size", with([](DdsBuilder& d) { d.pfSize = 0; }), "wrong header sizes"},
      {"compressed", with([](DdsBuilder& d) {
         d.pfFlags = 0x4;
         d.fourCC = 0x31545844; // "DXT1"
       }),
       "'DXT1'"},
      {"fourCC not printable", with([](DdsBuilder& d) {
         d.pfFlags = 0x4;
         d.fourCC = 0x01020304;
       }),
       "unsupported DDS format"},
      {"24 bits", with([](DdsBuilder& d) { d.bits = 24; }), "only uncompressed 32-bit"},
      {"luminance", with([](DdsBuilder& d) { d.pfFlags = 0x20000; }), "only uncompressed 32-bit"},
      {"zero width", with([](DdsBuilder& d) { d.width = 0; }), "size 0 x 2"},
      {"huge", with([](DdsBuilder& d) {
         d.width = 100000;
         d.height = 100000;
       }),
       "size 100000 x 100000"},
      {"too many pixels", with([](DdsBuilder& d) {
         d.width = 16384;
         d.height = 16384;
       }),
       "size 16384 x 16384"},
      {"truncated", with([](DdsBuilder& d) { d.dropBytes = 1; }), "truncated"},
      {"huge pitch", with([](DdsBuilder& d) { d.pitch = 0xFFFFFFF0u; }), "truncated"},
      {"cube map", with([](DdsBuilder& d) { d.caps2 = 0xFE00; }), "cube maps"},
      {"overlapping masks", with([](DdsBuilder& d) { d.gMask = 0x00FF0000; }), "overlapping"},
      {"odd mask", with([](DdsBuilder& d) { d.rMask = 0x00FFF000; }), "8 bits per channel"},
      {"odd alpha mask", with([](DdsBuilder& d) { d.aMask = 0x0F000000; }), "alpha mask"},
  };
  // Each file is built with no pixels, so any pixel bytes are zeros.
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = c.dds.build({});
    VDdsImage image;
    std::string error;
    EXPECT_FALSE(image.decode(bytes.data(), bytes.size(), error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(image.rgba.empty()) << c.name;
    EXPECT_EQ(image.width, 0) << c.name;
  }
  // Shorter than a header, and nothing at all.
  VDdsImage image;
  std::string error;
  // Five bytes: the magic plus the first byte of the header size, far short of the 128-byte
  // header.
  std::vector<std::uint8_t> tiny = {'D', 'D', 'S', ' ', 124};
  EXPECT_FALSE(image.decode(tiny.data(), tiny.size(), error));
  EXPECT_NE(error.find("too short"), std::string::npos) << error;
  // Null data with size zero must also be refused.
  EXPECT_FALSE(image.decode(nullptr, 0, error));
}
