// The OpenGL renderer in a real window: draws a frame and reads the picture
// back. Runs under a virtual X server with software GL; skipped when no GL
// context can be created at all.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "RenderTestFiles.h"
#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/IVisSceneDrawParticipant.h"
#include "engine/render/VGLRenderBackend.h"
#include "engine/render/VPostProcessDepthOfField.h"
#include "engine/render/VisContextCamera_cl.h"
#include "engine/render/VisFontResourceManager_cl.h"
#include "engine/render/VisLightSource_cl.h"
#include "engine/render/VisRenderHookDataObject_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/testing/VGltfTestModel.h"
#include "engine/video/VVideo.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/video/VisionAppHelpers.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"

// The software GL driver keeps allocations made from its JIT-compiled code
// until the process ends; the leak checker can neither name nor suppress
// them, so it is off for this program. The same engine code runs with leak
// checking in the headless render tests.
extern "C" int __lsan_is_turned_off() {
  return 1;
}

namespace {
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* at(int x, int y) const { return &rgba[std::size_t((y * width + x) * 4)]; }
};

// Draws the overlay of the test frame at the GUI entry of the render hook.
struct Overlay : IVisCallbackHandler_cl {
  VSmartPtr<VTextureObject> red;
  VSmartPtr<VisFont_cl> font;
  Overlay() { Vision::Callbacks.OnRenderHook.RegisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    if (static_cast<VisRenderHookDataObject_cl*>(data)->m_iEntryConst != RENDERHOOK_GUI)
      return;
    IVRender2DInterface* r = Vision::Renderer.BeginOverlayRendering();
    // Corners in the half-pixel convention: the quad covers pixels 10..41.
    VOverlayVertex v[6];
    IVRender2DInterface::CreateQuadVertices(hkvVec2(9.5f, 9.5f), hkvVec2(41.5f, 41.5f), hkvVec2(0, 0),
                                            hkvVec2(1, 1), VColorRef(255, 255, 255, 255), v);
    r->Draw2DBuffer(6, v, red, VSimpleRenderState_t(VIS_TRANSP_ALPHA, 5));
    r->DrawSolidQuad(hkvVec2(59.5f, 9.5f), hkvVec2(91.5f, 41.5f), VColorRef(64, 64, 64, 255),
                     VSimpleRenderState_t(VIS_TRANSP_NONE, 5));
    font->PrintText(r, hkvVec2(100, 50), "AB", VColorRef(0, 255, 0, 255), font->GetDefaultRenderState(),
                    2.0f);
    Vision::Renderer.EndOverlayRendering();
  }
};

class GLWindow : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Sdl);
    VisAppConfig_cl config;
    config.m_iWidth = 320;
    config.m_iHeight = 240;
    config.m_bWaitVRetrace = false;
    config.m_windowTitle = "GL window test";
    if (!Vision::Init(config))
      GTEST_SKIP() << "no OpenGL 3.3 context could be created (" << Vision::Error.getLastMessage() << ")";
    ASSERT_TRUE(VisionAppHelpers::TestShaderCompatibility(0, 0)) << Vision::Error.getLastMessage();
  }
  void TearDown() override {
    Vision::DeInit();
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Auto);
  }

  VRenderStats frameStats() {
    Vision::Renderer.renderFrame(nullptr);
    Vision::Video.Present();
    return Vision::Renderer.getLastFrame().stats;
  }

  Picture frame() {
    Vision::Renderer.renderFrame(nullptr);
    Vision::Video.Present();
    Picture p;
    EXPECT_TRUE(Vision::Renderer.getBackend()->readPresentedPixels(p.width, p.height, p.rgba));
    return p;
  }
};
} // namespace

