/*
 * Rendering of a small world through the main context, with the camera at (-10, 0, 3) looking
 * along +x and slightly down. The WorldRendering fixture builds a ground plate, a box entity at
 * (0, 0, 1) in view, and a sphere entity at x = -100 behind the camera. The tests read the mesh
 * commands of each frame's draw list to check what is drawn, how it is filtered and in what order.
 * They also cover a camera attached to an entity and the chunk culling of one long static mesh.
 * The last test calls the frustum check on its own.
 */
#include <gtest/gtest.h>

#include "HeadlessEngine.h"
#include "engine/render/VisVisibilityCollector_cl.h"
#include "engine/scene/VMeshDrawChunks.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"

namespace {
// A world of a ground plate and two boxes, seen from behind the origin.
class WorldRendering : public HeadlessEngine {
protected:
  void SetUp() override {
    HeadlessEngine::SetUp();
    // The ground is held by a smart pointer because registering it with the game does not replace
    // the fixture's own reference.
    ground = new VisStaticMeshInstance_cl();
    ASSERT_TRUE(ground->SetMeshFile("#box 40 40 0.5"));
    // A plate 0.5 thick centred at z = -0.25 has its top face at z = 0.
    ground->SetPosition(hkvVec3(0, 0, -0.25f));
    Vision::Game.registerSceneObject(ground);
    box = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(0, 0, 1));
    ASSERT_TRUE(box);
    ASSERT_TRUE(box->SetMeshFile("#box 1 1 1"));
    behind = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(-100, 0, 1));
    ASSERT_TRUE(behind->SetMeshFile("#sphere 1"));
    camera()->SetPosition(hkvVec3(-10, 0, 3));
    camera()->SetDirection(hkvVec3(1, 0, -0.2f));
  }
  void TearDown() override {
    // The fixture's reference is dropped before the world is torn down.
    ground = nullptr;
    Vision::DeInitWorld();
    HeadlessEngine::TearDown();
  }
  static VisContextCamera_cl* camera() { return VisRenderContext_cl::GetMainRenderContext()->GetCamera(); }

  VSmartPtr<VisStaticMeshInstance_cl> ground;
  VisBaseEntity_cl* box = nullptr;
  VisBaseEntity_cl* behind = nullptr;
};
} // namespace

TEST_F(WorldRendering, DrawsWhatTheMainCameraCanSee) {
  const VDrawList& f = frame();
  // The sphere at x = -100 is behind the camera and is left out; the ground is drawn before the
  // box.
  EXPECT_EQ(f.getMeshNames(), (std::vector<std::string>{"#box 40 40 0.5", "#box 1 1 1"}));
  std::vector<const VDrawCommand*> meshes;
  for (const VDrawCommand& c : f.commands) {
    if (c.type == VDrawCommand::Type::Mesh)
      meshes.push_back(&c);
  }
  ASSERT_EQ(meshes.size(), 2u);
  // The colour tells static mesh instances and entity meshes apart.
  EXPECT_EQ(meshes[0]->color, VisRenderContext_cl::staticMeshColor);
  EXPECT_EQ(meshes[1]->color, VisRenderContext_cl::entityMeshColor);
  // The entity's placement travels with the command.
  EXPECT_EQ(meshes[1]->transform[12], 0.0f);
  EXPECT_EQ(meshes[1]->transform[14], 1.0f);
  EXPECT_EQ(meshes[0]->view, 0);

  // Turned around, the camera sees the sphere only (and part of the ground).
  camera()->SetDirection(hkvVec3(-1, 0, 0));
  EXPECT_EQ(frame().getMeshNames(), (std::vector<std::string>{"#box 40 40 0.5", "#sphere 1"}));
}

TEST_F(WorldRendering, HiddenAndRemovedEntitiesAreNotDrawn) {
  // The box's bitmask 0x2 ANDed with the filter 0x1 gives 0, so the box is hidden; the full mask
  // shows it again.
  box->SetVisibleBitmask(0x2);
  VisRenderContext_cl::GetMainRenderContext()->SetRenderFilterMask(0x1);
  EXPECT_EQ(frame().getMeshNames(), std::vector<std::string>{"#box 40 40 0.5"});
  VisRenderContext_cl::GetMainRenderContext()->SetRenderFilterMask(0xFFFFFFFFu);
  EXPECT_EQ(frame().getMeshNames().size(), 2u);
  box->Remove();
  EXPECT_EQ(frame().getMeshNames(), std::vector<std::string>{"#box 40 40 0.5"});
}

