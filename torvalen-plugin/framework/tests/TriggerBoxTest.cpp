// The trigger box: enter, stay and leave of bodies moving through each shape,
// once-only boxes, removed entities, the multiplayer behaviours and the
// activity window along the track.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelBaseEntityDataObject.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelTriggerBox.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpMotion.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelPlayerProperty.h"
#include "players/VantelSectorMapper.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelHavokRigidBody.h"

namespace {
// Used as the Havok layer both for a box of layer All and for a Custom box that should not see a
// shot.
constexpr int TriggerBoxLayer = 19; // the TriggerBox layer's collision group

// Writes "enter K", "stay K", "leave K" for the box's callbacks.
struct BoxEvents : IVisCallbackHandler_cl {
  // Listens to the box's enter, stay and leave events until it is destroyed, so it must be
  // destroyed while the box still exists.
  explicit BoxEvents(VantelTriggerBox* box) : box(box) {
    box->enterCallback.RegisterCallback(this);
    box->stayCallback.RegisterCallback(this);
    box->leaveCallback.RegisterCallback(this);
  }
  ~BoxEvents() override {
    box->enterCallback.DeregisterCallback(this);
    box->stayCallback.DeregisterCallback(this);
    box->leaveCallback.DeregisterCallback(this);
  }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    // Any sender other than the enter and stay events is logged as a leave.
    const char* what = data->m_pSender == &box->enterCallback  ? "enter "
                       : data->m_pSender == &box->stayCallback ? "stay "
                                                               : "leave ";
    // Expects the box's events to carry a VantelBaseEntityDataObject, and logs the key of the
    // entity it names.
    list.push_back(what +
                   std::string(static_cast<VantelBaseEntityDataObject*>(data)->mEntity->GetObjectKey()));
  }
  // Hands over the events logged so far and empties the list, so each check sees only the events
  // of one step.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(list);
    return out;
  }
  VantelTriggerBox* box;
  std::vector<std::string> list;
};

class TriggerBoxTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The application and the global managers are in place before the Havok plugin is loaded and
    // Vision is initialised; collision groups are set up only after that initialisation.
    m_app = new VisionApp_cl("trigger box test");
    Vision::SetApplication(m_app);
    HavokManager::sGlobalManager = &m_havok;
    VantelStateMachine::sGlobalManager = &states;
    VantelPlayerManager::sGlobalManager = &players;
    VantelSectorMapper::sGlobalManager = &sectors;
    ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("vHavok")) << VisPluginManager_cl::getLastError();
    ASSERT_TRUE(Vision::Init(VisAppConfig_cl()));
    HavokManager::setupCollisionGroups();
  }
  // Undoes SetUp's steps in reverse order.
  void TearDown() override {
    Vision::DeInitWorld();
    Vision::DeInit();
    VisPluginManager_cl::UnloadAllEnginePlugins();
    VantelSectorMapper::sGlobalManager = nullptr;
    VantelPlayerManager::sGlobalManager = nullptr;
    VantelStateMachine::sGlobalManager = nullptr;
    HavokManager::sGlobalManager = nullptr;
    Vision::SetApplication(nullptr);
  }

  // Creates an owner entity keyed "box" at `at` and attaches a trigger box of the given shape;
  // AddComponent must return 1 for the attachment to count as successful.
  VantelTriggerBox* box(int shape, const hkvVec3& at = hkvVec3(0, 0, 0)) {
    auto* owner = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", at));
    owner->SetEntityKey("box");
    auto* b = new VantelTriggerBox();
    b->mShape = shape;
    EXPECT_EQ(owner->AddComponent(b), 1);
    return b;
  }
  // A 1 m cube that the test moves around (keyframed: no gravity).
  VantelBaseEntity* mover(const char* key, const hkvVec3& at,
                          CollisionLayer::Enum layer = CollisionLayer::PlayerVehicle) {
    auto* e = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", at));
    e->SetEntityKey(key);
    auto* rb = new VantelHavokRigidBody();
    rb->mCollisionLayer = layer;
    rb->InitBoxRb(hkvVec3(1, 1, 1), hkvVec3(1, 1, 1),
                  vHavokRigidBody::InitTemplate{hkpMotion::MOTION_KEYFRAMED, -1, 1.0f});
    EXPECT_EQ(e->AddComponent(rb), 1);
    return e;
  }
  static void moveTo(VantelBaseEntity* e, const hkvVec3& at) {
    // Moves the rigid body as well as the entity, so the physics query and the entity's position
    // agree.
    auto* rb = e->Components().GetComponentOfType<VantelHavokRigidBody>();
    rb->SetPosition(at);
    e->SetPosition(at);
  }
  // Runs one 1/60 s physics step, fetches its results and processes queued messages, so that the
  // box's next tick works from the new positions.
  void physicsFrame() {
    vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
    module->RunPhysics(1.0f / 60.0f);
    module->FetchPhysicsResults();
    Vision::Game.ProcessMessageQueue();
  }
  static void makePlayer(VantelBaseEntity* e, PlayerNumber::Enum player) {
    // Gives the entity a player property so the player manager and the multiplayer behaviours
    // treat it as that player's vehicle.
    VantelPlayerProperty* p = VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(
        VantelBaseEntity::findOrCreateCompoundInterface(e));
    p->playerNumber = player;
    p->belongsToPlayer = true;
  }

  VisionApp_cl* m_app = nullptr;
  HavokManager m_havok;
  VantelStateMachine states;
  VantelSectorMapper sectors;
  VantelPlayerManager players;
  MessageCapture capture;
};
} // namespace