TEST_F(GLWindow, DrawsTexturedQuadsAndTextOnTheExactPixels) {
  Overlay overlay;
  overlay.red =
      Vision::TextureManager.Load2DTexture(RenderTestFiles::writeDds("gl_red.dds", 4, 4, 255, 0, 0).c_str());
  overlay.font = Vision::Fonts.LoadFont(RenderTestFiles::writeFont("gl_font").c_str());
  ASSERT_TRUE(overlay.red && overlay.red->IsLoaded());
  ASSERT_TRUE(overlay.font);
  Vision::Video.SetGamma(1.0f, 1.0f, 1.0f);
  Picture p = frame();
  ASSERT_EQ(p.width, 320);
  ASSERT_EQ(p.height, 240);

  struct Probe {
    int x, y;
    int r, g, b;
    const char* what;
  };
  const Probe probes[] = {
      {10, 10, 255, 0, 0, "first pixel of the red quad"},
      {41, 41, 255, 0, 0, "last pixel of the red quad"},
      {9, 20, 0, 0, 0, "left of the red quad"},
      {42, 20, 0, 0, 0, "right of the red quad"},
      {20, 42, 0, 0, 0, "below the red quad"},
      {75, 25, 64, 64, 64, "grey quad"},
      // 'A' at scale 2: x 100 + 1*2 .. +16, y 50 + 2*2 .. +16.
      {103, 55, 0, 255, 0, "glyph A"},
      {101, 55, 0, 0, 0, "left of glyph A"},
      // 'B' after the advance 10 and kerning -2, scaled: x 116 .. 132.
      {120, 60, 0, 255, 0, "glyph B"},
      {200, 200, 0, 0, 0, "background"},
  };
  for (const Probe& pr : probes) {
    const std::uint8_t* px = p.at(pr.x, pr.y);
    EXPECT_NEAR(px[0], pr.r, 2) << pr.what;
    EXPECT_NEAR(px[1], pr.g, 2) << pr.what;
    EXPECT_NEAR(px[2], pr.b, 2) << pr.what;
  }
}

TEST_F(GLWindow, GammaIsAppliedToThePresentedPicture) {
  Overlay overlay;
  overlay.red =
      Vision::TextureManager.Load2DTexture(RenderTestFiles::writeDds("gl_red.dds", 4, 4, 255, 0, 0).c_str());
  overlay.font = Vision::Fonts.LoadFont(RenderTestFiles::writeFont("gl_font").c_str());
  struct Case {
    float gamma;
    int expected; // grey 64 shown as 255 * (64 / 255)^gamma
  };
  const Case cases[] = {{1.0f, 64}, {0.5f, 128}, {1.5f, 32}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Vision::Video.SetGamma(c.gamma, c.gamma, c.gamma));
    Picture p = frame();
    EXPECT_NEAR(p.at(75, 25)[1], c.expected, 2) << c.gamma;
    EXPECT_NEAR(p.at(20, 20)[0], 255, 1) << c.gamma;
  }
  Vision::Video.SetGamma(1.0f, 1.0f, 1.0f);
}

// The counts of a frame drawn in the window are those of the headless
// recorder, with the pixels shaded and the texture data handed to the
// driver on top.
TEST_F(GLWindow, CountsTheShadedPixelsAndTheUploadedTextures) {
  Vision::Renderer.SetCountShadedPixels(true);
  const VRenderStats empty = frameStats();
  // Black everywhere: every pixel of the picture is shaded by the gamma pass
  // that presents it. The software driver counts whole blocks of 4 x 4
  // pixels where a draw covers part of one, so the counts may be somewhat
  // higher than the pixels covered.
  EXPECT_GE(empty.pixelsShaded, 320 * 240);
  EXPECT_LE(empty.pixelsShaded, 320 * 240 * 21 / 20);
  EXPECT_EQ(empty.textureBytesUploaded, 0);

  Overlay overlay;
  overlay.red =
      Vision::TextureManager.Load2DTexture(RenderTestFiles::writeDds("gl_red.dds", 4, 4, 255, 0, 0).c_str());
  overlay.font = Vision::Fonts.LoadFont(RenderTestFiles::writeFont("gl_font").c_str());
  const VRenderStats first = frameStats();
  // Two quads of 32 x 32 pixels and two characters of 16 x 16 (8 x 8 at
  // scale 2) on top.
  const std::int64_t overlayPixels = 2 * 32 * 32 + 2 * 16 * 16;
  EXPECT_GE(first.pixelsShaded - empty.pixelsShaded, overlayPixels);
  EXPECT_LE(first.pixelsShaded - empty.pixelsShaded, 2 * overlayPixels);
  EXPECT_EQ(first.textureBytesUploaded, 4 * 4 * 4 + 32 * 16 * 4);
  EXPECT_EQ(first.drawCalls, 4); // red quad, grey quad, text, presentation
  EXPECT_EQ(frameStats().textureBytesUploaded, 0);
  Vision::Renderer.SetCountShadedPixels(false);
  EXPECT_EQ(frameStats().pixelsShaded, -1);
}

