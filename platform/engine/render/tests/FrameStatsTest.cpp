// What the headless recorder counts of a frame: the draws the OpenGL
// backend makes of its commands (2D runs that share a texture, state and
// clipping go into one draw), the passes, and what the scene traversal
// left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "HeadlessEngine.h"
#include "RenderTestFiles.h"
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VisCallbackManager_cl.h"
#include "engine/render/VDrawList.h"
#include "engine/render/VFramePlan.h"
#include "engine/render/VPostProcessDepthOfField.h"
#include "engine/render/VisFontResourceManager_cl.h"
#include "engine/render/VisRenderHookDataObject_cl.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"

namespace {
// Draws what `draw` draws at the GUI entry of every frame.
struct GuiDrawing : IVisCallbackHandler_cl {
  std::function<void(IVRender2DInterface*)> draw;
  GuiDrawing() { Vision::Callbacks.OnRenderHook.RegisterCallback(this); }
  ~GuiDrawing() override { Vision::Callbacks.OnRenderHook.DeregisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    if (static_cast<VisRenderHookDataObject_cl*>(data)->m_iEntryConst != RENDERHOOK_GUI || !draw)
      return;
    IVRender2DInterface* r = Vision::Renderer.BeginOverlayRendering();
    draw(r);
    Vision::Renderer.EndOverlayRendering();
  }
};

class FrameStats : public HeadlessEngine {
protected:
  void SetUp() override {
    HeadlessEngine::SetUp();
    red = Vision::TextureManager.Load2DTexture(RenderTestFiles::writeDds("stats_red.dds", 4, 4, 255, 0, 0).c_str());
    blue =
        Vision::TextureManager.Load2DTexture(RenderTestFiles::writeDds("stats_blue.dds", 4, 4, 0, 0, 255).c_str());
    font = Vision::Fonts.LoadFont(RenderTestFiles::writeFont("stats_font").c_str());
    ASSERT_TRUE(red && blue && font);
  }
  void TearDown() override {
    red = blue = nullptr;
    font = nullptr;
    Vision::DeInitWorld();
    HeadlessEngine::TearDown();
  }

  VSmartPtr<VTextureObject> red, blue;
  VSmartPtr<VisFont_cl> font;
};
} // namespace

// Every frame ends with the gamma pass that presents it: one draw of one
// triangle, the only full-screen pass of a frame without post effects.
TEST_F(FrameStats, TwoDimensionalRunsThatShareTextureStateAndClippingAreOneDraw) {
  enum Kind { Red, Blue, RedClipped, RedOpaque, Text };
  struct Case {
    const char* name;
    std::vector<Kind> items;
    int draws; // without the presentation
  };
  const Case cases[] = {
      {"one texture", {Red, Red, Red}, 1},
      {"another texture between", {Red, Blue, Red}, 3},
      {"clipped in the middle", {Red, RedClipped, Red}, 3},
      {"another blending in the middle", {Red, RedOpaque, Red}, 3},
      {"texts of one font", {Text, Text, Text}, 1},
      {"a text between quads", {Red, Text, Red}, 3},
  };
  GuiDrawing gui;
  for (const Case& c : cases) {
    gui.draw = [&](IVRender2DInterface* r) {
      const VSimpleRenderState_t alpha(VIS_TRANSP_ALPHA, RENDERSTATEFLAG_FILTERING);
      const VRectanglef clip(0, 0, 200, 200);
      float x = 10;
      for (Kind k : c.items) {
        x += 40;
        const hkvVec2 p0(x, 10), p1(x + 32, 42);
        const hkvVec2 uv0(0, 0), uv1(1, 1);
        switch (k) {
        case Red:
        case Blue:
          r->DrawTexturedQuad(p0, p1, k == Red ? red : blue, uv0, uv1, VColorRef(255, 255, 255), alpha);
          break;
        case RedClipped:
          r->SetScissorRect(&clip);
          r->DrawTexturedQuad(p0, p1, red, uv0, uv1, VColorRef(255, 255, 255), alpha);
          r->SetScissorRect(nullptr);
          break;
        case RedOpaque:
          r->DrawTexturedQuad(p0, p1, red, uv0, uv1, VColorRef(255, 255, 255), VSimpleRenderState_t());
          break;
        case Text:
          font->PrintText(r, p0, "AB", VColorRef(0, 255, 0), font->GetDefaultRenderState());
          break;
        }
      }
    };
    const VRenderStats s = frame().stats;
    EXPECT_EQ(s.drawCalls, c.draws + 1) << c.name;
    // Two triangles a quad or a character.
    EXPECT_EQ(s.triangles, 2 * std::int64_t(c.items.size()) + 2 * std::count(c.items.begin(), c.items.end(), Text) + 1)
        << c.name;
    EXPECT_EQ(s.passes, 2) << c.name;
    EXPECT_EQ(s.fullScreenPasses, 1) << c.name;
    EXPECT_EQ(s.pixelsShaded, -1) << c.name;
  }
}

