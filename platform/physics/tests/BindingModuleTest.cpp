#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BindingFixture.h"
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/time/IVTimer.h"
#include "physics/binding/HavokSyncInfo.h"
#include "physics/binding/vHavokBeforeWorldCreateDataObject_cl.h"
#include "physics/binding/vHavokVisualDebugger.h"
#include "physics/binding/vHavokWorldParams.h"

namespace {

// Writes down which module callback fired, and sets the world up as the
// game does.
class Recorder : public IVisCallbackHandler_cl {
public:
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    VisCallback_cl* s = data ? data->m_pSender : nullptr;
    if (s == &vHavokPhysicsModule::OnBeforeWorldCreated) {
      events.push_back("before world");
      hkpWorldCinfo& info = static_cast<vHavokBeforeWorldCreateDataObject_cl*>(data)->m_worldCinfo;
      gravityGiven = info.m_gravity.z;
      info.setBroadPhaseWorldSize(11000.0f);
      info.m_gravity.set(0, 0, -40);
      info.m_fireCollisionCallbacks = true;
    } else if (s == &vHavokVisualDebugger::OnAddingDefaultViewers) {
      static_cast<vHavokVisualDebuggerDataObject_cl*>(data)->AddDefaultViewer("Vehicles");
    } else {
      events.push_back("other");
    }
  }
  std::vector<std::string> events;
  float gravityGiven = 0;
};

// Callbacks without data name nothing; these tell them apart by registering
// one recorder each.
struct Named : IVisCallbackHandler_cl {
  Named(std::vector<std::string>& log, const char* name) : log(log), name(name) {}
  void OnHandleCallback(IVisCallbackDataObject_cl*) override { log.push_back(name); }
  std::vector<std::string>& log;
  const char* name;
};

} // namespace

class BindingModule : public BindingTest {
protected:
  void beforeInit() override {
    vHavokPhysicsModuleDefaultRuntimeWorldParams.m_fGravityZ = -20.0f;
    vHavokPhysicsModule::OnBeforeInitializePhysics.RegisterCallback(&init);
    vHavokPhysicsModule::OnBeforeWorldCreated.RegisterCallback(&recorder);
    vHavokPhysicsModule::OnAfterDeInitializePhysics.RegisterCallback(&deinit);
    vHavokPhysicsModule::OnFetchPhysicsResults.RegisterCallback(&fetch);
    vHavokVisualDebugger::OnAddingDefaultViewers.RegisterCallback(&recorder);
  }
  void TearDown() override {
    BindingTest::TearDown();
    vHavokPhysicsModuleDefaultRuntimeWorldParams = vHavokPhysicsRuntimeWorldParams();
  }
  std::vector<std::string> log;
  Recorder recorder;
  Named init{log, "init"}, deinit{log, "deinit"}, fetch{log, "fetch"};
};

// The world comes up with the engine: the default parameters go into the
// construction info, the handlers change it, the application steps the
// module; it goes down with the engine.
TEST_F(BindingModule, WorldFollowsTheEngine) {
  EXPECT_EQ(log, std::vector<std::string>{"init"});
  EXPECT_EQ(recorder.events, std::vector<std::string>{"before world"});
  EXPECT_FLOAT_EQ(recorder.gravityGiven, -20.0f);
  hkpWorld* world = module->GetPhysicsWorld();
  ASSERT_NE(world, nullptr);
  EXPECT_FLOAT_EQ(world->getGravity().z, -40.0f);
  EXPECT_TRUE(world->getCinfo().m_fireCollisionCallbacks);
  EXPECT_EQ(m_app->GetPhysicsModule(), module);
  EXPECT_FALSE(module->IsAsynchronous());
  EXPECT_EQ(vHavokVisualDebugger::GetDefaultViewers(), std::vector<std::string>{"Vehicles"});
  EXPECT_EQ(vHavokPhysicsModuleGetSyncInfo().m_pMemoryRouter, nullptr);

  Vision::DeInit();
  EXPECT_EQ(log, (std::vector<std::string>{"init", "deinit"}));
  EXPECT_EQ(module->GetPhysicsWorld(), nullptr);
  EXPECT_EQ(m_app->GetPhysicsModule(), nullptr);
  module->MarkForWrite(); // nothing to mark: no effect
  module->UnmarkForWrite();
}