TEST_F(GLWindow, ScreenshotsSaveThePresentedPicture) {
  frame();
  std::string path = RenderTestFiles::folder() + "gl_screenshot.bmp";
  std::remove(path.c_str());
  ASSERT_TRUE(Vision::Renderer.SaveScreenShot(path.c_str()));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  std::fseek(f, 0, SEEK_END);
  EXPECT_EQ(std::ftell(f), 54 + 320 * 240 * 4);
  std::fclose(f);
  std::remove(path.c_str());
}

TEST_F(GLWindow, ModeChangeResizesThePicture) {
  ASSERT_TRUE(Vision::Video.ChangeScreenResolution(200, 100, 32, false));
  Picture p = frame();
  EXPECT_EQ(p.width, 200);
  EXPECT_EQ(p.height, 100);
}

TEST_F(GLWindow, DrawsTheWorldLitFromOneSide) {
  VisBaseEntity_cl* box = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(5, 0, 0));
  ASSERT_TRUE(box && box->SetMeshFile("#box 2 2 2"));
  VisContextCamera_cl* camera = VisRenderContext_cl::GetMainRenderContext()->GetCamera();
  camera->SetPosition(hkvVec3(0, 0, 0));
  camera->SetDirection(hkvVec3(1, 0, 0));
  Picture p = frame();
  // The face towards the camera (normal -x) gets ambient light plus the
  // light's share: the light travels along (0.3, 0.4, -0.87), so that face
  // is lit by dot((-1,0,0), -(0.3,0.4,-0.87)/|..|) = 0.3 / |..|.
  hkvVec3 light(0.3f, 0.4f, -0.87f);
  light.normalize();
  float diffuse = std::max(0.0f, -light.x * -1.0f);
  float shade = 0.35f + 0.65f * diffuse;
  VColorRef base = VisRenderContext_cl::entityMeshColor;
  const std::uint8_t* centre = p.at(160, 120);
  EXPECT_NEAR(centre[0], base.r * shade, 3);
  EXPECT_NEAR(centre[1], base.g * shade, 3);
  EXPECT_NEAR(centre[2], base.b * shade, 3);
  const std::uint8_t* corner = p.at(5, 5);
  EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
  Vision::DeInitWorld();
}