TEST_F(FrameStats, OnlyAPostEffectAddsPassesOverTheWholePicture) {
  const VRenderStats plain = frame().stats;
  EXPECT_EQ(plain.fullScreenPasses, 1);
  auto* dof = new VPostProcessDepthOfField(Vision::Renderer.GetRendererNode(0), true);
  const VRenderStats blurred = frame().stats;
  // The copy of the picture and its reduction, two blurs at the reduced size
  // and the mix back into the picture.
  EXPECT_EQ(blurred.fullScreenPasses, plain.fullScreenPasses + 5);
  EXPECT_EQ(blurred.passes, plain.passes + 4);
  EXPECT_EQ(blurred.drawCalls, plain.drawCalls + 3);
  Vision::Renderer.GetRendererNode(0)->RemoveComponent(dof);
  EXPECT_EQ(frame().stats.fullScreenPasses, plain.fullScreenPasses);
}

// A reduced scene is drawn into a picture of its own and scaled up into the
// frame's before the 2D drawing: only when every 3D draw comes before the
// first 2D one and no post effect works on the frame's picture.
TEST_F(FrameStats, AReducedSceneIsDrawnOnlyWhereItCanBeUsed) {
  VisBaseEntity_cl* e = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(5, 0, 0));
  ASSERT_TRUE(e->SetMeshFile("#box 1 1 1"));
  VisContextCamera_cl* camera = VisRenderContext_cl::GetMainRenderContext()->GetCamera();
  camera->SetPosition(hkvVec3(0, 0, 0));
  camera->SetDirection(hkvVec3(1, 0, 0));
  bool withGui = true;
  GuiDrawing gui;
  gui.draw = [&](IVRender2DInterface* r) {
    if (withGui)
      r->DrawSolidQuad(hkvVec2(0, 0), hkvVec2(10, 10), VColorRef(), {});
  };
  struct Case {
    const char* name;
    float scale;
    bool gui, postEffect;
    int passes, fullScreenPasses;
  };
  const Case cases[] = {
      {"full size", 1.0f, true, false, 2, 1},
      // The reduced picture in place of the frame's, scaled up with its
      // gamma onto the window in place of the gamma pass.
      {"reduced, the GUI over it", 0.5f, true, false, 2, 1},
      {"reduced, no GUI", 0.5f, false, false, 2, 1},
      {"reduced, with a post effect", 0.5f, true, true, 2 + 4, 1 + 5},
  };
  for (const Case& c : cases) {
    Vision::Renderer.SetSceneResolutionScale(c.scale);
    withGui = c.gui;
    VPostProcessDepthOfField* dof =
        c.postEffect ? new VPostProcessDepthOfField(Vision::Renderer.GetRendererNode(0), true) : nullptr;
    const VRenderStats stats = frame().stats;
    EXPECT_EQ(stats.passes, c.passes) << c.name;
    EXPECT_EQ(stats.fullScreenPasses, c.fullScreenPasses) << c.name;
    if (dof)
      Vision::Renderer.GetRendererNode(0)->RemoveComponent(dof);
  }
  // Nothing of the world but the views' clearing: a menu frame is drawn at
  // full size.
  e->Remove();
  Vision::Game.ProcessMessageQueue();
  const VRenderStats menu = frame().stats;
  EXPECT_EQ(menu.passes, 2);
  Vision::Renderer.SetSceneResolutionScale(1.0f);
}

