/*
 * Records what the overlay renderer draws in a headless engine and checks each frame's draw list.
 * The tests cover the order of quads and texts, the half-pixel correction of corners, which quads
 * count as visible, placeholder textures, scissor scope, malformed vertex buffers, screen masks
 * while rendering is suspended, and timed messages. HookDrawer registers itself for the render
 * hook and, at its chosen entry, wraps its drawing function in BeginOverlayRendering and
 * EndOverlayRendering. As the tests expect, each call to frame() yields the draw list of a new
 * frame, so anything carried between frames shows across successive calls.
 */
#include <gtest/gtest.h>

#include <functional>

#include "HeadlessEngine.h"
#include "RenderTestFiles.h"
#include "engine/render/VisFontResourceManager_cl.h"
#include "engine/render/VisMessage_cl.h"
#include "engine/render/VisRenderHookDataObject_cl.h"
#include "engine/render/VDdsImage.h"
#include "engine/render/VisTextureManager_cl.h"

namespace {
// Runs a drawing function at one entry point of the render hook.
struct HookDrawer : IVisCallbackHandler_cl {
  // The render-hook entry at which draw runs. entriesSeen records every entry the hook fires at,
  // whether it matches or not.
  unsigned entry;
  std::function<void(IVRender2DInterface*)> draw;
  std::vector<unsigned> entriesSeen;
  HookDrawer(unsigned e, std::function<void(IVRender2DInterface*)> d) : entry(e), draw(std::move(d)) {
    Vision::Callbacks.OnRenderHook.RegisterCallback(this);
  }
  // Records every entry, then draws only at its own entry and only while draw is set. Clearing
  // draw keeps the recording but stops the drawing.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    unsigned e = static_cast<VisRenderHookDataObject_cl*>(data)->m_iEntryConst;
    entriesSeen.push_back(e);
    if (e != entry || !draw)
      return;
    // The drawing happens between BeginOverlayRendering and EndOverlayRendering, which also bound
    // the scissor state, as a later test shows.
    IVRender2DInterface* r = Vision::Renderer.BeginOverlayRendering();
    draw(r);
    Vision::Renderer.EndOverlayRendering();
  }
};

// Alpha-blended state shared by every quad drawn here.
const VSimpleRenderState_t kAlpha(VIS_TRANSP_ALPHA, 5);

// Builds the 6 vertices of two triangles covering (x0, y0) to (x1, y1), with texture coordinates 0
// to 1, white at the given alpha, and submits them as one buffer.
void quad(IVRender2DInterface* r, VTextureObject* tex, float x0, float y0, float x1, float y1,
          unsigned char alpha = 255) {
  VOverlayVertex v[6];
  IVRender2DInterface::CreateQuadVertices(hkvVec2(x0, y0), hkvVec2(x1, y1), hkvVec2(0, 0), hkvVec2(1, 1),
                                          VColorRef(255, 255, 255, alpha), v);
  r->Draw2DBuffer(6, v, tex, kAlpha);
}

class OverlayRecording : public HeadlessEngine {
protected:
  // Writes to disk and loads two 4 x 4 textures with different fills and a test font, fresh for
  // every test.
  void SetUp() override {
    HeadlessEngine::SetUp();
    a = Vision::TextureManager.Load2DTexture(RenderTestFiles::writeDds("ov_a.dds", 4, 4, 255, 0, 0).c_str());
    b = Vision::TextureManager.Load2DTexture(RenderTestFiles::writeDds("ov_b.dds", 4, 4, 0, 255, 0).c_str());
    font = Vision::Fonts.LoadFont(RenderTestFiles::writeFont("ov_font").c_str());
  }
  // The references are dropped before the engine is torn down, so none outlives it.
  void TearDown() override {
    a = b = nullptr;
    font = nullptr;
    HeadlessEngine::TearDown();
  }
  VSmartPtr<VTextureObject> a, b;
  VSmartPtr<VisFont_cl> font;
};
} // namespace