// Low quality's reduced scene: the world in a picture of half the size,
// scaled up onto the window with its gamma under the 2D drawing. The 2D drawing
// applies the gamma to its own colours: its opaque pixels are those of the
// full-size frame, its translucent ones (the glyphs' edges) are blended
// after the gamma, which at the Options' default gamma (0.9375) moves them
// at most 6 of 255. The picture read back is the one put together on the
// window.
TEST_F(GLWindow, AReducedSceneIsScaledUpUnderThe2DDrawing) {
  VisBaseEntity_cl* box = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(5, 0, 0));
  ASSERT_TRUE(box && box->SetMeshFile("#box 2 2 2"));
  VisContextCamera_cl* camera = VisRenderContext_cl::GetMainRenderContext()->GetCamera();
  camera->SetPosition(hkvVec3(0, 0, 0));
  camera->SetDirection(hkvVec3(1, 0, 0));
  Overlay overlay;
  overlay.red =
      Vision::TextureManager.Load2DTexture(RenderTestFiles::writeDds("gl_red.dds", 4, 4, 255, 0, 0).c_str());
  overlay.font = Vision::Fonts.LoadFont(RenderTestFiles::writeFont("gl_font").c_str());
  struct Case {
    float gamma;
    int tolerance2D; // over the whole 2D drawing; -1: its opaque pixels only
  };
  const Case cases[] = {{1.0f, 0}, {0.9375f, 6}, {0.5f, -1}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Vision::Video.SetGamma(c.gamma, c.gamma, c.gamma));
    const Picture full = frame();
    Vision::Renderer.SetSceneResolutionScale(0.5f);
    const Picture reduced = frame();
    const VRenderStats stats = Vision::Renderer.getLastFrame().stats;
    Picture again;
    EXPECT_TRUE(Vision::Renderer.getBackend()->readPresentedPixels(again.width, again.height, again.rgba));
    Vision::Renderer.SetSceneResolutionScale(1.0f);
    ASSERT_EQ(reduced.width, full.width);
    ASSERT_EQ(reduced.height, full.height);
    EXPECT_TRUE(again.rgba == reduced.rgba) << c.gamma;
    // The box's face in the middle and the empty corner as at full size.
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(reduced.at(160, 120)[k], full.at(160, 120)[k], 2) << c.gamma;
    EXPECT_EQ(reduced.at(300, 230)[0] + reduced.at(300, 230)[1] + reduced.at(300, 230)[2], 0) << c.gamma;
    // The quads and the text (above the box).
    if (c.tolerance2D >= 0) {
      for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 140; ++x) {
          for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(reduced.at(x, y)[k], full.at(x, y)[k], c.tolerance2D) << c.gamma << ": " << x << ", " << y;
        }
      }
    }
    // Red quad, grey quad, the inside of glyph A.
    const int opaque[][2] = {{20, 20}, {75, 25}, {103, 55}};
    for (const auto& at : opaque) {
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(reduced.at(at[0], at[1])[k], full.at(at[0], at[1])[k], 1) << c.gamma << ": " << at[0];
    }
    // The reduced picture, scaled up onto the window in place of the gamma
    // pass.
    EXPECT_EQ(stats.passes, 2);
    EXPECT_EQ(stats.fullScreenPasses, 1);
  }

  // A window of another size than the frame's (a full-screen mode the
  // picture is scaled to): the frame is put together in its own picture as
  // on the window, then copied onto the window, one pass more.
  ASSERT_TRUE(Vision::Video.SetGamma(0.5f, 0.5f, 0.5f));
  Vision::Renderer.SetSceneResolutionScale(0.5f);
  const Picture onWindow = frame();
  auto* gl = dynamic_cast<VGLRenderBackend*>(Vision::Renderer.getBackend());
  ASSERT_TRUE(gl);
  gl->setDrawableSizeSource([](int& w, int& h) {
    w = 640;
    h = 480;
  });
  const Picture scaled = frame();
  const VRenderStats stats = Vision::Renderer.getLastFrame().stats;
  Vision::Renderer.SetSceneResolutionScale(1.0f);
  EXPECT_TRUE(scaled.rgba == onWindow.rgba);
  EXPECT_EQ(stats.passes, 3);
  EXPECT_EQ(stats.fullScreenPasses, 2);
  Vision::Video.SetGamma(1.0f, 1.0f, 1.0f);
  Vision::DeInitWorld();
}

namespace {
// A square facing the camera 5 m ahead along +x, `half` metres from its
// middle to each side, drawn additively with the texture, vertex colour and
// texture coordinates (one per corner) given.
struct WorldQuad : IVisSceneDrawParticipant {
  VSmartPtr<VTextureObject> texture;
  int flags = RENDERSTATEFLAG_DOUBLESIDED;
  float half = 1.0f;
  VColorRef colour = VColorRef(255, 255, 255, 255);
  std::array<hkvVec2, 4> uv = {hkvVec2(0, 0), hkvVec2(1, 0), hkvVec2(1, 1), hkvVec2(0, 1)};
  void drawScene(VSceneDrawContext& ctx) override {
    VDrawCommand& c = ctx.addGeometry();
    c.texture = texture;
    c.state = VSimpleRenderState_t(VIS_TRANSP_ADDITIVE, flags);
    const hkvVec3 corners[4] = {{5, half, half}, {5, -half, half}, {5, -half, -half}, {5, half, -half}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) {
      VSimpleVertex v;
      v.set(corners[i], colour, uv[std::size_t(i)]);
      c.geometry.push_back(v);
    }
  }
};
} // namespace

