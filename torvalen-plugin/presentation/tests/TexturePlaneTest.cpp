// The textured 3D plane: its size follows the texture (0.00265 units per
// texel), clipping, scaling, alpha and colour reach its vertices, and it
// knows where it lies on the screen.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/input/VMousePC.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelHelper.h"
#include "presentation/VantelTexturePlane3D.h"

namespace {
// Each test starts a fresh engine on the null video backend at 1280x720 and gets a 256x128 texture
// whose bytes are all 200 (four bytes per texel).
class TexturePlane : public ::testing::Test {
protected:
  void SetUp() override {
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
    VisAppConfig_cl config;
    config.m_iWidth = 1280;
    config.m_iHeight = 720;
    ASSERT_TRUE(Vision::Init(config));
    std::vector<std::uint8_t> pixels(256 * 128 * 4, 200);
    texture = Vision::TextureManager.createTexture("plane_256x128", 256, 128, pixels.data());
  }
  void TearDown() override {
    // The fixture's reference to the texture is dropped before Vision::DeInit, while the texture
    // manager still exists.
    texture = nullptr;
    Vision::DeInit();
  }
  // Spread of x over every vertex. The sentinels give a negative result (-2e9) for a buffer with
  // no vertices.
  static float extentX(const VisMeshBuffer_cl* mb) {
    float lo = 1e9f, hi = -1e9f;
    for (const VSimpleVertex& v : mb->GetVertices()) {
      lo = std::min(lo, v.pos.x);
      hi = std::max(hi, v.pos.x);
    }
    return hi - lo;
  }
  // The plane's height runs along z; the camera test looks along +y at its face.
  static float extentZ(const VisMeshBuffer_cl* mb) {
    float lo = 1e9f, hi = -1e9f;
    for (const VSimpleVertex& v : mb->GetVertices()) {
      lo = std::min(lo, v.pos.z);
      hi = std::max(hi, v.pos.z);
    }
    return hi - lo;
  }
  VSmartPtr<VTextureObject> texture;
};
} // namespace