TEST_F(OverlayRecording, KeepsTheDrawOrderOfQuadsAndTexts) {
  HookDrawer gui(RENDERHOOK_GUI, [&](IVRender2DInterface* r) {
    quad(r, a, 0, 0, 10, 10);
    font->PrintText(r, hkvVec2(5, 5), "hello", VColorRef(1, 2, 3, 255), font->GetDefaultRenderState());
    quad(r, b, 0, 0, 10, 10);
    quad(r, a, 20, 20, 30, 30);
  });
  // The frame is 1280 x 720; a appears in two quads and b in one.
  const VDrawList& f = frame();
  EXPECT_EQ(f.width, 1280);
  EXPECT_EQ(f.height, 720);
  EXPECT_EQ(f.getVisibleQuads(a->GetFilename()).size(), 2u);
  EXPECT_EQ(f.getVisibleQuads(b->GetFilename()).size(), 1u);
  // findFirst gives the index of the first command for a texture name or a text, or -1. The
  // comparisons check that the text sits between the first a quad and the b quad, as drawn.
  int ia = f.findFirst(a->GetFilename()), ib = f.findFirst(b->GetFilename()), it = f.findFirst("hello");
  ASSERT_GE(ia, 0);
  EXPECT_LT(ia, it);
  EXPECT_LT(it, ib);
  EXPECT_EQ(f.findFirst("nothing"), -1);
  EXPECT_EQ(f.getTextLines(), std::vector<std::string>{"hello"});
  const VDrawCommand* text = f.getTexts("hello").at(0);
  EXPECT_EQ(text->fontName, font->GetFilename());
  EXPECT_EQ(text->color, VColorRef(1, 2, 3, 255));
  EXPECT_EQ(text->pos, hkvVec2(5, 5));
  // The hook fired at the GUI entry and, last, at the screen-mask entry.
  EXPECT_EQ(gui.entriesSeen, (std::vector<unsigned>{RENDERHOOK_GUI, RENDERHOOK_SCREENMASKS}));
  // The next frame starts empty.
  gui.draw = nullptr;
  // With draw cleared the hook still fires but adds nothing, so nothing from the previous frame
  // may remain.
  EXPECT_TRUE(frame().getVisibleQuads(a->GetFilename()).empty());
}

TEST_F(OverlayRecording, UndoesTheHalfPixelOffsetOfTheCorners) {
  struct Case {
    float x0, y0, x1, y1;     // as the game writes them
    float ex0, ey0, ex1, ey1; // where they land
  };
  // Corners written with the half-pixel offset gain 0.5: -0.5 lands on 0 and 99.5 on 100. A corner
  // at 10 moves to 10.5, so every corner shifts by the same amount.
  const Case cases[] = {
      {-0.5f, -0.5f, 99.5f, 49.5f, 0, 0, 100, 50},
      {99.5f, 49.5f, 163.5f, 113.5f, 100, 50, 164, 114},
      {1279.5f - 64, 719.5f - 32, 1279.5f, 719.5f, 1216, 688, 1280, 720},
      {10.0f, 10.0f, 20.0f, 20.0f, 10.5f, 10.5f, 20.5f, 20.5f},
  };
  for (const Case& c : cases) {
    // A new HookDrawer per case, so each frame holds just that case's quad.
    HookDrawer gui(RENDERHOOK_GUI, [&](IVRender2DInterface* r) { quad(r, a, c.x0, c.y0, c.x1, c.y1); });
    const VDrawList& f = frame();
    auto quads = f.getVisibleQuads(a->GetFilename());
    ASSERT_EQ(quads.size(), 1u);
    VRectanglef bounds = quads[0]->getQuadBounds();
    EXPECT_EQ(bounds.m_vMin, hkvVec2(c.ex0, c.ey0)) << c.x0;
    EXPECT_EQ(bounds.m_vMax, hkvVec2(c.ex1, c.ey1)) << c.x0;
    // Texture coordinates are left alone.
    EXPECT_EQ(quads[0]->vertices[0].texCoord, hkvVec2(0, 0));
  }
}