TEST_F(FrameStats, ObjectsOutsideTheViewAreCountedAndNotDrawn) {
  VisContextCamera_cl* camera = VisRenderContext_cl::GetMainRenderContext()->GetCamera();
  camera->SetPosition(hkvVec3(0, 0, 0));
  camera->SetDirection(hkvVec3(1, 0, 0));
  VisRenderContext_cl::GetMainRenderContext()->SetClipPlanes(0.2f, 500.0f);
  struct Place {
    hkvVec3 at;
    bool seen;
  };
  const Place places[] = {
      {{10, 0, 0}, true},    // ahead
      {{-10, 0, 0}, false},  // behind
      {{10, 40, 0}, false},  // beside the view
      {{600, 0, 0}, false},  // past the far clip
      {{450, 0, 0}, true},   // inside it
  };
  for (const Place& p : places) {
    VisBaseEntity_cl* box = Vision::Game.CreateEntity("VisBaseEntity_cl", p.at);
    ASSERT_TRUE(box && box->SetMeshFile("#box 1 1 1"));
  }
  const VDrawList& f = frame();
  EXPECT_EQ(f.stats.objectsTested, 5);
  EXPECT_EQ(f.stats.objectsCulled, 3);
  EXPECT_EQ(f.getMeshNames().size(), 2u);
  // Twelve triangles a box, and the presentation's one.
  EXPECT_EQ(f.stats.triangles, 2 * 12 + 1);
}

// Where the renderer asks for it, an entity that would cover fewer pixels
// across than asked in the picture the scene is drawn into (the reduced
// one on low quality) is counted as left out and not drawn.
TEST_F(FrameStats, EntitiesTooSmallToMatterAreLeftOutWhereAsked) {
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  context->GetCamera()->SetPosition(hkvVec3(0, 0, 0));
  context->GetCamera()->SetDirection(hkvVec3(1, 0, 0));
  context->SetClipPlanes(0.2f, 1000.0f);
  // 90 degrees up and down in a picture 720 pixels high: the sphere around
  // a 2 m box (radius 1.73 m) covers 1247 / distance pixels across.
  context->SetFOV(90.0f, 90.0f);
  struct Case {
    const char* what;
    float pixels, sceneScale, distance;
    bool drawn;
  };
  const Case cases[] = {
      {"not asked", 0.0f, 1.0f, 400.0f, true},
      {"6.2 pixels", 4.0f, 1.0f, 200.0f, true},
      {"3.1 pixels", 4.0f, 1.0f, 400.0f, false},
      {"3.1 pixels of the reduced picture", 4.0f, 0.5f, 200.0f, false},
      {"the camera inside the box", 4.0f, 1.0f, 0.0f, true},
  };
  for (const Case& c : cases) {
    Vision::Renderer.SetSmallObjectCulling(c.pixels);
    Vision::Renderer.SetSceneResolutionScale(c.sceneScale);
    VisBaseEntity_cl* box = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(c.distance, 0, 0));
    ASSERT_TRUE(box && box->SetMeshFile("#box 2 2 2"));
    const VDrawList& f = frame();
    EXPECT_EQ(f.stats.objectsCulled, c.drawn ? 0 : 1) << c.what;
    EXPECT_EQ(f.getMeshNames().size(), c.drawn ? 1u : 0u) << c.what;
    box->Remove();
    Vision::Game.ProcessMessageQueue();
  }
  Vision::Renderer.SetSmallObjectCulling(0.0f);
  Vision::Renderer.SetSceneResolutionScale(1.0f);
}