TEST_F(WorldRendering, TheCameraFollowsTheEntityItIsAttachedTo) {
  VisContextCamera_cl* cam = camera();
  // The camera keeps the offset (-5, 0, 0) from the entity, so moving the box to (20, 0, 1) puts
  // the camera at (15, 0, 1).
  cam->AttachToEntity(box, hkvVec3(-5, 0, 0));
  box->SetPosition(hkvVec3(20, 0, 1));
  EXPECT_TRUE(cam->GetPosition().isEqual(hkvVec3(15, 0, 1)));
  // A yaw of 90 degrees turns the offset to (0, -5, 0), giving (20, -5, 1), and turns the forward
  // direction to +y.
  box->SetOrientation(90.0f, 0.0f, 0.0f);
  EXPECT_TRUE(cam->GetPosition().isEqual(hkvVec3(20, -5, 1), 1e-4f));
  EXPECT_TRUE(cam->getForward().isEqual(hkvVec3(0, 1, 0), 1e-4f));
  // The entity is straight ahead, in the middle of the screen.
  float x = 0, y = 0;
  // A point 3 m ahead along +y lies on the view axis, so it projects to the centre of the
  // 1280-wide screen.
  EXPECT_TRUE(Vision::Game.Project2D(box->GetPosition() + hkvVec3(0, 3, 0), x, y));
  EXPECT_NEAR(x, 640.0f, 1e-2f);
  EXPECT_NEAR(y, 360.0f, 1e-2f);
  cam->AttachToEntity(nullptr, hkvVec3());
  EXPECT_EQ(cam->GetParent(), nullptr);
  // Removing the entity leaves the camera where it was.
  cam->AttachToEntity(box, hkvVec3(0, 0, 0));
  box->Remove();
  // The camera is expected to let go of the entity only once the message queue has been processed.
  Vision::Game.ProcessMessageQueue();
  EXPECT_EQ(cam->GetParent(), nullptr);
  EXPECT_EQ(VisRenderContext_cl::GetMainRenderContext()->GetCamera(), cam);
}

TEST_F(WorldRendering, GameDebugLinesShowInTheNextFrameOnly) {
  Vision::Game.DrawSingleLine(hkvVec3(0, 0, 0), hkvVec3(0, 0, 10), VColorRef(255, 0, 0));
  VSimpleRenderState_t state(VIS_TRANSP_NONE, 0x185);
  Vision::Game.DrawSingleLine(hkvVec3(0, 0, 0), hkvVec3(10, 0, 0), VColorRef(0, 255, 0), &state);
  const VDrawList& f = frame();
  EXPECT_EQ(f.count(VDrawCommand::Type::Lines), 2);
  EXPECT_EQ(frame().count(VDrawCommand::Type::Lines), 0);
}

namespace {
// A flat strip along +x from the origin, `length` metres long and 16 m
// wide, of squares of 4 m (two triangles each).
VSmartPtr<VBaseMesh> strip(float length) {
  // For 2000 m this gives 500 columns and 4 rows: 501 x 5 vertices with y from -8 to 8, and 4000
  // triangles.
  const int columns = int(length / 4.0f), rows = 4;
  std::vector<hkvVec3> positions;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c)
      positions.emplace_back(float(c) * 4.0f, float(r) * 4.0f - 8.0f, 0.0f);
  std::vector<std::uint32_t> indices;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // a is the corner of the cell, b the corner next along x, d the corner next along y and e
      // the one diagonal to a. For 500 columns, cell (0, 0) gives a=0, b=1, d=501, e=502.
      const std::uint32_t a = std::uint32_t(r * (columns + 1) + c), b = a + 1, d = a + std::uint32_t(columns + 1),
                          e = d + 1;
      indices.insert(indices.end(), {a, b, e, a, e, d});
    }
  }
  VSmartPtr<VBaseMesh> mesh = new VBaseMesh();
  mesh->SetFilename("strip");
  EXPECT_TRUE(mesh->SetData(std::move(positions), {}, {}, std::move(indices)));
  return mesh;
}
} // namespace