TEST_F(OverlayRecording, OnlyQuadsThatCanBeSeenCount) {
  // The clip covers the top-left 100 x 100 corner.
  VRectanglef clip(0, 0, 100, 100);
  HookDrawer gui(RENDERHOOK_GUI, [&](IVRender2DInterface* r) {
    quad(r, a, 10, 10, 20, 20, 0);  // transparent
    quad(r, a, 2000, 10, 2100, 20); // off screen
    quad(r, a, 10, 10, 10, 20);     // no area
    r->SetScissorRect(&clip);
    quad(r, a, 200, 200, 300, 300); // clipped away
    quad(r, b, 50, 50, 150, 150);   // partly inside the clip
    r->SetScissorRect(nullptr);
    quad(r, b, 500, 500, 510, 510);
  });
  const VDrawList& f = frame();
  EXPECT_TRUE(f.getVisibleQuads(a->GetFilename()).empty());
  auto bs = f.getVisibleQuads(b->GetFilename());
  ASSERT_EQ(bs.size(), 2u);
  EXPECT_TRUE(bs[0]->clipped);
  EXPECT_FALSE(bs[1]->clipped);
  // All six quads are recorded, but only two pass the checks for alpha, area, screen and clip. The
  // b quad spanning 50 to 150 overlaps the clip, so it stays visible but is marked clipped.
  EXPECT_EQ(f.count(VDrawCommand::Type::Quad), 6);
}

// A frame tells the quads that show a stand-in for missing art (a file that
// did not load, or one the content tools marked as a placeholder), and the
// renderer names each such texture once.
TEST_F(OverlayRecording, PlaceholdersOnScreenAreToldAndNamedOnce) {
  // A 2 x 2 image encoded with the placeholder mark, so the texture loads yet counts as a
  // placeholder. A path that does not exist gives the other kind.
  VDdsImage marked;
  marked.width = marked.height = 2;
  marked.rgba.assign(16, 200);
  marked.placeholder = true;
  const std::vector<std::uint8_t> bytes = marked.encode();
  const std::string path = RenderTestFiles::folder() + "ov_placeholder.dds";
  RenderTestFiles::write(path, bytes.data(), bytes.size());
  VSmartPtr<VTextureObject> stand = Vision::TextureManager.Load2DTexture(path.c_str());
  VSmartPtr<VTextureObject> missing = Vision::TextureManager.Load2DTexture("no/such/texture.dds");
  ASSERT_TRUE(stand->IsLoaded());
  EXPECT_TRUE(stand->isPlaceholder());
  EXPECT_TRUE(missing->isPlaceholder());
  EXPECT_FALSE(a->isPlaceholder());
  WarningLog log;
  HookDrawer gui(RENDERHOOK_GUI, [&](IVRender2DInterface* r) {
    quad(r, a, 10, 10, 20, 20);
    quad(r, stand, 30, 10, 40, 20);
    quad(r, missing, 50, 10, 60, 20);
    quad(r, missing, 70, 10, 80, 20, 0); // transparent: not seen
  });
  // Each of three frames lists the two visible placeholders in draw order, leaving out the
  // transparent missing quad.
  for (int i = 0; i < 3; ++i) {
    const VDrawList& f = frame();
    ASSERT_EQ(f.getVisiblePlaceholders().size(), 2u);
    EXPECT_EQ(f.getVisiblePlaceholders()[0]->texture.GetPtr(), stand.GetPtr());
    EXPECT_EQ(f.getVisiblePlaceholders()[1]->texture.GetPtr(), missing.GetPtr());
  }
  int named = 0;
  for (const std::string& w : log.warnings)
    named += w.find("as a placeholder") != std::string::npos;
  // Two warnings for three frames: each placeholder texture is named once, not once per frame.
  EXPECT_EQ(named, 2);
  EXPECT_TRUE(log.saw("'no/such/texture.dds' is on screen as a placeholder"));
}

TEST_F(OverlayRecording, ScissorEndsWithTheOverlay) {
  VRectanglef clip(0, 0, 5, 5);
  // The quad lies outside the 5 x 5 clip that the first hook set, so it counts only if that clip
  // ended with the first hook's overlay.
  HookDrawer first(RENDERHOOK_GUI, [&](IVRender2DInterface* r) { r->SetScissorRect(&clip); });
  HookDrawer second(RENDERHOOK_GUI, [&](IVRender2DInterface* r) { quad(r, a, 100, 100, 110, 110); });
  EXPECT_EQ(frame().getVisibleQuads(a->GetFilename()).size(), 1u);
}