// The world time moves by whole fixed steps; a fetch without a step is told
// all the same; a paused module does not step. A frame longer than any the
// game timer reports (0.5 s) takes the most steps a frame may and drops the
// rest.
TEST_F(BindingModule, FixedSteps) {
  hkpWorld* world = module->GetPhysicsWorld();
  constexpr int most = vHavokPhysicsModule::MaxStepsPerRun;
  struct Case {
    float frameTime;
    float timeAfter; // in steps
  } cases[] = {
      {Frame, 1}, {Frame, 2},       {Frame / 2, 2},    {Frame / 2, 3},
      {0.0f, 3},  {0.5f, 3 + most}, {Frame, 4 + most}, {2 * Frame, 6 + most},
  };
  int fetches = 0;
  for (const Case& c : cases) {
    module->RunPhysics(c.frameTime);
    module->FetchPhysicsResults();
    ++fetches;
    EXPECT_NEAR(world->getCurrentTime(), c.timeAfter * vHavokPhysicsModule::FixedTimeStep, 1e-5f)
        << c.frameTime;
  }
  EXPECT_EQ(static_cast<int>(std::count(log.begin(), log.end(), "fetch")), fetches);
  module->SetPaused(true);
  module->RunPhysics(Frame);
  EXPECT_NEAR(world->getCurrentTime(), (6 + most) * vHavokPhysicsModule::FixedTimeStep, 1e-5f);
  module->SetPaused(false);
  // The application's frame runs the module too.
  Vision::GetTimer()->SetTimeDifference(Frame);
  m_app->OnUpdateScene();
  Vision::GetTimer()->SetTimeDifference(0.0f);
  EXPECT_GT(world->getCurrentTime(), (6 + most) * vHavokPhysicsModule::FixedTimeStep);
}

// A slow machine's frames, up to the longest the engine's game timer
// reports (0.25 s; the game's 0.12 s), move the world by as much time as
// they last: what a frame leaves of a step carries over, none is dropped.
TEST_F(BindingModule, SlowFramesMoveTheWorldByTheirTime) {
  hkpWorld* world = module->GetPhysicsWorld();
  const float frameTimes[] = {Frame, 0.1f, 0.12f, 0.25f};
  for (const float frameTime : frameTimes) {
    SCOPED_TRACE(frameTime);
    const float start = world->getCurrentTime();
    const int frames = static_cast<int>(3.0f / frameTime + 0.5f);
    for (int i = 0; i < frames; ++i) {
      module->RunPhysics(frameTime);
      module->FetchPhysicsResults();
    }
    // Within the step that may still wait in the carry.
    EXPECT_NEAR(world->getCurrentTime() - start, frames * frameTime, vHavokPhysicsModule::FixedTimeStep);
  }
}

class BindingGroups : public BindingTest {
protected:
  void beforeInit() override {
    // As the game does before the engine's init: no world yet.
    module->MarkForWrite();
    module->SetGroupsCollision(12, 14, false);
    module->UpdateGroupsCollision();
    module->UnmarkForWrite();
  }
};

// Collision groups set before the world exists apply to it; later changes
// apply on UpdateGroupsCollision; pairs are symmetric.
TEST_F(BindingGroups, MatrixReachesTheWorld) {
  const hkpGroupFilter& f = module->GetPhysicsWorld()->getCollisionFilter();
  EXPECT_FALSE(f.isLayerCollisionEnabled(12, 14));
  EXPECT_FALSE(f.isLayerCollisionEnabled(14, 12));
  module->SetGroupsCollision(19, 2, false);
  EXPECT_TRUE(module->GetPhysicsWorld()->getCollisionFilter().isLayerCollisionEnabled(2, 19));
  module->UpdateGroupsCollision();
  EXPECT_FALSE(module->GetPhysicsWorld()->getCollisionFilter().isLayerCollisionEnabled(2, 19));
  module->SetGroupsCollision(12, 14, true);
  module->UpdateGroupsCollision();
  EXPECT_TRUE(module->GetPhysicsWorld()->getCollisionFilter().isLayerCollisionEnabled(14, 12));

  // Through real bodies: a layer-19 box falls through a layer-2 floor.
  boxBody(hkvVec3(0, 0, -0.5f), hkvVec3(20, 20, 1), 5, 2);
  vHavokRigidBody* passes = boxBody(hkvVec3(0, 0, 1), hkvVec3(0.5f, 0.5f, 0.5f), 1, 19);
  vHavokRigidBody* rests = boxBody(hkvVec3(3, 0, 1), hkvVec3(0.5f, 0.5f, 0.5f), 1, 11);
  frame(90);
  EXPECT_LT(ownerOf(passes)->GetPosition().z, -2.0f);
  EXPECT_GT(ownerOf(rests)->GetPosition().z, 0.2f);
}
