// What the layout tables take for a box's room: the part of its picture
// inside its border, the border found from the picture's texels.
#include "GUITestSupport.h"

#include <cstdint>
#include <vector>

#include "engine/render/VDrawCommand.h"
#include "engine/render/VisTextureManager_cl.h"
#include "presentation/gui/testing/ScreenBoxes.h"

namespace {
using namespace screenboxes;

// A row of texels, RGBA, each given as 0xRRGGBBAA.
std::vector<std::uint8_t> row(const std::vector<std::uint32_t>& texels) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t t : texels)
    for (int shift : {24, 16, 8, 0})
      out.push_back(std::uint8_t(t >> shift));
  return out;
}

std::vector<std::uint32_t> repeat(std::uint32_t texel, int n) {
  return std::vector<std::uint32_t>(std::size_t(n), texel);
}

std::vector<std::uint32_t> join(std::initializer_list<std::vector<std::uint32_t>> parts) {
  std::vector<std::uint32_t> out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A fill that darkens by one step every few texels, as the boxes'
// vertical gradients do.
std::vector<std::uint32_t> gradient(int n) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t step = std::uint32_t(i / 4);
    out.push_back(((0x2Au + 0x40u - step) << 24) | ((0x38u + 0x40u - step) << 16) |
                  ((0x50u + 0x40u - step) << 8) | 0xF0u);
  }
  return out;
}

class ScreenBoxes : public GUITest {
protected:
  // The picture `file` drawn whole from (x0, y0) to (x1, y1) at 1920 x
  // 1080, as the renderer records a quad.
  static VDrawCommand quad(const char* file, float x0, float y0, float x1, float y1) {
    VDrawCommand c;
    c.type = VDrawCommand::Type::Quad;
    c.texture = Vision::TextureManager.Load2DTexture(file);
    c.textureName = file;
    const float corners[6][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1},
                                 {x0, y0, 0, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
    for (const auto& v : corners) {
      VOverlayVertex vertex;
      vertex.Set(v[0], v[1], v[2], v[3], VColorRef(255, 255, 255, 255));
      c.vertices.push_back(vertex);
    }
    return c;
  }
};

TEST_F(ScreenBoxes, TheBorderIsWhatComesBeforeTheFill) {
  constexpr std::uint32_t kRim = 0x8FA3BFCCu, kFill = 0x141B26F0u, kShadow = 0x00000090u,
                          kBlend = 0x52607AE0u;
  struct Case {
    const char* what;
    std::vector<std::uint32_t> texels;
    int border;
  };
  const Case cases[] = {
      {"a rim of six texels", join({repeat(kRim, 6), repeat(kFill, 60)}), 6},
      {"a rim of three", join({repeat(kRim, 3), gradient(100)}), 3},
      {"a shadow, then a rim", join({repeat(kShadow, 4), repeat(kRim, 3), gradient(100)}), 7},
      {"a rim blended into the fill", join({repeat(kRim, 3), {kBlend}, repeat(kFill, 40)}), 4},
      {"a fill that reaches the edge", repeat(kFill, 80), 0},
      {"a gradient that reaches the edge", gradient(120), 0},
      {"a line close inside the rim",
       join({repeat(kRim, 3), repeat(kFill, 5), repeat(kRim, 2), gradient(60)}), 10},
      {"a picture that never settles",
       [=] {
         std::vector<std::uint32_t> t;
         for (int i = 0; i < 120; ++i)
           t.push_back(i % 3 ? kRim : kFill);
         return t;
       }(),
       0},
      {"too short to settle", repeat(kRim, 5), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> pixels = row(c.texels);
    const int n = int(c.texels.size());
    EXPECT_EQ(borderWidth(pixels, 0, 1, n), c.border);
    // The same row read from its other end, mirrored.
    std::vector<std::uint32_t> mirrored(c.texels.rbegin(), c.texels.rend());
    EXPECT_EQ(borderWidth(row(mirrored), std::size_t(n - 1), -1, n), c.border);
  }
}

// The game's boxes: the garage's information plate stands in the screen's
// corner with its border on the right and at the bottom only (its art
// ends at 700 and 550, the border from 694 and 544); the hub's caption box
// has a rim of three texels all round; a full-screen picture has none.
TEST_F(ScreenBoxes, InsideIsInsideTheBorderTheArtDraws) {
  struct Case {
    const char* file;
    float width, height;
    Box drawn, inner;
  };
  const Case cases[] = {
      {"textures/gui/shop/shop_infoplate.dds", 720, 560, {0, 0, 700, 550}, {0, 0, 694, 544}},
      {"textures/gui/elements/box_long.dds", 800, 104, {0, 0, 800, 104}, {3, 3, 797, 101}},
      {"textures/gui/loadingscreen/loadingscreen_spa.dds",
       1920,
       1080,
       {0, 0, 1920, 1080},
       {0, 0, 1920, 1080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const VDrawCommand drawn = quad(c.file, 0, 0, c.width, c.height);
    ASSERT_TRUE(drawn.texture && !drawn.texture->isPlaceholder());
    const Box d = drawnBox(drawn), i = innerBox(drawn);
    for (auto [got, want] : {std::pair{d, c.drawn}, std::pair{i, c.inner}}) {
      EXPECT_NEAR(got.left, want.left, 0.01f) << got;
      EXPECT_NEAR(got.top, want.top, 0.01f) << got;
      EXPECT_NEAR(got.right, want.right, 0.01f) << got;
      EXPECT_NEAR(got.bottom, want.bottom, 0.01f) << got;
    }
    // A text that ends on the border is out of the box; one that ends
    // before its inner edge is in.
    if (c.inner.right < c.drawn.right)
      EXPECT_FALSE(i.contains(Box{c.inner.left + 10, c.inner.top + 10, c.inner.right + 3, c.inner.top + 40}));
    EXPECT_TRUE(i.contains(Box{c.inner.left + 10, c.inner.top + 10, c.inner.right - 1, c.inner.top + 40}));
  }
}
} // namespace