// A cube moved step by step through each shape (sphere of radius 5, box of
// 20 x 10 x 5, prism with its apex edge on the z axis opening along +y).
TEST_F(TriggerBoxTest, EnterStayLeaveForEachShape) {
  // With the default box (half sizes 10, 5, 2.5) the step at (8, -3, 0) is still inside, but it
  // lies about 8.5 m from the centre, beyond the sphere's radius 5, and at negative y, behind the
  // prism's apex; so only the box reports a stay there and a leave one step later.
  const hkvVec3 path[] = {{0, -30, 0}, {0, 2, 0}, {0, 3, 0}, {8, -3, 0}, {0, 30, 0}};
  struct Case {
    int shape;
    std::vector<std::vector<std::string>> events; // per step of the path
  };
  const Case cases[] = {
      {VantelTriggerBox::Sphere, {{}, {"enter cube"}, {"stay cube"}, {"leave cube"}, {}}},
      {VantelTriggerBox::Box, {{}, {"enter cube"}, {"stay cube"}, {"stay cube"}, {"leave cube"}}},
      {VantelTriggerBox::Triangle3D, {{}, {"enter cube"}, {"stay cube"}, {"leave cube"}, {}}},
  };
  for (const Case& c : cases) {
    VantelTriggerBox* b = box(c.shape);
    {
      BoxEvents events(b);
      VantelBaseEntity* cube = mover("cube", path[0]);
      for (std::size_t i = 0; i < std::size(path); ++i) {
        moveTo(cube, path[i]);
        physicsFrame();
        b->tick();
        EXPECT_EQ(events.take(), c.events[i]) << "shape " << c.shape << " step " << i;
      }
    }
    // Each shape starts from an empty world, so the previous case's cube and box cannot produce
    // events.
    Vision::DeInitWorld();
  }
}

// A named collision layer decides at run time which bodies the box notices;
// the four Havok values count only with "Custom".
TEST_F(TriggerBoxTest, TheCollisionLayerDecidesWhatTheBoxSees) {
  struct Case {
    const char* what;
    int boxLayer;
    int havokLayer;
    CollisionLayer::Enum body;
    bool seen;
  };
  // Only the Custom cases use havokLayer to decide what is seen; the other cases pass a value
  // that, per the comment above, does not count.
  const Case cases[] = {
      {"a buggy in a TriggerBox box", CollisionLayer::TriggerBox, 1, CollisionLayer::PlayerVehicle, true},
      {"a shot in a TriggerBox box", CollisionLayer::TriggerBox, 1, CollisionLayer::PlayerShot, false},
      {"debris in a TriggerBox box", CollisionLayer::TriggerBox, 1, CollisionLayer::Debris, false},
      {"a shot in a box of layer All", CollisionLayer::All, TriggerBoxLayer, CollisionLayer::PlayerShot, true},
      {"a shot in a Custom box on Havok layer 1", CollisionLayer::Custom, 1, CollisionLayer::PlayerShot, true},
      {"a shot in a Custom box on the TriggerBox group", CollisionLayer::Custom, TriggerBoxLayer,
       CollisionLayer::PlayerShot, false},
  };
  for (const Case& c : cases) {
    auto* owner = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
    auto* b = new VantelTriggerBox();
    b->mCollisionLayer = c.boxLayer;
    b->mHavokCollisionLayer = c.havokLayer;
    ASSERT_EQ(owner->AddComponent(b), 1);
    {
      BoxEvents events(b);
      // The body is created on top of the box, so a box that notices it reports an enter on the
      // first tick.
      mover("body", hkvVec3(0, 0, 0), c.body);
      physicsFrame();
      b->tick();
      EXPECT_EQ(events.take(), c.seen ? std::vector<std::string>{"enter body"} : std::vector<std::string>{})
          << c.what;
    }
    Vision::DeInitWorld();
  }
}

