// The decoder of images embedded in models (and of PNG and JPEG textures).
#include <gtest/gtest.h>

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
      EXPECT_EQ(w, 2);
      EXPECT_EQ(h, 2);
      EXPECT_EQ(rgba.size(), 16u);
    }
  }
}
