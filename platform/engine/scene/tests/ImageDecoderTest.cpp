// The decoder of images embedded in models (and of PNG and JPEG textures).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/VGltfImageDecoder.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVALEN_TEST_HAS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TORVALEN_TEST_HAS_ASAN 1
#endif
#ifdef TORVALEN_TEST_HAS_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(std::uint8_t(v >> shift));
}

// A PNG chunk: its length (or `claimed` instead), type, data and checksum.
void chunk(Bytes& png, const char* type, const Bytes& data, std::int64_t claimed = -1) {
  put32(png, claimed < 0 ? std::uint32_t(data.size()) : std::uint32_t(claimed));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = start; i < png.size(); ++i) {
    crc ^= png[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  put32(png, crc ^ 0xffffffffu);
}

// A 2 x 2 RGBA PNG; `idatClaims` / `textClaims` / `endClaims` replace the
// length written for that chunk (a text chunk is added when it is given).
Bytes png2x2(std::int64_t idatClaims = -1, std::int64_t textClaims = -1, std::int64_t endClaims = -1) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  put32(header, 2);
  put32(header, 2);
  header.insert(header.end(), {8, 6, 0, 0, 0});
  chunk(png, "IHDR", header);
  if (textClaims >= 0)
    chunk(png, "tEXt", {'a', 0, 'b'}, textClaims);
  // zlib stream of two rows, each a filter byte and 2 RGBA pixels.
  const Bytes pixels = {0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x81,
                        0x34, 0x08, 0x34, 0x00, 0x00, 0x49, 0x49, 0x09, 0x78};
  chunk(png, "IDAT", pixels, idatClaims);
  chunk(png, "IEND", {}, endClaims);
  return png;
}

// `png2x2()` with more data chunks before its end marker: `count` of
// `bytes` zeros each.
Bytes png2x2WithMoreData(int count, std::size_t bytes) {
  Bytes png = png2x2();
  Bytes end(png.end() - 12, png.end());
  png.resize(png.size() - 12);
  for (int i = 0; i < count; ++i)
    chunk(png, "IDAT", Bytes(bytes, 0));
  png.insert(png.end(), end.begin(), end.end());
  return png;
}

// A whole picture of `width` x `height` 16-bit RGBA zeros, its rows stored
// in the data stream as they are (in stored blocks, not compressed), so
// that its data is as long as an encoder may make it.
Bytes storedPng16(std::uint32_t width, std::uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {16, 6, 0, 0, 0});
  chunk(png, "IHDR", header);
  const std::size_t raw = std::size_t(height) * (1 + std::size_t(width) * 8);
  Bytes stream = {0x78, 0x01};
  for (std::size_t done = 0; done < raw;) {
    const std::size_t n = std::min<std::size_t>(65535, raw - done);
    done += n;
    stream.push_back(done == raw ? 1 : 0);
    stream.insert(stream.end(), {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(~n), std::uint8_t(~n >> 8)});
    stream.insert(stream.end(), n, 0);
  }
  // The checksum of zeros: the first sum stays 1, the second adds it up.
  put32(stream, std::uint32_t(raw % 65521) << 16 | 1u);
  chunk(png, "IDAT", stream);
  chunk(png, "IEND", {});
  return png;
}

#ifdef TORVALEN_TEST_HAS_ASAN
std::atomic<std::size_t> gLargest{0};
std::atomic<bool> gWatching{false};
void onMalloc(const volatile void*, std::size_t size) {
  if (gWatching && size > gLargest)
    gLargest = size; // one thread decodes while the test watches
}
void onFree(const volatile void*) {}
#endif

} // namespace

// Damaged PNGs are refused without allocating what their chunk lengths claim;
// whole ones decode as before.
TEST(GltfImageDecoder, RefusesChunksLongerThanTheFileWithoutAllocatingThem) {
  const struct {
    const char* what;
    Bytes png;
    bool decodes;
  } cases[] = {
      {"whole", png2x2(), true},
      {"a data chunk claims 800 MB", png2x2(0x32000013), false},
      {"a data chunk claims one byte more than follows", png2x2(19 + 4 + 12 + 1), false},
      {"a text chunk claims 1 GiB", png2x2(-1, 1 << 30), false},
      // The end marker's length is not read: the picture is whole.
      {"the end marker claims 1 GiB", png2x2(-1, -1, 1 << 30), true},
      // The data chunks are read whole before they are inflated.
      {"2 MiB of data for 2 x 2 pixels", png2x2WithMoreData(1, 2 << 20), false},
      {"the same in 40 chunks of 64 KiB", png2x2WithMoreData(40, 64 << 10), false},
      // Pixels of 8 bytes, stored as they are: as much data as a picture needs.
      {"whole, 16-bit, not compressed", storedPng16(160, 160), true},
  };
#ifdef TORVALEN_TEST_HAS_ASAN
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
  ASSERT_TRUE(hooked);
#endif
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
#ifdef TORVALEN_TEST_HAS_ASAN
    gLargest = 0;
    gWatching = true;
#endif
    const bool decoded = VGltfImageDecoder::decode(c.png.data(), int(c.png.size()), w, h, rgba);
#ifdef TORVALEN_TEST_HAS_ASAN
    gWatching = false;
    EXPECT_LT(gLargest, std::size_t(1) << 20);
#endif
    EXPECT_EQ(decoded, c.decodes);
    if (c.decodes) {
      EXPECT_EQ(rgba.size(), std::size_t(w) * std::size_t(h) * 4);
      EXPECT_TRUE(w == 2 || w == 160) << w;
      EXPECT_EQ(h, w);
    }
  }
}
