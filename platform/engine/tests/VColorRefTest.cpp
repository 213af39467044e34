// 32-bit colour.
#include "engine/math/VColorRef.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

// Prints failing colours as channels; found by argument-dependent lookup.
[[maybe_unused]] static void PrintTo(const VColorRef& c, std::ostream* os) {
  *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(VColorRefTest, Construction) {
  EXPECT_EQ(VColorRef(), VColorRef(0, 0, 0, 0));
  const VColorRef c(86, 86, 253);
  EXPECT_EQ(c.r, 86);
  EXPECT_EQ(c.g, 86);
  EXPECT_EQ(c.b, 253);
  EXPECT_EQ(c.a, 255); // opaque unless given
  VColorRef d(1, 2, 3, 4);
  EXPECT_EQ(d.a, 4);
  d.setRGB(10, 20, 30);
  EXPECT_EQ(d, VColorRef(10, 20, 30, 4)); // alpha kept
  d.setRGBA(5, 6, 7, 8);
  EXPECT_EQ(d, VColorRef(5, 6, 7, 8));
  d.clear();
  EXPECT_TRUE(d.isZero());
  // Four 8-bit channels and nothing else.
  EXPECT_EQ(sizeof(VColorRef), 4u);
}

TEST(VColorRefTest, FromFloat) {
  // Each row is checked through both fromFloat and fromVec4, which must agree. Channels scale by
  // 255 and round to nearest: 0.5 gives 127.5, rounded to 128, and 0.2 gives exactly 51.
  const struct {
    float r, g, b, a;
    VColorRef expected;
  } cases[] = {
      {0, 0.5f, 1, 1, {0, 128, 255, 255}},
      {0.2f, 0.4f, 0.6f, 0.8f, {51, 102, 153, 204}},
      {0.499f / 255, 1.499f / 255, 0.501f / 255, 254.6f / 255, {0, 1, 1, 255}}, // rounded to nearest
      {-0.5f, 1.5f, -kInf, kInf, {0, 255, 0, 255}},                             // clamped
      {kNaN, 0, 0, kNaN, {0, 0, 0, 0}},                                         // NaN counts as 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VColorRef::fromFloat(c.r, c.g, c.b, c.a), c.expected);
    EXPECT_EQ(VColorRef::fromVec4(hkvVec4(c.r, c.g, c.b, c.a)), c.expected);
  }
  EXPECT_EQ(VColorRef::fromFloat(1, 1, 1), VColorRef(255, 255, 255, 255));
}

TEST(VColorRefTest, FloatVectorRoundTrip) {
  EXPECT_TRUE(VColorRef(0, 51, 255, 102).getAsVec4().isEqual(hkvVec4(0, 0.2f, 1, 0.4f), 1e-6f));
  // Every byte value in each channel must survive the trip to a float vector and back unchanged.
  for (int v = 0; v < 256; ++v) {
    const VColorRef c(std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v / 2), std::uint8_t(v));
    EXPECT_EQ(VColorRef::fromVec4(c.getAsVec4()), c);
  }
}

TEST(VColorRefTest, PackedRGBA) {
  const VColorRef c(0x12, 0x34, 0x56, 0x78);
  // Red takes the top byte of the packed value and alpha the lowest.
  EXPECT_EQ(c.getRGBA(), 0x12345678u);
  EXPECT_EQ(VColorRef::fromRGBA(0x12345678u), c);
  EXPECT_EQ(VColorRef::fromRGBA(0xFF000080u), VColorRef(255, 0, 0, 128));
  // In memory: red, green, blue, alpha.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&c);
  EXPECT_EQ(bytes[0], 0x12);
  EXPECT_EQ(bytes[3], 0x78);
}