TEST_F(GLWindow, SceneDrawParticipantsDrawWorldGeometry) {
  // A quad 5 m ahead of the camera filling the middle of the view: vertex
  // colour (0, 200, 0) x a texture of (255, 128, 255) gives (0, 100, 0);
  // additive blending onto black keeps it.
  WorldQuad quad;
  quad.flags = RENDERSTATEFLAG_DOUBLESIDED;
  quad.half = 1.0f;
  quad.colour = VColorRef(0, 200, 0, 255);
  quad.uv = {hkvVec2(0.5f, 0.5f), hkvVec2(0.5f, 0.5f), hkvVec2(0.5f, 0.5f), hkvVec2(0.5f, 0.5f)};
  quad.texture = Vision::TextureManager.Load2DTexture(
      RenderTestFiles::writeDds("gl_pink.dds", 2, 2, 255, 128, 255).c_str());
  Vision::Renderer.AddSceneDrawParticipant(&quad, VRenderOrder::PARTICLES);
  VisContextCamera_cl* camera = VisRenderContext_cl::GetMainRenderContext()->GetCamera();
  camera->SetPosition(hkvVec3(0, 0, 0));
  camera->SetDirection(hkvVec3(1, 0, 0));
  Vision::Video.SetGamma(1.0f, 1.0f, 1.0f);
  Picture p = frame();
  Vision::Renderer.RemoveSceneDrawParticipant(&quad);
  const std::uint8_t* centre = p.at(160, 120);
  EXPECT_NEAR(centre[0], 0, 2);
  EXPECT_NEAR(centre[1], 100, 3);
  EXPECT_NEAR(centre[2], 0, 2);
  const std::uint8_t* corner = p.at(5, 5);
  EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
}

// A texture first drawn flat at its own size (no smaller levels needed) and
// then far away in the world, where its smaller levels are sampled: they must
// exist by then, or the driver samples an incomplete texture as black.
TEST_F(GLWindow, ATextureDrawnFlatFirstHasItsSmallerLevelsInTheWorld) {
  // 0.4 m wide 5 m ahead: a few pixels for 64 texels.
  WorldQuad quad;
  quad.flags = RENDERSTATEFLAG_DOUBLESIDED | RENDERSTATEFLAG_FILTERING;
  quad.half = 0.2f;
  Overlay overlay;
  overlay.red = Vision::TextureManager.Load2DTexture(
      RenderTestFiles::writeDds("gl_red64.dds", 64, 64, 255, 0, 0).c_str());
  overlay.font = Vision::Fonts.LoadFont(RenderTestFiles::writeFont("gl_font").c_str());
  ASSERT_TRUE(overlay.red && overlay.red->IsLoaded());
  Vision::Video.SetGamma(1.0f, 1.0f, 1.0f);
  Picture flat = frame();
  EXPECT_NEAR(flat.at(20, 20)[0], 255, 2);
  EXPECT_EQ(flat.at(160, 120)[0], 0);

  quad.texture = overlay.red;
  Vision::Renderer.AddSceneDrawParticipant(&quad, VRenderOrder::PARTICLES);
  VisContextCamera_cl* camera = VisRenderContext_cl::GetMainRenderContext()->GetCamera();
  camera->SetPosition(hkvVec3(0, 0, 0));
  camera->SetDirection(hkvVec3(1, 0, 0));
  Picture far = frame();
  Vision::Renderer.RemoveSceneDrawParticipant(&quad);
  const std::uint8_t* centre = far.at(160, 120);
  EXPECT_NEAR(centre[0], 255, 2);
  EXPECT_NEAR(centre[1], 0, 2);
  EXPECT_NEAR(centre[2], 0, 2);
  EXPECT_NEAR(far.at(20, 20)[0], 255, 2);
}