// A mesh draw's shader variant holds what the draw needs and leaves out the
// rest: texture, alpha test, light, specular highlight, the point lights
// whose reach touches its box, the damage flash.
TEST_F(FrameStats, ShaderVariantsFollowWhatTheDrawNeeds) {
  VDrawList frame;
  VRenderView view;
  VRenderLight lamp;
  lamp.position = hkvVec3(10, 0, 0);
  lamp.radius = 3.0f;
  view.lights.push_back(lamp);
  frame.views.push_back(view);
  VTextureObject* texture = red;
  using P = VFramePlan;
  struct Case {
    const char* what;
    std::function<void(VDrawCommand&)> set;
    unsigned features;
    bool perPixel = true; // the frame's lighting
  };
  const Case cases[] = {
      {"lit and textured", [](VDrawCommand&) {}, P::Textured | P::Lit},
      {"untextured", [](VDrawCommand& c) { c.texture = nullptr; }, P::Lit},
      {"unlit", [](VDrawCommand& c) { c.lit = false; }, P::Textured},
      {"alpha tested", [](VDrawCommand& c) { c.constants.SetValue("AlphaThreshold", {0.5f, 0, 0, 0}); },
       P::Textured | P::Lit | P::AlphaTest},
      {"alpha threshold 0", [](VDrawCommand& c) { c.constants.SetValue("AlphaThreshold", {0, 0, 0, 0}); },
       P::Textured | P::Lit},
      {"specular", [](VDrawCommand& c) { c.constants.SetValue("MaterialParams", {0.4f, 16, 0, 0}); },
       P::Textured | P::Lit | P::Specular},
      {"specular unlit",
       [](VDrawCommand& c) {
         c.lit = false;
         c.constants.SetValue("MaterialParams", {0.4f, 16, 0, 0});
       },
       P::Textured},
      {"flashing",
       [](VDrawCommand& c) {
         c.constants.SetValue("FlashColor", {1, 0, 0, 1});
         c.constants.SetValue("FlashStrength", {0.5f, 0, 0, 0});
       },
       P::Textured | P::Lit | P::Flash},
      {"flash colour without alpha",
       [](VDrawCommand& c) {
         c.constants.SetValue("FlashColor", {1, 0, 0, 0});
         c.constants.SetValue("FlashStrength", {0.5f, 0, 0, 0});
       },
       P::Textured | P::Lit},
      {"box in the light's reach",
       [](VDrawCommand& c) { c.bounds = VBoundingBox(hkvVec3(11, -1, -1), hkvVec3(14, 1, 1)); },
       P::Textured | P::Lit | P::PointLights},
      {"box out of the light's reach",
       [](VDrawCommand& c) { c.bounds = VBoundingBox(hkvVec3(13.5f, -1, -1), hkvVec3(15, 1, 1)); },
       P::Textured | P::Lit},
      {"box unknown: every light of the view", [](VDrawCommand& c) { c.bounds = VBoundingBox(); },
       P::Textured | P::Lit | P::PointLights},
      {"unlit in the light's reach",
       [](VDrawCommand& c) {
         c.lit = false;
         c.bounds = VBoundingBox(hkvVec3(9, -1, -1), hkvVec3(11, 1, 1));
       },
       P::Textured},
      // Lit per vertex: no specular highlight, the point lights at the
      // vertices.
      {"lit per vertex", [](VDrawCommand&) {}, P::Textured | P::Lit | P::VertexLighting, false},
      {"specular per vertex", [](VDrawCommand& c) { c.constants.SetValue("MaterialParams", {0.4f, 16, 0, 0}); },
       P::Textured | P::Lit | P::VertexLighting, false},
      {"per vertex in the light's reach",
       [](VDrawCommand& c) { c.bounds = VBoundingBox(hkvVec3(11, -1, -1), hkvVec3(14, 1, 1)); },
       P::Textured | P::Lit | P::PointLights | P::VertexLighting, false},
      {"unlit per vertex", [](VDrawCommand& c) { c.lit = false; }, P::Textured, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    VDrawCommand c;
    c.type = VDrawCommand::Type::Mesh;
    c.view = 0;
    c.texture = texture;
    c.bounds = VBoundingBox(hkvVec3(-20, -1, -1), hkvVec3(-18, 1, 1)); // far from the light
    k.set(c);
    frame.perPixelLighting = k.perPixel;
    EXPECT_EQ(P::meshFeatures(frame, c), k.features);
    int reach[P::kMaxLights];
    if (c.lit)
      EXPECT_EQ(P::lightsInReach(frame.views[0], c, reach), (k.features & P::PointLights) ? 1 : 0);
  }

  // Geometry: texture and alpha test only.
  VDrawCommand g;
  g.type = VDrawCommand::Type::Geometry;
  EXPECT_EQ(P::geometryFeatures(g), 0u);
  g.texture = texture;
  g.constants.SetValue("AlphaThreshold", {0.1f, 0, 0, 0});
  EXPECT_EQ(P::geometryFeatures(g), unsigned(P::Textured | P::AlphaTest));
}