// A road of 2 km: only the chunks of it in view are drawn, and nothing of
// what is drawn lies outside the view.
TEST_F(WorldRendering, ALongStaticMeshIsDrawnOnlyWhereTheViewSeesIt) {
  // The road runs from x = -20 to 1980 and lies 0.1 m above the ground plate.
  VSmartPtr<VisStaticMeshInstance_cl> road = new VisStaticMeshInstance_cl();
  VSmartPtr<VBaseMesh> mesh = strip(2000.0f);
  road->SetMesh(mesh);
  road->SetPosition(hkvVec3(-20, 0, 0.1f));
  Vision::Game.registerSceneObject(road);
  ASSERT_NE(mesh->GetDrawChunks(), nullptr);
  // A far plane at 600 m means no single view can reach half of the 2000 m road.
  VisRenderContext_cl::GetMainRenderContext()->SetClipPlanes(0.2f, 600.0f);
  struct Case {
    const char* name;
    hkvVec3 at, direction;
  };
  const Case cases[] = {
      {"along the road from its start", {-25, 0, 3}, {1, 0, -0.1f}},
      {"across it half-way", {980, -40, 3}, {0, 1, -0.1f}},
      {"back from its end", {1990, 0, 3}, {-1, 0, -0.1f}},
  };
  for (const Case& c : cases) {
    camera()->SetPosition(c.at);
    camera()->SetDirection(c.direction);
    const VDrawList& f = frame();
    const VRenderView& view = f.views[0];
    int drawn = 0;
    for (const VDrawCommand& cmd : f.commands) {
      if (cmd.type != VDrawCommand::Type::Mesh || cmd.mesh != mesh)
        continue;
      const std::vector<std::uint32_t>& indices = mesh->GetDrawIndices();
      VBoundingBox box;
      // The box around the triangles of just this command, moved by the road's position, must pass
      // the frustum test. This shows no chunk outside the view is drawn.
      for (int i = cmd.firstIndex; i < cmd.firstIndex + cmd.indexCount; ++i)
        box.expandToInclude(mesh->GetPositions()[indices[std::size_t(i)]] + road->GetPosition());
      EXPECT_TRUE(VisVisibilityCollector_cl::mayBeVisible(view, box.m_vMin, box.m_vMax)) << c.name;
      drawn += cmd.indexCount / 3;
    }
    EXPECT_GT(drawn, 0) << c.name;
    // The far clip ends the view 600 m on: well before half the road.
    EXPECT_LT(drawn, mesh->GetTriangleCount() / 2) << c.name;
    // Most of the chunks that were tested must have been culled.
    EXPECT_GT(f.stats.chunksCulled, f.stats.chunksTested / 2) << c.name;
  }
  road = nullptr;
}

TEST_F(WorldRendering, OpaqueSurfacesAreDrawnNearestFirst) {
  box->Remove();
  behind->Remove();
  // The queue is processed so the removed entities are gone before the boxes are created.
  Vision::Game.ProcessMessageQueue();
  // Boxes are created out of distance order, so the check below shows a sort by distance rather
  // than by creation.
  for (float x : {30.0f, 10.0f, 20.0f}) {
    VisBaseEntity_cl* e = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(x, 0, 1));
    ASSERT_TRUE(e->SetMeshFile("#box 1 1 1"));
  }
  camera()->SetPosition(hkvVec3(0, 0, 3));
  camera()->SetDirection(hkvVec3(1, 0, -0.1f));
  std::vector<float> order;
  for (const VDrawCommand& c : frame().commands) {
    if (c.type == VDrawCommand::Type::Mesh)
      order.push_back(c.transform[12]);
  }
  // The ground plate around the camera first (it is nearest), then the
  // boxes by their distance.
  EXPECT_EQ(order, (std::vector<float>{0.0f, 10.0f, 20.0f, 30.0f}));
}

TEST(VisibilityTest, BoxesOutsideTheViewAreCulled) {
  // The frustum check is exercised on its own, with no fixture world: 90 degrees of view, a far
  // plane at 100 and a default camera that the cases treat as looking along +x from the origin.
  VSmartPtr<VisRenderContext_cl> context = new VisRenderContext_cl();
  context->SetCamera(new VisContextCamera_cl());
  context->SetFOV(90.0f);
  context->SetClipPlanes(1.0f, 100.0f);
  context->SetViewport(0, 0, 100, 100);
  VRenderView view = context->makeView();
  struct Case {
    hkvVec3 min, max;
    bool visible;
  };
  // At x = 10 a 90-degree view reaches y = 10. So the box from y = 8 to 12 touches the edge and
  // may be visible, while the one from y = 20 to 22 lies wholly outside it. A box with min above
  // max is expected to count as visible.
  const Case cases[] = {
      {{9, -1, -1}, {11, 1, 1}, true},     // ahead
      {{-11, -1, -1}, {-9, 1, 1}, false},  // behind
      {{9, 20, -1}, {11, 22, 1}, false},   // far to the left
      {{9, 8, -1}, {11, 12, 1}, true},     // touching the left edge
      {{150, -1, -1}, {151, 1, 1}, false}, // beyond the far plane
      {{-1, -1, -1}, {1, 1, 1}, true},     // around the camera
      {{1, 1, 1}, {0, 0, 0}, true},        // empty: no extent to test
  };
  for (const Case& c : cases)
    EXPECT_EQ(VisVisibilityCollector_cl::mayBeVisible(view, c.min, c.max), c.visible)
        << c.min.x << " " << c.min.y;
}