TEST_F(OverlayRecording, BrokenVertexBuffersDrawNothing) {
  HookDrawer gui(RENDERHOOK_GUI, [&](IVRender2DInterface* r) {
    VOverlayVertex v[6];
    IVRender2DInterface::CreateQuadVertices(hkvVec2(0, 0), hkvVec2(10, 10), hkvVec2(0, 0), hkvVec2(1, 1),
                                            VColorRef(255, 255, 255, 255), v);
    // Two vertices make no triangle and are dropped.
    r->Draw2DBuffer(2, v, a, kAlpha); // not even a triangle
    r->Draw2DBuffer(6, nullptr, a, kAlpha);
    // A single NaN position drops the whole six-vertex buffer.
    v[3].screenPos.x = NAN;
    r->Draw2DBuffer(6, v, a, kAlpha);
    // Of the four vertices, the renderer keeps the one whole triangle and drops the leftover
    // vertex, leaving one recorded quad of 3 vertices.
    r->Draw2DBuffer(4, v, b, kAlpha); // one whole triangle
  });
  const VDrawList& f = frame();
  EXPECT_EQ(f.count(VDrawCommand::Type::Quad), 1);
  EXPECT_EQ(f.getVisibleQuads(b->GetFilename()).at(0)->vertices.size(), 3u);
}

TEST_F(OverlayRecording, ScreenMasksDrawBetweenFramesUnlessSuspended) {
  HookDrawer masks(RENDERHOOK_SCREENMASKS, [&](IVRender2DInterface* r) { quad(r, a, 0, 0, 1280, 720); });
  int presented = Vision::Renderer.getPresentedFrameCount();
  // While rendering is suspended, RenderScreenMasks must not fire the hook and Present must not
  // count a frame.
  Vision::Video.SuspendRendering();
  Vision::Renderer.RenderScreenMasks();
  Vision::Video.Present();
  EXPECT_EQ(Vision::Renderer.getPresentedFrameCount(), presented);
  EXPECT_TRUE(masks.entriesSeen.empty());
  // A loading redraw: resume, draw the masks, present, suspend again.
  Vision::Video.ResumeRendering();
  Vision::Renderer.RenderScreenMasks();
  Vision::Video.Present();
  Vision::Video.SuspendRendering();
  EXPECT_EQ(masks.entriesSeen, std::vector<unsigned>{RENDERHOOK_SCREENMASKS});
  EXPECT_EQ(Vision::Renderer.getPresentedFrameCount(), presented + 1);
  const VDrawList& f = Vision::Renderer.getLastFrame();
  EXPECT_EQ(f.getVisibleQuads(a->GetFilename()).size(), 1u);
  EXPECT_EQ(f.count(VDrawCommand::Type::Clear), 0); // no render context took part
  // Leaves rendering resumed for the tests that follow.
  Vision::Video.ResumeRendering();
}

TEST_F(OverlayRecording, MessagesShowOverTheInterfaceForTheirFrames) {
  HookDrawer gui(RENDERHOOK_GUI, [&](IVRender2DInterface* r) { quad(r, a, 0, 0, 10, 10); });
  // The first argument sets how many frames past the first a message stays. A message with 0 shows
  // in one frame and one with 2 shows in three, as the four frames below check.
  Vision::Message.Print(0, 10, 20, "speed %.2f", 36.0);
  Vision::Message.Print(2, 10, 40, "stays");
  const VDrawList& f1 = frame();
  EXPECT_EQ(f1.getTextLines(), (std::vector<std::string>{"speed 36.00", "stays"}));
  // Messages are drawn after the GUI hook's quad, so they show over it.
  EXPECT_LT(f1.findFirst(a->GetFilename()), f1.findFirst("speed 36.00"));
  EXPECT_EQ(f1.getTexts("speed 36.00").at(0)->pos, hkvVec2(10, 20));
  EXPECT_EQ(frame().getTextLines(), std::vector<std::string>{"stays"});
  EXPECT_EQ(frame().getTextLines(), std::vector<std::string>{"stays"});
  EXPECT_TRUE(frame().getTextLines().empty());
}