TEST_F(TexturePlane, SizeFollowsTheTextureClippingAndScale) {
  VantelTexturePlane3D plane;
  EXPECT_EQ(plane.getMeshObject()->GetOrder(), 256);
  EXPECT_EQ(plane.getMeshObject()->GetSubOrder(), 50);
  EXPECT_TRUE(VisMeshBufferObject_cl::GetSubOrderSorting());
  plane.setTextureObject(texture);
  VisMeshBuffer_cl* mb = plane.getMeshBuffer();
  ASSERT_TRUE(mb);
  // Six vertices, i.e. two triangles with no shared vertices.
  EXPECT_EQ(mb->GetVertexCount(), 6);
  EXPECT_EQ(mb->GetChannelTexture(15), texture.GetPtr());
  // 256 texels * 0.00265 = 0.6784 wide and 128 * 0.00265 = 0.3392 high.
  EXPECT_NEAR(extentX(mb), 0.6784f, 1e-5f);
  EXPECT_NEAR(extentZ(mb), 0.3392f, 1e-5f);
  // getSizeX reports texels, not world units.
  EXPECT_FLOAT_EQ(plane.getSizeX(), 256.0f);

  // The left half: the bottom edge kept, the width halved, texture u 0..0.5.
  plane.setClipping(0, 128, 0, -1);
  // 128 texels * 0.00265 = 0.3392; the height stays at the full 128 texels.
  EXPECT_NEAR(extentX(mb), 0.3392f, 1e-5f);
  EXPECT_NEAR(extentZ(mb), 0.3392f, 1e-5f);
  float maxU = 0.0f;
  for (const VSimpleVertex& v : mb->GetVertices())
    maxU = std::max(maxU, v.uv.x);
  EXPECT_FLOAT_EQ(maxU, 0.5f);

  struct Case {
    const char* what;
    void (VantelTexturePlane3D::*set)(float);
    float value;
    float width, height;
  };
  // The cases run in order on the same plane, so each builds on the last. From the clipped 0.3392
  // x 0.3392: scale 2 gives 0.6784 both ways; scale x 3 gives 1.0176 wide with the height back at
  // 0.3392; scale y 0.5 halves that to 0.1696 while the width stays 1.0176.
  const Case cases[] = {
      {"scale 2", &VantelTexturePlane3D::setScale, 2.0f, 0.6784f, 0.6784f},
      {"scale x 3 resets the scale", &VantelTexturePlane3D::setScaleX, 3.0f, 1.0176f, 0.3392f},
      {"scale y 0.5 keeps scale x", &VantelTexturePlane3D::setScaleY, 0.5f, 1.0176f, 0.1696f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (plane.*c.set)(c.value);
    EXPECT_NEAR(extentX(mb), c.width, 1e-4f);
    EXPECT_NEAR(extentZ(mb), c.height, 1e-4f);
  }
  // A new texture object resets size and clipping; a replaced one does not.
  plane.setScaleX(1.0f);
  plane.setScaleY(1.0f);
  // The clipped width 0.3392 survives a replace, and texture channel 0 becomes empty.
  plane.replaceTextureObject(nullptr);
  EXPECT_NEAR(extentX(mb), 0.3392f, 1e-5f);
  EXPECT_EQ(mb->GetChannelTexture(0), nullptr);
  // Setting a texture again drops the clipping, back to 0.6784.
  plane.setTextureObject(texture);
  EXPECT_NEAR(extentX(mb), 0.6784f, 1e-5f);
}

TEST_F(TexturePlane, AlphaHidesAndColourTints) {
  VantelTexturePlane3D plane;
  plane.setTextureObject(texture);
  plane.setColor(10, 20, 30);
  plane.setAlpha(0.5f);
  // 0.5 of 255 is 127.5, stored as 127.
  EXPECT_EQ(plane.getMeshBuffer()->GetVertices()[0].color, VColorRef(10, 20, 30, 127));
  EXPECT_EQ(plane.getMeshObject()->GetVisibleBitmask(), 0xFFFFFFFFu);
  plane.setAlpha(0.0f);
  // At alpha 0 the visible bitmask is cleared, so the renderer records no geometry for the plane.
  EXPECT_EQ(plane.getMeshObject()->GetVisibleBitmask(), 0u);
  Vision::Renderer.renderFrame(nullptr);
  Vision::Video.Present();
  EXPECT_TRUE(Vision::Renderer.getLastFrame().getGeometry().empty());
  plane.setAlpha(1.0f);
  Vision::Renderer.renderFrame(nullptr);
  Vision::Video.Present();
  ASSERT_EQ(Vision::Renderer.getLastFrame().getGeometry().size(), 1u);
  EXPECT_EQ(Vision::Renderer.getLastFrame().getGeometry()[0]->textureName, "plane_256x128");
  plane.clearMeshBuffer();
  // After clearMeshBuffer no mesh object is left, so the screen rectangle cannot be computed, and
  // setAlpha must cope with the missing mesh.
  EXPECT_EQ(plane.getMeshObject(), nullptr);
  float t, l, b, r;
  EXPECT_FALSE(plane.calculate2DScreenDimensions(t, l, b, r));
  plane.setAlpha(1.0f); // nothing left to change
}

TEST_F(TexturePlane, KnowsWhereItLiesOnTheScreen) {
  VisContextCamera_cl* camera = VisRenderContext_cl::GetMainRenderContext()->GetCamera();
  camera->SetPosition(hkvVec3(0, 0, 0));
  camera->SetDirection(hkvVec3(0, 1, 0)); // looking along +y at the plane's face
  VantelTexturePlane3D plane;
  plane.setTextureObject(texture);
  plane.setPosition(hkvVec3(0, 1, 0));
  float top, left, bottom, right;
  ASSERT_TRUE(plane.calculate2DScreenDimensions(top, left, bottom, right));
  // Centred; 0.6784 wide at 1 m with a 90 degree view of 1280 pixels.
  EXPECT_NEAR((left + right) * 0.5f, 640.0f, 0.5f);
  EXPECT_NEAR((top + bottom) * 0.5f, 360.0f, 0.5f);
  // A 90 degree view spans 2 units at distance 1, so 0.6784 units cover 0.6784 / 2 * 1280, about
  // 434 pixels.
  EXPECT_NEAR(right - left, 0.6784f / 2.0f * 1280.0f, 1.0f);
  // Screen y grows downwards.
  EXPECT_LT(top, bottom);
  // No mouse input is given, so no click can have hit the plane.
  EXPECT_FALSE(plane.hasMouseClickedTexturePlane());
}
