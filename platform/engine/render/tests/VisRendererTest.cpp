/*
 * Tests of what one frame of the headless renderer does, each driven through the fixture's
 * frame(). ContextLog hears the context-switch and renderer-node callbacks and keeps them in
 * order, and CountingContext counts its own OnRenderScene calls. Together they show which contexts
 * a frame renders, in what order, and under which node. The other tests check the visibility
 * collector's end-of-frame notice, the clear and debug-geometry commands in the draw list, the
 * refusal of bad settings, and what happens to a frame that is never presented. Tests that add
 * contexts or nodes to the global renderer remove them again at their end.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "HeadlessEngine.h"
#include "engine/render/VisContextDataObject_cl.h"
#include "engine/render/VisRendererNodeDataObject_cl.h"
#include "engine/render/VisVisibilityCollector_cl.h"

namespace {
// Names the contexts of a frame in the order they are rendered.
struct ContextLog : IVisCallbackHandler_cl {
  // Each entry pairs a switched-to context with the renderer node announced with it, in callback
  // order, so a test can compare the whole sequence at once.
  std::vector<std::pair<VisRenderContext_cl*, VisRendererNode_cl*>> switched;
  std::vector<VisRendererNode_cl*> nodes;
  // Set by a test to make that context's switch callback ask for it to be skipped; it is still
  // announced but never draws.
  VisRenderContext_cl* skip = nullptr;
  // Registers for both callbacks, so one handler fills both lists during a frame.
  ContextLog() {
    Vision::Callbacks.OnRenderContextSwitching.RegisterCallback(this);
    Vision::Callbacks.OnRendererNodeChanged.RegisterCallback(this);
  }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    // Both callbacks reach this one handler, so the sender tells the two kinds of data object
    // apart before any cast.
    if (data->m_pSender == &Vision::Callbacks.OnRendererNodeChanged) {
      nodes.push_back(static_cast<VisRendererNodeDataObject_cl*>(data)->m_pRendererNode);
      return;
    }
    auto* c = static_cast<VisContextDataObject_cl*>(data);
    switched.emplace_back(c->m_pContext, c->m_pRendererNode);
    // The renderer must already have made the announced node current when the context switch is
    // reported.
    EXPECT_EQ(c->m_pRendererNode, Vision::Renderer.GetCurrentRendererNode());
    if (c->m_pContext == skip)
      c->m_bSkipRendering = true;
  }
};

// A context that remembers whether it drew.
struct CountingContext : VisRenderContext_cl {
  int rendered = 0;
  void OnRenderScene() override {
    // A context must be current while its scene is drawn.
    EXPECT_EQ(VisRenderContext_cl::GetCurrentContext(), this);
    ++rendered;
  }
};
} // namespace

// Contexts in the main container are expected to render in priority order: skipped at priority 10
// before the renderer nodes, late at 2000000 after them. Disabled contexts and disabled nodes are
// never announced.
TEST_F(HeadlessEngine, FrameRendersContextBandsAroundTheRendererNodes) {
  ContextLog log;
  VisRenderContext_cl* main = VisRenderContext_cl::GetMainRenderContext();
  ASSERT_TRUE(main);
  // The main context is rendered by the renderer node of the first slot.
  VisRendererNode_cl* first = Vision::Renderer.GetRendererNode(0);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->GetContextContainer()->GetAt(0), main);
  // The main container starts empty; the main context itself lives in the container of the first
  // node.
  EXPECT_EQ(Vision::Renderer.GetMainRenderContextContainer()->GetLength(), 0);
  VSmartPtr<CountingContext> late = new CountingContext, disabled = new CountingContext,
                             skipped = new CountingContext, inNode = new CountingContext;
  late->SetRenderPriority(2000000.0f);
  disabled->SetRenderPriority(-5.0f);
  disabled->SetRenderingEnabled(false);
  // It is marked as recently rendered beforehand, so the check near the end shows the flag is
  // cleared even though this context never draws.
  disabled->SetRecentlyRendered(true);
  skipped->SetRenderPriority(10.0f);
  VisRenderContextContainer_cl* mainList = Vision::Renderer.GetMainRenderContextContainer();
  mainList->AddContext(late);
  mainList->AddContext(disabled);
  mainList->AddContext(skipped);
  VSmartPtr<VisRendererNode_cl> node = new VisRendererNode_cl, off = new VisRendererNode_cl;
  node->GetContextContainer()->AddContext(inNode);
  off->SetRenderingEnabled(false);
  off->GetContextContainer()->AddContext(new CountingContext);
  Vision::Renderer.SetRendererNode(3, node);
  // Slot 1 gets a node with rendering switched off, so neither it nor its context shows up in
  // either log.
  Vision::Renderer.SetRendererNode(1, off);
  log.skip = skipped;

  frame();
  using Entry = std::pair<VisRenderContext_cl*, VisRendererNode_cl*>;
  std::vector<Entry> expected{{skipped, nullptr}, {main, first}, {inNode, node}, {late, nullptr}};
  EXPECT_EQ(log.switched, expected);
  // Nodes are reported as nullptr, then first, then node; node slot 1 never appears because it is
  // disabled.
  EXPECT_EQ(log.nodes, (std::vector<VisRendererNode_cl*>{nullptr, first, node}));
  EXPECT_EQ(Vision::Renderer.GetCurrentRendererNode(), nullptr);
  EXPECT_EQ(late->rendered, 1);
  EXPECT_EQ(inNode->rendered, 1);
  EXPECT_EQ(skipped->rendered, 0);
  EXPECT_EQ(disabled->rendered, 0);
  EXPECT_TRUE(late->WasRecentlyRendered());
  // A context skipped through the callback is not counted as recently rendered.
  EXPECT_FALSE(skipped->WasRecentlyRendered());
  EXPECT_FALSE(disabled->WasRecentlyRendered());
  // The context rendered last stays current.
  EXPECT_EQ(VisRenderContext_cl::GetCurrentContext(), late.GetPtr());
  // Main context, node slots and main container are shared by every test, so this restores them
  // for the next one.
  main->Activate();
  Vision::Renderer.SetRendererNode(3, nullptr);
  Vision::Renderer.SetRendererNode(1, nullptr);
  mainList->RemoveContext(late);
  mainList->RemoveContext(disabled);
  mainList->RemoveContext(skipped);
}

TEST_F(HeadlessEngine, VisibilityCollectorsHearWhenRenderingEnds) {
  auto* collector = static_cast<VisVisibilityCollector_cl*>(
      VisRenderContext_cl::GetMainRenderContext()->GetVisibilityCollector());
  ASSERT_TRUE(collector);
  // The count is read before the frame, so the check measures exactly one frame.
  int before = collector->getFinishedFrameCount();
  frame();
  // The main context's container (the first renderer node's) is walked
  // once, ending with the notification.
  EXPECT_EQ(collector->getFinishedFrameCount(), before + 1);
  EXPECT_FALSE(collector->hasResults());
}

// The debug interface collects lines, spheres and cones, and the next frame turns them into Lines
// and Triangles commands after a Clear. Input with a NaN end point, a zero cone direction or a
// negative radius adds nothing.
TEST_F(HeadlessEngine, MainContextClearsAndDrawsDebugGeometryOnce) {
  IVRenderInterface* debug = Vision::Renderer.GetDebugRenderInterface();
  VSimpleRenderState_t lineState(VIS_TRANSP_NONE, 0x185);
  debug->DrawLine(hkvVec3(0, 0, 0), hkvVec3(0, 10, 0), VColorRef(255, 0, 0), lineState);
  debug->DrawLine(hkvVec3(0, 0, 0), hkvVec3(NAN, 10, 0), VColorRef(255, 0, 0), lineState);
  debug->RenderSphere(hkvVec3(0, 20, 0), 2.0f, VColorRef(0, 0, 255), VSimpleRenderState_t(1, 0x181), 3, 14);
  debug->RenderCone(hkvVec3(0, 20, 0), hkvVec3(0, 0, -1), 15.0f, 0.5f, VColorRef(0, 0, 255),
                    VSimpleRenderState_t(1, 0x181), 3, 14);
  debug->RenderCone(hkvVec3(0, 20, 0), hkvVec3(0, 0, 0), 15.0f, 0.5f, VColorRef(0, 0, 255),
                    VSimpleRenderState_t(1, 0x181), 3, 14); // no direction: nothing
  debug->RenderSphere(hkvVec3(0, 20, 0), -1.0f, VColorRef(0, 0, 255), VSimpleRenderState_t(1, 0x181), 3, 14);
  const VDrawList& f = frame();
  ASSERT_GE(f.commands.size(), 1u);
  EXPECT_EQ(f.commands[0].type, VDrawCommand::Type::Clear);
  ASSERT_EQ(f.views.size(), 1u);
  EXPECT_EQ(f.views[0].width, 1280);
  int lines = 0, lineVertices = 0, triangleVertices = 0;
  for (const VDrawCommand& c : f.commands) {
    if (c.type == VDrawCommand::Type::Lines) {
      ++lines;
      lineVertices += int(c.debugVertices.size());
      EXPECT_EQ(c.view, 0);
    }
    if (c.type == VDrawCommand::Type::Triangles)
      triangleVertices += int(c.debugVertices.size());
  }
  // Command 0 is the clear, so command 1 is the first line, drawn with its own render state and
  // holding only its 2 vertices.
  EXPECT_EQ(f.commands[1].state, lineState);
  EXPECT_EQ(f.commands[1].debugVertices.size(), 2u);
  // Sphere: 14 x 14 cells, triangles except at the poles, rings and meridians.
  // Cone: 14 segments of side and base triangles, rim and side lines.
  EXPECT_EQ(triangleVertices, (14 * 14 * 2 - 2 * 14) * 3 + 14 * 2 * 3);
  // Worked out: 2 for the one valid line, (392 - 14) x 2 = 756 for the sphere and 56 for the cone,
  // 814 in all. The NaN line adds nothing.
  EXPECT_EQ(lineVertices, 2 + (14 * 14 * 2 - 14) * 2 + 14 * 2 * 2);
  EXPECT_GE(lines, 2);
  // Debug geometry lasts one frame only; the next frame draws none of it.
  EXPECT_EQ(frame().count(VDrawCommand::Type::Lines), 0);
}

TEST_F(HeadlessEngine, RendererSettingsRefuseUnknownValues) {
  WarningLog warnings;
  struct Case {
    int mode;
    bool ok;
  };
  // Modes 7, 8, 0 and 1 are accepted. Modes 3, -1 and 9 are refused; each keeps the earlier value
  // and adds a warning, which gives the 3 checked below.
  for (const Case& c : {Case{7, true}, Case{8, true}, Case{0, true}, Case{1, true}, Case{3, false},
                        Case{-1, false}, Case{9, false}}) {
    int before = Vision::Renderer.GetDefaultTextureFilterMode();
    Vision::Renderer.SetDefaultTextureFilterMode(c.mode);
    EXPECT_EQ(Vision::Renderer.GetDefaultTextureFilterMode(), c.ok ? c.mode : before) << c.mode;
  }
  EXPECT_EQ(warnings.warnings.size(), 3u);
  Vision::Renderer.SetTextureLODBias(-1.0f);
  EXPECT_EQ(Vision::Renderer.GetTextureLODBias(), -1.0f);
  // A NaN bias is ignored and keeps -1, while 100 is clamped to 4.
  Vision::Renderer.SetTextureLODBias(NAN);
  EXPECT_EQ(Vision::Renderer.GetTextureLODBias(), -1.0f);
  Vision::Renderer.SetTextureLODBias(100.0f);
  EXPECT_EQ(Vision::Renderer.GetTextureLODBias(), 4.0f);
  Vision::Renderer.SetUseHardwareOcclusion(true);
  EXPECT_TRUE(Vision::Renderer.GetUseHardwareOcclusion());
  // The frame carries the settings it was drawn with.
  Vision::Renderer.SetDefaultTextureFilterMode(8);
  EXPECT_EQ(frame().textureFilterMode, 8);
  VSmartPtr<VisRendererNode_cl> extra = new VisRendererNode_cl;
  // Slot 16 is refused: the node is not stored, and by then the warning count has reached 5.
  Vision::Renderer.SetRendererNode(16, extra);
  EXPECT_EQ(warnings.warnings.size(), 5u);
  EXPECT_EQ(Vision::Renderer.GetRendererNode(16), nullptr);
  // Resets the bias, which the renderer keeps across tests.
  Vision::Renderer.SetTextureLODBias(0.0f);
}

TEST_F(HeadlessEngine, ScreenshotNeedsAPicture) {
  WarningLog warnings;
  frame();
  // A headless frame leaves no picture behind, so saving fails and warns.
  EXPECT_FALSE(Vision::Renderer.SaveScreenShot());
  EXPECT_TRUE(warnings.saw("no picture"));
}

TEST_F(HeadlessEngine, AnUnpresentedFrameIsDroppedByTheNext) {
  IVRenderInterface* debug = Vision::Renderer.GetDebugRenderInterface();
  debug->DrawLine(hkvVec3(0, 0, 0), hkvVec3(0, 1, 0), VColorRef(255, 0, 0), VSimpleRenderState_t());
  // With nullptr the frame is built but not presented, so it stays pending until the next
  // renderFrame replaces it.
  Vision::Renderer.renderFrame(nullptr); // not presented
  EXPECT_EQ(Vision::Renderer.getPendingFrame().count(VDrawCommand::Type::Lines), 1);
  Vision::Renderer.renderFrame(nullptr);
  // The replacement holds only its own commands: the clear, and none of the previous frame's debug
  // line.
  EXPECT_EQ(Vision::Renderer.getPendingFrame().count(VDrawCommand::Type::Lines), 0);
  EXPECT_EQ(Vision::Renderer.getPendingFrame().count(VDrawCommand::Type::Clear), 1);
}