TEST(VColorRefTest, Comparisons) {
  const VColorRef c(1, 2, 3, 4);
  EXPECT_TRUE(c == VColorRef(1, 2, 3, 4));
  // Every channel counts, alpha too.
  EXPECT_FALSE(c == VColorRef(9, 2, 3, 4));
  EXPECT_FALSE(c == VColorRef(1, 9, 3, 4));
  EXPECT_FALSE(c == VColorRef(1, 2, 9, 4));
  EXPECT_FALSE(c == VColorRef(1, 2, 3, 9));
  EXPECT_TRUE(c != VColorRef(1, 2, 3, 9));

  EXPECT_TRUE(VColorRef(0, 0, 0, 0).isZero());
  EXPECT_FALSE(VColorRef(0, 0, 0, 1).isZero());
  EXPECT_TRUE(VColorRef(0, 0, 0, 255).isBlack());
  EXPECT_FALSE(VColorRef(0, 0, 1, 0).isBlack());
  // Intensity is the mean of red, green and blue over 255, with alpha ignored: (255, 0, 0) gives
  // 255 / 3 / 255 = 1/3.
  EXPECT_FLOAT_EQ(VColorRef(0, 0, 0, 255).getIntensity(), 0.0f);
  EXPECT_FLOAT_EQ(VColorRef(255, 255, 255, 0).getIntensity(), 1.0f);
  EXPECT_FLOAT_EQ(VColorRef(255, 0, 0).getIntensity(), 1.0f / 3.0f);
}

TEST(VColorRefTest, MultiplyByColour) {
  // Products go channel by channel as (x * y) >> 8, so white times white is 65025 >> 8 = 254, not
  // 255, and alpha 100 * 100 gives 10000 >> 8 = 39. Both operand orders and *= must agree.
  const struct {
    VColorRef a, b, expected;
  } cases[] = {
      {{255, 255, 255, 255}, {255, 255, 255, 255}, {254, 254, 254, 254}}, // (x * y) >> 8
      {{128, 128, 0, 255}, {128, 255, 255, 0}, {64, 127, 0, 0}},
      {{200, 10, 1, 100}, {0, 0, 255, 100}, {0, 0, 0, 39}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a * c.b, c.expected);
    EXPECT_EQ(c.b * c.a, c.expected);
    VColorRef d = c.a;
    d *= c.b;
    EXPECT_EQ(d, c.expected);
  }
}

TEST(VColorRefTest, MultiplyByFloat) {
  const VColorRef c(100, 3, 255, 10);
  // Each channel is multiplied, truncated and held to 0..255: 3 * 0.5 = 1.5 gives 1, and 255 * 2 =
  // 510 gives 255. NaN and negative factors give 0, and infinity gives 255.
  const struct {
    float f;
    VColorRef expected;
  } cases[] = {
      {1.0f, {100, 3, 255, 10}}, {0.5f, {50, 1, 127, 5}}, // truncated
      {2.0f, {200, 6, 255, 20}},                          // at most 255
      {0.0f, {0, 0, 0, 0}},      {-1.0f, {0, 0, 0, 0}},   // negative counts as 0
      {kNaN, {0, 0, 0, 0}},      {kInf, {255, 255, 255, 255}}, {1e30f, {255, 255, 255, 255}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.f);
    EXPECT_EQ(c * k.f, k.expected);
    VColorRef d = c;
    d *= k.f;
    EXPECT_EQ(d, k.expected);
  }
}

TEST(VColorRefTest, AddAndSubtractSaturate) {
  const VColorRef a(200, 10, 0, 255), b(100, 20, 0, 1);
  // Channels saturate: 200 + 100 gives 255 and 10 - 20 gives 0.
  EXPECT_EQ(a + b, VColorRef(255, 30, 0, 255));
  EXPECT_EQ(a - b, VColorRef(100, 0, 0, 254));
  EXPECT_EQ(b - a, VColorRef(0, 10, 0, 0));
  VColorRef c = a;
  c += b;
  c -= VColorRef(5, 5, 5, 5);
  // a + b is (255, 30, 0, 255); subtracting 5 per channel gives (250, 25, 0, 250).
  EXPECT_EQ(c, VColorRef(250, 25, 0, 250));
}

TEST(VColorRefTest, Lerp) {
  const VColorRef a(0, 100, 255, 0), b(255, 200, 0, 100);
  // Results truncate: red at t = 0.5 is 255 * 0.5 = 127.5, giving 127, and at t = 0.1 is 25.5,
  // giving 25. A t outside 0..1 is clamped, and NaN gives a.
  const struct {
    float t;
    VColorRef expected;
  } cases[] = {
      {0.0f, a},
      {1.0f, b},
      {0.5f, {127, 150, 127, 50}}, // truncated
      {0.1f, {25, 110, 229, 10}},
      {-3.0f, a}, // t clamped
      {7.0f, b},
      {kNaN, a},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.t);
    EXPECT_EQ(VColorRef::lerp(a, b, k.t), k.expected);
  }
  // Equal ends give that colour for any t.
  EXPECT_EQ(VColorRef::lerp(b, b, 0.37f), b);
}

} // namespace