namespace {
// A square glTF model of 2 x 2 m facing glTF -z (the engine's -x), its
// texture across glTF x (the engine's y) read from `texture`.
std::string writeQuadModel(const std::string& name, const std::string& texture) {
  VGltfTestModel g;
  int mat = g.material({{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", g.texture(texture)}}}}},
                        {"doubleSided", true}});
  int pos = g.floats({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, "VEC3");
  int nrm = g.floats({0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1}, "VEC3");
  int uv = g.floats({0, 1, 1, 1, 1, 0, 0, 0}, "VEC2");
  int idx = g.indices({0, 2, 1, 0, 3, 2});
  g.scene({g.node({{"mesh", g.mesh(nlohmann::json::array({nlohmann::json{
                                {"attributes", {{"POSITION", pos}, {"NORMAL", nrm}, {"TEXCOORD_0", uv}}},
                                {"indices", idx},
                                {"material", mat}}}))}})});
  RenderTestFiles::writeText(RenderTestFiles::folder() + name, g.text());
  return name;
}

double deviation(const Picture& p, int x0, int y0, int size) {
  double sum = 0, sq = 0;
  int n = 0;
  for (int y = y0; y < y0 + size; ++y) {
    for (int x = x0; x < x0 + size; ++x) {
      double v = p.at(x, y)[0];
      sum += v;
      sq += v * v;
      ++n;
    }
  }
  double mean = sum / n;
  return std::sqrt(std::max(0.0, sq / n - mean * mean));
}
} // namespace

TEST_F(GLWindow, DrawsTexturedLitModels) {
  Vision::File.AddDataDirectory(RenderTestFiles::folder().c_str());
  // Red on the left half of the texture, green on the right.
  VDdsImage image;
  image.width = 4;
  image.height = 1;
  image.rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  std::vector<std::uint8_t> bytes = image.encode();
  RenderTestFiles::write(RenderTestFiles::folder() + "gl_two.dds", bytes.data(), bytes.size());
  VisBaseEntity_cl* quad = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(5, 0, 0));
  ASSERT_TRUE(quad && quad->SetMeshFile(writeQuadModel("gl_quad.gltf", "gl_two.dds").c_str()));
  VisContextCamera_cl* camera = VisRenderContext_cl::GetMainRenderContext()->GetCamera();
  camera->SetPosition(hkvVec3(0, 0, 0));
  camera->SetDirection(hkvVec3(1, 0, 0));
  Vision::Video.SetGamma(1.0f, 1.0f, 1.0f);
  Picture p = frame();
  // The face looks along -x: the directional light (0.3, 0.4, -0.87) lights
  // it by 0.3 / |light| on top of the ambient 0.35.
  hkvVec3 light(0.3f, 0.4f, -0.87f);
  light.normalize();
  float shade = 0.35f + 0.65f * light.x;
  // The quad spans the middle of the view; screen left is the engine's +y,
  // glTF's +x, the texture's u = 1 (green).
  int w = p.width, h = p.height;
  const std::uint8_t* left = p.at(w / 2 - w / 16, h / 2);
  const std::uint8_t* right = p.at(w / 2 + w / 16, h / 2);
  EXPECT_NEAR(left[1], 255 * shade, 4);
  EXPECT_NEAR(left[0], 0, 4);
  EXPECT_NEAR(right[0], 255 * shade, 4);
  EXPECT_NEAR(right[1], 0, 4);
  EXPECT_EQ(p.at(5, 5)[0] + p.at(5, 5)[1] + p.at(5, 5)[2], 0);

  // A white point light 1 m in front of the quad brightens its middle more
  // than its edges.
  VSmartPtr<VisLightSource_cl> lamp = new VisLightSource_cl();
  lamp->SetPosition(hkvVec3(4, 0, 0));
  lamp->SetRadius(3.0f);
  Picture lit = frame();
  EXPECT_GT(lit.at(w / 2 + w / 16, h / 2)[0], right[0] + 80);
  EXPECT_GT(lit.at(w / 2 + w / 16, h / 2)[0], lit.at(w / 2 + w / 16, h / 2 + h / 5)[0]);
  // Lit per vertex (low quality) the light reaches the quad at its corners
  // and is blended across it.
  Vision::Renderer.SetPerPixelLighting(false);
  Picture vertexLit = frame();
  Vision::Renderer.SetPerPixelLighting(true);
  EXPECT_GT(vertexLit.at(w / 2 + w / 16, h / 2)[0], right[0] + 20);
  EXPECT_LT(vertexLit.at(w / 2 + w / 16, h / 2)[0], lit.at(w / 2 + w / 16, h / 2)[0]);
  lamp = nullptr;
  Vision::DeInitWorld();
  Vision::File.RemoveDataDirectory(RenderTestFiles::folder().c_str());
}

namespace {
// Draws a mesh 5 m ahead of the camera with a material's shader constants.
struct MaterialQuad : IVisSceneDrawParticipant {
  VSmartPtr<VBaseMesh> mesh;
  VSmartPtr<VTextureObject> texture;
  bool lit = true;
  VShaderConstantBuffer constants;
  void drawScene(VSceneDrawContext& ctx) override {
    VDrawCommand& c = ctx.frame->commands.emplace_back();
    c.type = VDrawCommand::Type::Mesh;
    c.view = ctx.view;
    c.mesh = mesh;
    c.texture = texture;
    c.lit = lit;
    c.constants = constants;
    c.transform[12] = 5.0f;
  }
};
} // namespace

// Each draw's shader does what its material asks and no more: the plain lit
// surface, no light, the damage flash, an alpha test that drops the
// surface, a specular highlight on top of the light. Lit per vertex (low
// quality), a flat surface gets the same light and no specular highlight.
TEST_F(GLWindow, ShaderVariantsDrawWhatTheMaterialAsks) {
  Vision::File.AddDataDirectory(RenderTestFiles::folder().c_str());
  VisBaseEntity_cl* entity = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(-50, 0, 0));
  ASSERT_TRUE(entity && entity->SetMeshFile(writeQuadModel("gl_variant.gltf", "gl_white.dds").c_str()));
  MaterialQuad quad;
  quad.mesh = entity->GetMesh();
  quad.texture = Vision::TextureManager.Load2DTexture(
      RenderTestFiles::writeDds("gl_white.dds", 4, 4, 255, 255, 255).c_str());
  VisContextCamera_cl* camera = VisRenderContext_cl::GetMainRenderContext()->GetCamera();
  camera->SetPosition(hkvVec3(0, 0, 0));
  camera->SetDirection(hkvVec3(1, 0, 0));
  Vision::Video.SetGamma(1.0f, 1.0f, 1.0f);
  Vision::Renderer.AddSceneDrawParticipant(&quad, VRenderOrder::PARTICLES);
  hkvVec3 light(0.3f, 0.4f, -0.87f);
  light.normalize();
  const int shade = int(std::lround(255 * (0.35f + 0.65f * light.x)));
  struct Case {
    const char* what;
    bool lit;
    std::vector<std::pair<const char*, VShaderConstantBuffer::Value>> constants;
    std::array<int, 3> colour; // -1: brighter than the plain lit surface
    bool perPixel = true;
  };
  const Case cases[] = {
      {"lit", true, {}, {shade, shade, shade}},
      {"unlit", false, {}, {255, 255, 255}},
      {"flash", true, {{"FlashColor", {1, 0, 0, 1}}, {"FlashStrength", {1, 0, 0, 0}}}, {255, 0, 0}},
      {"alpha test", true, {{"AlphaThreshold", {2, 0, 0, 0}}}, {0, 0, 0}},
      {"specular", true, {{"MaterialParams", {1, 1, 0, 0}}}, {-1, -1, -1}},
      {"lit per vertex", true, {}, {shade, shade, shade}, false},
      {"specular per vertex", true, {{"MaterialParams", {1, 1, 0, 0}}}, {shade, shade, shade}, false},
      {"flash per vertex", true, {{"FlashColor", {1, 0, 0, 1}}, {"FlashStrength", {1, 0, 0, 0}}}, {255, 0, 0},
       false},
      {"unlit per vertex", false, {}, {255, 255, 255}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Vision::Renderer.SetPerPixelLighting(k.perPixel);
    quad.lit = k.lit;
    quad.constants = VShaderConstantBuffer();
    for (const auto& [name, value] : k.constants)
      quad.constants.SetValue(name, value);
    const Picture p = frame();
    const std::uint8_t* centre = p.at(p.width / 2, p.height / 2);
    for (int i = 0; i < 3; ++i) {
      if (k.colour[std::size_t(i)] < 0)
        EXPECT_GT(centre[i], shade + 20) << i;
      else
        EXPECT_NEAR(centre[i], k.colour[std::size_t(i)], 3) << i;
    }
  }
  Vision::Renderer.SetPerPixelLighting(true);
  Vision::Renderer.RemoveSceneDrawParticipant(&quad);
  Vision::DeInitWorld();
  Vision::File.RemoveDataDirectory(RenderTestFiles::folder().c_str());
}

TEST_F(GLWindow, DepthOfFieldBlursWhatLiesOutsideTheFocus) {
  Vision::File.AddDataDirectory(RenderTestFiles::folder().c_str());
  // A fine black and white checker 6 m away.
  VDdsImage image;
  image.width = image.height = 64;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      std::uint8_t v = ((x / 2 + y / 2) % 2) ? 255 : 0;
      image.rgba.insert(image.rgba.end(), {v, v, v, 255});
    }
  std::vector<std::uint8_t> bytes = image.encode();
  RenderTestFiles::write(RenderTestFiles::folder() + "gl_checker.dds", bytes.data(), bytes.size());
  VisBaseEntity_cl* quad = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(3, 0, 0));
  ASSERT_TRUE(quad && quad->SetMeshFile(writeQuadModel("gl_checker.gltf", "gl_checker.dds").c_str()));
  VisContextCamera_cl* camera = VisRenderContext_cl::GetMainRenderContext()->GetCamera();
  camera->SetPosition(hkvVec3(0, 0, 0));
  camera->SetDirection(hkvVec3(1, 0, 0));
  Vision::Renderer.SetDefaultTextureFilterMode(0);
  Picture sharp = frame();
  int x0 = sharp.width / 2 - 20, y0 = sharp.height / 2 - 20;
  double before = deviation(sharp, x0, y0, 40);
  ASSERT_GT(before, 20.0);
  // In focus: no change worth the name; far out of focus: blurred.
  auto* dof = new VPostProcessDepthOfField(Vision::Renderer.GetRendererNode(0), true);
  dof->SetParams(3.0f, 4.0f, 4.0f);
  EXPECT_NEAR(deviation(frame(), x0, y0, 40), before, before * 0.1);
  dof->SetParams(40.0f, 2.0f, 4.0f);
  double blurred = deviation(frame(), x0, y0, 40);
  EXPECT_LT(blurred, before * 0.5);
  Vision::Renderer.GetRendererNode(0)->RemoveComponent(dof);
  Vision::Renderer.SetDefaultTextureFilterMode(7);
  Vision::DeInitWorld();
  Vision::File.RemoveDataDirectory(RenderTestFiles::folder().c_str());
}

TEST(SdlVideoModes, AreListedBeforeTheEngineStarts) {
  Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Sdl);
  std::vector<VVideoMode> modes;
  int count = VVideo::EnumAdapterModes(0, 32, modes);
  Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Auto);
  ASSERT_GE(count, 1);
  for (const VVideoMode& m : modes) {
    EXPECT_GT(m.m_iWidth, 0);
    EXPECT_GT(m.m_iHeight, 0);
    EXPECT_EQ(m.m_iBitsPerPixel, 32);
  }
  EXPECT_FALSE(Vision::Video.IsInitialized());
}
