/*
 * Tests that scene draw participants registered with the renderer are called in render order for
 * each view of a frame, that the geometry they add lands in the frame's draw list, and that
 * adding, moving and removing registrations shows in the next frame, even when done during
 * drawing. Painter appends its name to a log shared by every painter of a test and keeps its own
 * record of views and cameras. The fixture owns the painters and unregisters all of them before
 * the engine's teardown, while they are still alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessEngine.h"
#include "engine/render/IVisSceneDrawParticipant.h"
#include "engine/render/VisRenderContext_cl.h"

namespace {
// Draws one labelled triangle per view and notes what it was given.
struct Painter : IVisSceneDrawParticipant {
  std::string name;
  // Shared with every painter of the fixture, so the order of calls across painters can be
  // checked.
  std::vector<std::string>* log;
  std::vector<int> views;
  std::vector<hkvVec3> cameras;
  // When set, this painter unregisters that participant from inside its own drawScene, while the
  // frame is still calling participants.
  IVisSceneDrawParticipant* removeOnDraw = nullptr;
  Painter(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  void drawScene(VSceneDrawContext& ctx) override {
    log->push_back(name);
    views.push_back(ctx.view);
    cameras.push_back(ctx.viewInfo->cameraPos);
    if (removeOnDraw)
      Vision::Renderer.RemoveSceneDrawParticipant(removeOnDraw);
    VDrawCommand& c = ctx.addGeometry();
    c.label = name;
    c.itemCount = 3;
    c.geometry.resize(3);
    // Additive and without depth write, so the test can read this exact state back from the frame
    // record.
    c.state = VSimpleRenderState_t(VIS_TRANSP_ADDITIVE, RENDERSTATEFLAG_NODEPTHWRITE);
  }
};

class SceneDrawParticipants : public HeadlessEngine {
protected:
  void TearDown() override {
    // Removes every painter, including ones a test has already unregistered itself.
    for (Painter* p : painters)
      Vision::Renderer.RemoveSceneDrawParticipant(p);
    HeadlessEngine::TearDown();
  }
  Painter& add(const char* name, int order) {
    // owned keeps each painter alive; painters keeps the same pointers in order of addition for
    // TearDown.
    owned.emplace_back(std::make_unique<Painter>(name, &log));
    painters.push_back(owned.back().get());
    Vision::Renderer.AddSceneDrawParticipant(owned.back().get(), order);
    return *owned.back();
  }
  std::vector<std::string> log;
  std::vector<std::unique_ptr<Painter>> owned;
  std::vector<Painter*> painters;
};
} // namespace

TEST_F(SceneDrawParticipants, DrawInRenderOrderIntoTheFrameRecord) {
  add("particles", VRenderOrder::PARTICLES);
  add("decals", VRenderOrder::DECALS);
  add("later decals", VRenderOrder::DECALS);
  const VDrawList& f = frame();
  // Lower orders draw first, and the two DECALS painters keep the order in which they were added.
  EXPECT_EQ(log, (std::vector<std::string>{"decals", "later decals", "particles"}));
  std::vector<const VDrawCommand*> geometry = f.getGeometry();
  ASSERT_EQ(geometry.size(), 3u);
  const VDrawCommand* particles = f.getGeometry("particles").at(0);
  EXPECT_EQ(particles->itemCount, 3);
  // With only the main context the single view is view 0.
  EXPECT_EQ(particles->view, 0);
  EXPECT_EQ(particles->state.GetTransparency(), VIS_TRANSP_ADDITIVE);
  // After the world's clear and before nothing else of the scene is lost.
  EXPECT_EQ(f.commands.front().type, VDrawCommand::Type::Clear);
  EXPECT_EQ(f.count(VDrawCommand::Type::Geometry), 3);
}

TEST_F(SceneDrawParticipants, AreCalledForEveryViewWithItsCamera) {
  Painter& p = add("p", 0);
  VSmartPtr<VisRenderContext_cl> second = new VisRenderContext_cl();
  second->SetCamera(new VisContextCamera_cl());
  second->GetCamera()->SetPosition(hkvVec3(5, 6, 7));
  second->SetRenderPriority(10.0f);
  Vision::Renderer.GetMainRenderContextContainer()->AddContext(second);
  const VDrawList& f = frame();
  ASSERT_EQ(p.views.size(), 2u);
  // Each context gets its own view index, and the painter sees both, one of them with the second
  // camera at (5, 6, 7).
  EXPECT_NE(p.views[0], p.views[1]);
  EXPECT_EQ(f.views.size(), 2u);
  bool sawSecond = false;
  for (const hkvVec3& c : p.cameras)
    sawSecond = sawSecond || (c.x == 5 && c.y == 6 && c.z == 7);
  EXPECT_TRUE(sawSecond);
  Vision::Renderer.GetMainRenderContextContainer()->RemoveContext(second);
}

TEST_F(SceneDrawParticipants, RegistrationChangesTakeEffectAtOnce) {
  Painter& a = add("a", 1);
  Painter& b = add("b", 2);
  // A second registration moves a participant instead of adding it twice.
  Vision::Renderer.AddSceneDrawParticipant(&a, 3);
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
  // A participant that removes a later one while drawing: the later one is
  // not called any more.
  log.clear();
  // b draws first at order 2 and unregisters a before the frame reaches it.
  b.removeOnDraw = &a;
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"b"}));
  EXPECT_FALSE(Vision::Renderer.HasSceneDrawParticipant(&a));
  Vision::Renderer.RemoveSceneDrawParticipant(&b);
  log.clear();
  frame();
  // Both painters are unregistered, so nothing is called.
  EXPECT_TRUE(log.empty());
}