TEST_F(TriggerBoxTest, OnceOnlyBoxEndsWithItsFirstEnter) {
  VantelTriggerBox* b = box(VantelTriggerBox::Box);
  b->mTriggerOnlyOnce = TRUE;
  BoxEvents events(b);
  VantelBaseEntity* one = mover("one", hkvVec3(0, 0, 0));
  // Both cubes start inside the box, yet only "one" is reported, and the box then leaves the
  // registration.
  mover("two", hkvVec3(2, 0, 0));
  physicsFrame();
  b->tick();
  EXPECT_EQ(events.take(), std::vector<std::string>{"enter one"});
  EXPECT_FALSE(b->isRegistered());
  moveTo(one, hkvVec3(0, 40, 0));
  physicsFrame();
  // Fires the frame event instead of calling tick, so only a still registered box could react to
  // "one" leaving.
  Vantel::fireWithoutData(Vantel::VantelCallback3);
  EXPECT_TRUE(events.take().empty());
}

TEST_F(TriggerBoxTest, AnEntityRemovedInsideLeavesWithoutEvent) {
  VantelTriggerBox* b = box(VantelTriggerBox::Box);
  BoxEvents events(b);
  VantelBaseEntity* cube = mover("cube", hkvVec3(0, 0, 0));
  physicsFrame();
  b->tick();
  EXPECT_EQ(events.take(), std::vector<std::string>{"enter cube"});
  // The cube is removed while inside: the next tick logs no leave and its list of entities inside
  // is empty.
  cube->Remove();
  physicsFrame();
  b->tick();
  EXPECT_TRUE(events.take().empty());
  EXPECT_TRUE(b->getEntitiesInside().empty());
}

// In a multiplayer game a LastPlayerToEnter box waits until the players have
// alternated; BothPlayersInZone until every living player is inside.
TEST_F(TriggerBoxTest, MultiplayerBehaviours) {
  // Multiplayer is set on the fixture's machine before any box exists, so every case runs as a
  // multiplayer game.
  states.setState(VantelStates::Multiplayer);
  struct Case {
    int behaviour;
    std::vector<std::string> afterPlayer1, afterPlayer2;
  };
  // Default reports player 1 at once; the other two behaviours stay silent until player 2 is
  // inside too, and then report player 1 with a stay although no enter was logged for it.
  const Case cases[] = {
      {VantelTriggerBox::Default, {"enter p1"}, {"enter p2", "stay p1"}},
      {VantelTriggerBox::LastPlayerToEnter, {}, {"enter p2", "stay p1"}},
      {VantelTriggerBox::BothPlayersInZone, {}, {"enter p2", "stay p1"}},
  };
  for (const Case& c : cases) {
    VantelTriggerBox* b = box(VantelTriggerBox::Box);
    b->mTriggerBehaviour = c.behaviour;
    {
      BoxEvents events(b);
      VantelBaseEntity* p1 = mover("p1", hkvVec3(0, 0, 0));
      VantelBaseEntity* p2 = mover("p2", hkvVec3(0, 40, 0));
      makePlayer(p1, PlayerNumber::Player1);
      makePlayer(p2, PlayerNumber::Player2);
      ASSERT_TRUE(players.initPlayer(PlayerNumber::Player1, p1));
      ASSERT_TRUE(players.initPlayer(PlayerNumber::Player2, p2));
      physicsFrame();
      b->tick();
      EXPECT_EQ(events.take(), c.afterPlayer1) << c.behaviour;
      // Player 2 starts 40 m away along y, outside the box, and comes in here.
      moveTo(p2, hkvVec3(2, 0, 0));
      physicsFrame();
      b->tick();
      std::vector<std::string> seen = events.take(); // in the physics query's order
      // Sorted because the physics query returns the bodies in no fixed order.
      std::sort(seen.begin(), seen.end());
      EXPECT_EQ(seen, c.afterPlayer2) << c.behaviour;
      // The players are removed from the player manager before DeInitWorld destroys their
      // entities.
      players.deInitPlayer(PlayerNumber::Player1, p1);
      players.deInitPlayer(PlayerNumber::Player2, p2);
    }
    Vision::DeInitWorld();
  }
}

