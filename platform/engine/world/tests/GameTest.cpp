/*
 * Tests the world's entity lifecycle through Vision::Game with GtEntity, which logs init, de-init,
 * pre-think, think and messages into g_events and counts live instances in g_alive. mHealth is an
 * editor variable with default "100", so creation can show variables being applied before
 * InitFunction. Removal happens in two phases: Remove only flags the entity, and
 * ProcessMessageQueue de-initialises it, detaches its components and drops the world's reference.
 * The fixture resets the world before and after each test and checks that no GtEntity is left
 * alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/core/VModule.h"
#include "engine/core/VSmartPtr.h"
#include "engine/world/IVObjectComponent.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "engine/world/VisVariableList_cl.h"

namespace {
VModule gGameTestModule(0x10100, "GameTestModule", "tests", "", nullptr);

std::vector<std::string> g_events;
int g_alive = 0;

class GtEntity : public VisBaseEntity_cl {
  VTYPE_DECLARE(GtEntity)
public:
  std::int32_t mHealth = 0;
  // Removed when this one thinks / is de-initialised.
  VisBaseEntity_cl* removeOnThink = nullptr;
  VisBaseEntity_cl* removeOnDeInit = nullptr;

  GtEntity() { ++g_alive; }
  ~GtEntity() override { --g_alive; }
  // Registered by V_REGISTER_VARIABLES(GtEntity) below, so CreateEntity's variable string can set
  // mHealth.
  static void GtEntity_BuildVarList(VisVariableList_cl* vars) {
    vars->AddInt("mHealth", &GtEntity::mHealth, "100", "Health");
  }
  void InitFunction() override {
    // create sets the key only after CreateEntity returns, so the key is still empty here; hence
    // "init  42" with two spaces.
    g_events.push_back(std::string("init ") + GetEntityKey() + " " + std::to_string(mHealth));
  }
  void DeInitFunction() override {
    g_events.push_back(std::string("deinit ") + GetEntityKey());
    if (removeOnDeInit)
      removeOnDeInit->Remove();
  }
  void PreThinkFunction() override { g_events.push_back(std::string("prethink ") + GetEntityKey()); }
  void ThinkFunction() override {
    g_events.push_back(std::string("think ") + GetEntityKey());
    if (removeOnThink)
      removeOnThink->Remove();
  }
  void MessageFunction(int id, intptr_t a, intptr_t b) override {
    g_events.push_back(std::string("msg ") + GetEntityKey() + " " + std::to_string(id) + " " +
                       std::to_string(a) + " " + std::to_string(b));
    VisBaseEntity_cl::MessageFunction(id, a, b);
  }
};

class GtComponent : public IVObjectComponent {
  VTYPE_DECLARE(GtComponent)
public:
  void SetOwner(VisTypedEngineObject_cl* owner) override {
    // Logs only detachment, which is how the tests see components leaving an entity.
    if (!owner)
      g_events.push_back("component left");
    IVObjectComponent::SetOwner(owner);
  }
};

struct GameFixture : ::testing::Test {
  void SetUp() override {
    // Clears whatever earlier tests left behind. TearDown does the same and then checks that every
    // GtEntity was freed.
    Vision::DeInitWorld();
    g_events.clear();
  }
  void TearDown() override {
    Vision::DeInitWorld();
    EXPECT_EQ(g_alive, 0);
  }
  GtEntity* create(const char* key, const char* vars = nullptr) {
    auto* e = static_cast<GtEntity*>(Vision::Game.CreateEntity("GtEntity", hkvVec3(1, 2, 3), vars));
    e->SetEntityKey(key);
    return e;
  }
};
} // namespace

VTYPE_IMPLEMENT(GtEntity, VisBaseEntity_cl, &gGameTestModule)
VTYPE_IMPLEMENT(GtComponent, IVObjectComponent, &gGameTestModule)
V_REGISTER_VARIABLES(GtEntity)

TEST_F(GameFixture, CreateEntitySetsVariablesBeforeInit) {
  // "init  42" shows that mHealth was 42, not the default 100, by the time InitFunction ran.
  VisBaseEntity_cl* e = Vision::Game.CreateEntity("GtEntity", hkvVec3(1, 2, 3), "mHealth=42");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->GetPosition() == hkvVec3(1, 2, 3));
  EXPECT_EQ(g_events, (std::vector<std::string>{"init  42"}));
  EXPECT_EQ(Vision::Game.GetEntity(0), e);
  EXPECT_EQ(e->GetRefCount(), 1) << "the game holds the entity";
}

TEST_F(GameFixture, CreateEntityRefusesUnknownAndUnsuitableClasses) {
  WarningCatcher warnings;
  // The null name is refused too. Each of the four refusals gives one warning: an unknown class, a
  // component class and a non-entity object class.
  const char* bad[] = {"NoSuchClass", "GtComponent", "VisObject3D_cl", nullptr};
  for (const char* name : bad)
    EXPECT_EQ(Vision::Game.CreateEntity(name, hkvVec3()), nullptr);
  EXPECT_EQ(warnings.warnings.size(), 4u);
  EXPECT_EQ(Vision::Game.CountEntities(), 0);
}

TEST_F(GameFixture, RemovalIsDeferredToTheMessageQueueStep) {
  GtEntity* a = create("a");
  create("b");
  a->AddComponent(new GtComponent());
  g_events.clear();

  a->Remove();
  // A second Remove on a flagged entity has no extra effect; only one "deinit a" follows. Until
  // the step, a stays listed but is skipped by SearchEntity and by RunThink.
  a->Remove();
  EXPECT_TRUE(a->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
  EXPECT_EQ(Vision::Game.GetEntity(0), a) << "still listed until the step";
  EXPECT_EQ(Vision::Game.SearchEntity("a"), nullptr) << "but not found";
  Vision::Game.RunThink(0.016f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"think b"})) << "and does not think";
  EXPECT_EQ(g_alive, 2);

  g_events.clear();
  Vision::Game.ProcessMessageQueue();
  // De-init runs before the component is detached.
  EXPECT_EQ(g_events, (std::vector<std::string>{"deinit a", "component left"}));
  EXPECT_EQ(g_alive, 1);
  EXPECT_EQ(Vision::Game.GetEntity(0), nullptr);
  EXPECT_EQ(Vision::Game.GetEntityListSize(), 2);

  GtEntity* c = create("c");
  EXPECT_EQ(Vision::Game.GetEntity(0), c) << "a new entity takes the empty slot";
}

TEST_F(GameFixture, RemovalsRequestedOnTheWayAreSafe) {
  GtEntity* a = create("a");
  GtEntity* b = create("b");
  GtEntity* c = create("c");
  // Removal is deferred, so all three still think. c's think flags b, and b's de-init then removes
  // c, which is already flagged. De-init follows slot order a, b, c, and nothing is freed twice.
  a->removeOnThink = a;  // removes itself while thinking
  b->removeOnDeInit = c; // its de-init removes another one
  c->removeOnThink = b;
  g_events.clear();
  Vision::Game.RunThink(0.016f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"think a", "think b", "think c"}));
  g_events.clear();
  Vision::Game.ProcessMessageQueue();
  EXPECT_EQ(g_events, (std::vector<std::string>{"deinit a", "deinit b", "deinit c"}));
  EXPECT_EQ(g_alive, 0);
}

TEST_F(GameFixture, AnEntityHeldElsewhereOutlivesItsRemovalButLeavesTheWorld) {
  // The outside reference keeps the object alive after the step, but it is de-initialised,
  // stripped of its components and out of the entity list until held is released.
  VSmartPtr<GtEntity> held = create("held");
  held->AddComponent(new GtComponent());
  held->Remove();
  Vision::Game.ProcessMessageQueue();
  EXPECT_EQ(g_alive, 1);
  EXPECT_EQ(held->Components().CountValid(), 0);
  EXPECT_EQ(Vision::Game.CountEntities(), 0);
  held = nullptr;
  EXPECT_EQ(g_alive, 0);
}

TEST_F(GameFixture, WhatIsAttachedGoesWithTheEntity) {
  GtEntity* buggy = create("buggy");
  GtEntity* turret = create("turret");
  GtEntity* kept = create("kept");
  // buggy's children are turret and kept; turret's children are fx and loose. kept and loose are
  // detached before removal, so Remove flags only buggy and turret, and fx goes with turret.
  turret->AttachToParent(buggy);
  kept->AttachToParent(buggy);
  VSmartPtr<VisObject3D_cl> fx(new VisObject3D_cl());
  VSmartPtr<VisObject3D_cl> loose(new VisObject3D_cl());
  Vision::Game.registerSceneObject(fx);
  Vision::Game.registerSceneObject(loose);
  fx->AttachToParent(turret);
  loose->AttachToParent(turret);
  fx->AddComponent(new GtComponent());
  loose->DetachFromParent();
  kept->DetachFromParent();
  g_events.clear();

  buggy->Remove();
  EXPECT_TRUE(turret->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
  EXPECT_FALSE(kept->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
  Vision::Game.ProcessMessageQueue();
  // fx is not a GtEntity, so it logs no de-init; only its component leaves. It drops out of the
  // scene object list and loses its parent, so only the test's reference remains.
  EXPECT_EQ(g_events, (std::vector<std::string>{"deinit buggy", "deinit turret", "component left"}));
  EXPECT_EQ(Vision::Game.CountEntities(), 1);
  EXPECT_EQ(Vision::Game.GetSceneObjectCount(), 1) << "the child object left the world";
  EXPECT_EQ(Vision::Game.GetSceneObject(0), loose.GetPtr());
  EXPECT_EQ(fx->GetRefCount(), 1) << "only this test holds it now";
  EXPECT_EQ(fx->GetParent(), nullptr);
}

TEST_F(GameFixture, ThinkLoopsHonourTheirSwitches) {
  GtEntity* a = create("a");
  GtEntity* b = create("b");
  // a skips pre-think and b skips think.
  a->SetPreThinkFunctionStatus(FALSE);
  b->SetThinkFunctionStatus(FALSE);
  g_events.clear();
  Vision::Game.RunPreThink(0.016f);
  Vision::Game.RunThink(0.016f);
  EXPECT_EQ(g_events, (std::vector<std::string>{"prethink b", "think a"}));
}

TEST_F(GameFixture, PostedMessagesWaitForTheStep) {
  GtEntity* a = create("a");
  GtEntity* b = create("b");
  g_events.clear();
  // PostMsg queues for the step, while SendMsg delivers at once. b is flagged before the step, so
  // its queued message is dropped; a's message is delivered before b is de-initialised.
  Vision::Game.PostMsg(a, 7, 1, 2);
  Vision::Game.PostMsg(b, 8, 3, 4);
  Vision::Game.SendMsg(b, 9, 0, 0);
  b->Remove();
  EXPECT_EQ(g_events, (std::vector<std::string>{"msg b 9 0 0"}));
  Vision::Game.ProcessMessageQueue();
  EXPECT_EQ(g_events, (std::vector<std::string>{"msg b 9 0 0", "msg a 7 1 2", "deinit b"}))
      << "no message for an entity that is being removed";
}

TEST_F(GameFixture, SearchesIgnoreCase) {
  GtEntity* a = create("navmesh_L_START");
  a->SetObjectName("player");
  GtEntity* b = create("Enemy");
  GtEntity* c = create("enemy");
  // Key and object name lookups ignore case, and SearchEntities returns every match in slot order.
  EXPECT_EQ(Vision::Game.SearchEntity("NAVMESH_l_start"), a);
  EXPECT_EQ(Vision::Game.SearchEntityByName("Player"), a);
  DynArray_cl<VisBaseEntity_cl*> found(0, nullptr);
  ASSERT_EQ(Vision::Game.SearchEntities("enemy", found), 2);
  EXPECT_EQ(found[0], b);
  EXPECT_EQ(found[1], c);
  EXPECT_EQ(Vision::Game.SearchEntity("nobody"), nullptr);
}

TEST_F(GameFixture, UpdatedEntitiesAreListedOnceUntilTheReset) {
  GtEntity* a = create("a");
  GtEntity* b = create("b");
  Vision::Game.ResetUpdatedEntitiesList();
  a->SetPosition(0, 0, 1);
  // Two changes to a still list it once.
  a->IncOrientation(10, 0, 0);
  EXPECT_EQ(Vision::Game.GetUpdatedEntities(), (std::vector<VisBaseEntity_cl*>{a}));
  b->Remove();
  // b is moved after its removal is requested; when the step frees it, it also leaves the list.
  b->IncPosition(1, 0, 0);
  Vision::Game.ProcessMessageQueue();
  EXPECT_EQ(Vision::Game.GetUpdatedEntities(), (std::vector<VisBaseEntity_cl*>{a}))
      << "freed entities leave the list";
  Vision::Game.ResetUpdatedEntitiesList();
  EXPECT_TRUE(Vision::Game.GetUpdatedEntities().empty());
}

// An entity that goes without the world's removal step takes itself off the
// list of updated entities: the next frame's reset must not touch it.
TEST_F(GameFixture, AnEntityReleasedWithoutTheRemovalStepLeavesTheUpdatedList) {
  // Each case yields an entity outside the world held by one VSmartPtr; leaving the inner scope
  // frees it without Remove or a queue step.
  struct Case {
    const char* name;
    VSmartPtr<GtEntity> (*make)(GameFixture&);
  };
  const Case cases[] = {
      // Made by hand, never in the world (as tools and tests do).
      {"stand-alone", [](GameFixture&) { return VSmartPtr<GtEntity>(new GtEntity()); }},
      // Removed from the world while held elsewhere, then moved again.
      {"moved after its removal",
       [](GameFixture& f) {
         // ProcessMessageQueue takes it out of the world while e still holds it.
         VSmartPtr<GtEntity> e = f.create("removed");
         e->Remove();
         Vision::Game.ProcessMessageQueue();
         return e;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GtEntity* stays = create("stays");
    Vision::Game.ResetUpdatedEntitiesList();
    {
      VSmartPtr<GtEntity> held = c.make(*this);
      EXPECT_EQ(Vision::Game.CountEntities(), 1) << "only the one that stays is in the world";
      held->SetPosition(4, 5, 6);
      stays->IncPosition(1, 0, 0);
      // held moved first, so it is listed ahead of stays.
      EXPECT_EQ(Vision::Game.GetUpdatedEntities(), (std::vector<VisBaseEntity_cl*>{held.GetPtr(), stays}));
    } // the last reference goes, without Remove or a message-queue step
    EXPECT_EQ(g_alive, 1);
    EXPECT_EQ(Vision::Game.GetUpdatedEntities(), (std::vector<VisBaseEntity_cl*>{stays}));
    // The next frame.
    Vision::Game.ProcessMessageQueue();
    Vision::Game.RunUpdateLoop();
    Vision::Game.ResetUpdatedEntitiesList();
    EXPECT_TRUE(Vision::Game.GetUpdatedEntities().empty());
    stays->IncPosition(1, 0, 0);
    EXPECT_EQ(Vision::Game.GetUpdatedEntities(), (std::vector<VisBaseEntity_cl*>{stays}));
    Vision::DeInitWorld();
  }
}

TEST_F(GameFixture, EngineDeInitResetsTheWorld) {
  create("a");
  create("b")->AddComponent(new GtComponent());
  Vision::Game.PostMsg(Vision::Game.GetEntity(0), 1, 0, 0);
  g_events.clear();
  // Init followed by DeInit runs the world service's deInitService, which calls
  // Vision::DeInitWorld.
  ASSERT_TRUE(Vision::Init(VisAppConfig_cl()));
  Vision::DeInit();
  // The posted message is never delivered; each entity is de-initialised, and b's component leaves
  // after b.
  EXPECT_EQ(g_events, (std::vector<std::string>{"deinit a", "deinit b", "component left"}));
  EXPECT_EQ(g_alive, 0);
  // Unlike the removal step, which leaves empty slots, this leaves no slots at all.
  EXPECT_EQ(Vision::Game.GetEntityListSize(), 0);
}

TEST_F(GameFixture, RenderCallsWithoutARendererDoNothing) {
  float x = -1, y = -1;
  // Without a renderer, Project2D reports failure and the draw and light calls return without
  // effect; the update counter still counts.
  EXPECT_FALSE(Vision::Game.Project2D(hkvVec3(1, 2, 3), x, y));
  Vision::Game.DrawSingleLine(hkvVec3(), hkvVec3(1, 0, 0));
  Vision::Game.HandleAllLightSources(0.016f);
  Vision::Game.HandleNodeTransitions();
  std::uint64_t before = Vision::Game.GetUpdateCounter();
  Vision::Game.IncUpdateCounter();
  EXPECT_EQ(Vision::Game.GetUpdateCounter(), before + 1);
}