// A static box on a 1000 m track sleeps while the players' progress is
// outside its window of 35 m plus its largest half size on either side.
TEST_F(TriggerBoxTest, StaticBoxSleepsOutsideItsWindow) {
  // Ten sectors of 100 m along x, each 20 m wide, give a 1000 m track, so a box at x = 500 sits at
  // progress 0.5.
  for (int i = 0; i < 10; ++i)
    sectors.appendSector(hkvVec2(i * 100.0f, -10), hkvVec2(i * 100.0f + 100.0f, -10),
                         hkvVec2(i * 100.0f + 100.0f, 10), hkvVec2(i * 100.0f, 10));
  VantelTriggerBox* b = box(VantelTriggerBox::Box, hkvVec3(500, 0, 0));
  // The window is 35 m plus the largest half size 10 on each side: (500 - 45) / 1000 = 0.455 and
  // (500 + 45) / 1000 = 0.545.
  EXPECT_NEAR(b->getWindowStart(), 0.455f, 1e-4f);
  EXPECT_NEAR(b->getWindowEnd(), 0.545f, 1e-4f);
  BoxEvents events(b);
  mover("cube", hkvVec3(500, 0, 0));
  physicsFrame();
  struct Step {
    float progress;
    bool active;
    std::vector<std::string> events;
  };
  // At 0.6 the box sleeps and forgets the cube without a leave, so returning to 0.5 reports a
  // fresh enter.
  const Step steps[] = {{0.3f, false, {}},
                        {0.46f, true, {"enter cube"}},
                        {0.5f, true, {"stay cube"}},
                        {0.6f, false, {}}, // asleep: forgotten without a leave
                        {0.5f, true, {"enter cube"}}};
  for (const Step& s : steps) {
    // Both players are given the same progress, so the window check does not depend on which
    // player is ahead.
    players.setProgress(s.progress, s.progress);
    b->tick();
    EXPECT_EQ(b->isActive(), s.active) << s.progress;
    EXPECT_EQ(events.take(), s.events) << s.progress;
  }
  // Off the sector map a box is always awake.
  VantelTriggerBox* off = box(VantelTriggerBox::Box, hkvVec3(500, 300, 0));
  EXPECT_FLOAT_EQ(off->getWindowStart(), -1.0f);
}

TEST_F(TriggerBoxTest, ArchiveRoundTripAndWrongVersion) {
  VantelTriggerBox* b = box(VantelTriggerBox::Triangle3D);
  b->mRadius = 7.0f;
  b->mTriggerBehaviour = VantelTriggerBox::BothPlayersInZone;
  b->mDebugColor = VColorRef(1, 2, 3, 4);
  std::vector<unsigned char> bytes;
  {
    VMemoryOutStream out;
    VArchive ar(&out, "test");
    b->Serialize(ar);
    ar.Close();
    bytes = out.TakeData();
  }
  auto read = [&](VantelTriggerBox& into) {
    VMemoryInStream in(bytes.data(), bytes.size());
    VArchive ar(&in, "test");
    into.Serialize(ar);
    return ar.Close();
  };
  // Reads into a box that has no owner entity, so the restored values can only come from the
  // archive.
  VantelTriggerBox copy;
  ASSERT_TRUE(read(copy));
  EXPECT_EQ(copy.mShape, VantelTriggerBox::Triangle3D);
  EXPECT_FLOAT_EQ(copy.mRadius, 7.0f);
  EXPECT_EQ(copy.mTriggerBehaviour, VantelTriggerBox::BothPlayersInZone);
  EXPECT_EQ(copy.mDebugColor.b, 3);
  VantelTriggerBox plain;
  std::vector<unsigned char> base;
  {
    VMemoryOutStream out;
    VArchive ar(&out, "test");
    // Serialises only the base component, so base.size() is where the trigger box's own data
    // begins in `bytes`.
    plain.IVObjectComponent::Serialize(ar);
    ar.Close();
    base = out.TakeData();
  }
  // Overwrites the first byte the box writes itself; the test treats it as the box's version, and
  // 4 is expected to make reading fail with the fatal message checked below.
  bytes[base.size()] = 4;
  VantelTriggerBox wrong;
  EXPECT_FALSE(read(wrong));
  EXPECT_TRUE(capture.sawFatal("Fehler beim laden eines VantelTriggerBox!"));
}
