// The camera manager and its rigs: which camera drives after which event,
// where the follow-target rig puts the camera, how flights reach their end,
// and the field-of-view blend of a fixed camera.
#include <gtest/gtest.h>

#include <functional>

#include "CameraWorld.h"
#include "engine/app/VisEditorManager_cl.h"
#include "framework/VantelHelper.h"
#include "framework/VantelServices.h"
#include "presentation/camera/VantelCamera.h"
#include "presentation/camera/VantelCameraTarget.h"
#include "presentation/camera/VantelCameraTargetPoint.h"
#include "presentation/camera/VantelRumbleManager.h"

namespace {
// Test fixture over CameraWorld, which installs the camera manager, both timers and the straight
// track before each test; it adds three helpers used by the tests below.
class CameraManagerTest : public CameraWorld {
protected:
  // A game entity carrying a fixed camera.
  VantelCamera* fixedCamera(const hkvVec3& at) {
    // The camera rides on an ordinary entity made at `at`, so later tests turn or remove that
    // entity to turn or drop the camera.
    VantelBaseEntity* e = entity(at);
    auto* camera = new VantelCamera();
    // The tests expect AddComponent to report 1 once the camera is attached. EXPECT rather than
    // ASSERT lets the helper still hand back the camera if that check fails.
    EXPECT_EQ(e->AddComponent(camera), 1);
    return camera;
  }
  static float horizontalFOV() {
    float h = 0.0f, v = 0.0f;
    // GetFOV fills both angles of the main render context; only the horizontal one is compared
    // with the blend targets.
    VisRenderContext_cl::GetMainRenderContext()->GetFOV(h, v);
    return h;
  }
  // A world pose at `at`, turned by `yaw` about the vertical with no pitch or roll. The tests
  // expect a yaw of 90 to face +y.
  static hkvMat4 pose(const hkvVec3& at, float yaw) {
    hkvMat3 r;
    r.setFromEulerAngles(yaw, 0.0f, 0.0f);
    return hkvMat4(r, at);
  }
};
} // namespace

// The rows run in order on one manager, so each expectation depends on the rows above it. For
// example, "level unloaded" keeps the type Fixed from the row before, yet loses the parent.
TEST_F(CameraManagerTest, WhichCameraDrivesAfterWhichEvent) {
  VantelCamera* fixed = fixedCamera(hkvVec3(5, 6, 7));
  struct Case {
    const char* event;
    std::function<void()> happen;
    CameraType::Enum type;
    bool parent;
  };
  // Before any level event no parent exists although the type already reads FollowTarget; the
  // loaded-level row is the first with a parent.
  const Case cases[] = {
      {"start", [] {}, CameraType::FollowTarget, false},
      {"level loaded", [] { Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished); },
       CameraType::FollowTarget, true},
      {"no camera", [] { cameras().activateCamera(CameraType::None); }, CameraType::None, true},
      {"a fixed camera activated", [&] { fixed->activate(); }, CameraType::Fixed, true},
      {"level unloaded", [] { Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload); }, CameraType::Fixed,
       false},
      {"interpolation activated", [] { cameras().activateCamera(CameraType::Interpolation); },
       CameraType::Interpolation, true},
      {"follow target activated", [] { cameras().activateCamera(CameraType::FollowTarget); },
       CameraType::FollowTarget, true},
      {"editor mode changed",
       [] {
         // Switching to None first makes the row prove that the editor mode change itself brings
         // back FollowTarget, not a leftover type.
         cameras().activateCamera(CameraType::None);
         Vision::Editor.SetMode(VisEditorManager_cl::EDITORMODE_NONE);
       },
       CameraType::FollowTarget, true},
  };
  for (const Case& c : cases) {
    c.happen();
    EXPECT_EQ(cameras().getCurrentCameraType(), c.type) << c.event;
    EXPECT_EQ(cameras().getCurrentCameraParent() != nullptr, c.parent) << c.event;
    // Only rows with a parent can check that the main camera is attached to it.
    if (c.parent)
      EXPECT_EQ(mainCamera()->GetParent(), cameras().getCurrentCameraParent()) << c.event;
  }
}

TEST_F(CameraManagerTest, TheParentTakesThePoseOfTheDrivingCamera) {
  // Without the loaded-level event there is no parent to read.
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  cameras().activateCamera(CameraType::None);
  VisBaseEntity_cl* parent = cameras().getCurrentCameraParent();
  ASSERT_TRUE(parent);
  // With None driving, the parent is expected at the origin plus the shake offset, so after one
  // frame it sits exactly on the offset with an identity rotation.
  cameras().setShakeOffset(hkvVec3(0.1f, -0.2f, 0.3f));
  frames(1);
  EXPECT_TRUE(parent->GetPosition().isEqual(hkvVec3(0.1f, -0.2f, 0.3f), 1e-6f));
  EXPECT_TRUE(parent->GetRotationMatrix().isIdentity());
  // The main camera rides on the parent.
  EXPECT_TRUE(mainCamera()->GetPosition().isEqual(parent->GetPosition(), 1e-5f));

  // A fixed camera: its owner's pose; once it has gone, the origin again.
  VantelCamera* fixed = fixedCamera(hkvVec3(5, 6, 7));
  // A yaw of 90 on the owner is expected to turn the parent's direction to +y.
  fixed->getOwnerObject()->SetOrientation(90.0f, 0.0f, 0.0f);
  fixed->activate();
  // The offset is cleared so that the parent lands exactly on (5, 6, 7).
  cameras().setShakeOffset(hkvVec3(0, 0, 0));
  frames(1);
  EXPECT_TRUE(parent->GetPosition().isEqual(hkvVec3(5, 6, 7), 1e-5f));
  EXPECT_TRUE(parent->GetDirection().isEqual(hkvVec3(0, 1, 0), 1e-5f));
  // After Remove, one engine frame() passes before the fixed rig is expected to have let the
  // camera go. The next game frame then puts the parent back at the origin.
  static_cast<VisBaseEntity_cl*>(fixed->getOwnerObject())->Remove();
  frame();
  EXPECT_EQ(cameras().getFixedCamera().getCurrentCamera(), nullptr);
  frames(1);
  EXPECT_TRUE(parent->GetPosition().isEqual(hkvVec3(0, 0, 0), 1e-6f));
}

TEST_F(CameraManagerTest, AnEditorThatIsNotPlayingGetsNoCamera) {
  // Vision::Editor is global; the last two lines restore it so that later tests run outside the
  // editor.
  Vision::Editor.SetInEditor(true);
  // In animating mode the loaded-level event creates no parent; switching to playing in game
  // creates one without a further level event.
  Vision::Editor.SetMode(VisEditorManager_cl::EDITORMODE_ANIMATING);
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  EXPECT_EQ(cameras().getCurrentCameraParent(), nullptr);
  Vision::Editor.SetMode(VisEditorManager_cl::EDITORMODE_PLAYING_IN_GAME);
  EXPECT_NE(cameras().getCurrentCameraParent(), nullptr);
  Vision::Editor.SetInEditor(false);
  Vision::Editor.SetMode(VisEditorManager_cl::EDITORMODE_NONE);
}

TEST_F(CameraManagerTest, TheFollowTargetRigFramesTheTargetsFromTheZones) {
  // rig is a reference into the manager and stays in use across the per-case resets at the end of
  // the loop.
  cameras().activateCamera(CameraType::FollowTarget);
  VantelFollowTargetCamera& rig = cameras().getFollowTargetCamera();
  struct Case {
    const char* name;
    std::vector<hkvVec3> targets;
    std::vector<VantelCameraZone> zones;
    hkvVec3 centre;
    hkvVec3 pivot;
    float distance;
  };
  // A zone looking along +y and down, 30 m away from its position.
  auto zone = [](hkvVec3 at, float radius, float scaleX) {
    VantelCameraZone z;
    z.posX = at.x;
    z.posY = at.y;
    z.posZ = at.z;
    z.dirX = 0.0f;
    z.dirY = 1.0f;
    z.dirZ = -1.0f;
    z.scaleX = scaleX;
    z.radius = radius;
    z.lookAhead = 4.0f;
    return z;
  };
  // Without a zone the expected pivot lies 5 m behind the centre along y, at height 0: centre (1,
  // 2, 6) gives (1, -3, 0). With a zone in reach it lies 4 m ahead (lookAhead) at the zone's
  // height: centre (0, 0, 0) and zone z 2 give (0, 4, 2).
  const Case cases[] = {
      {"nothing: the defaults", {}, {}, {0, 0, 0}, {0, -5, 0}, 30.0f},
      {"three targets weigh later ones more",
       {{4, 0, 0}, {0, 8, 0}, {0, 0, 12}},
       {},
       {1, 2, 6},
       {1, -3, 0},
       30.0f},
      {"a zone just out of reach",
       {{0, 0, 0}},
       {zone({10, 0, 0}, 10.0f, 2.5f)},
       {0, 0, 0},
       {0, -5, 0},
       30.0f},
      {"one zone in reach", {{0, 0, 0}}, {zone({5, 0, 2}, 10.0f, 2.5f)}, {0, 0, 0}, {0, 4, 2}, 25.0f},
      {"two buggies at one point",
       {{3, 3, 0}, {3, 3, 0}},
       {zone({3, 3, 0}, 50.0f, 2.0f)},
       {3, 3, 0},
       {3, 7, 0},
       20.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting each point's position is enough for the rig to see it; the vector holds the points'
    // last references.
    std::vector<VSmartPtr<VantelCameraTargetPoint>> points;
    for (const hkvVec3& t : c.targets) {
      points.push_back(new VantelCameraTargetPoint());
      points.back()->setPosition(t);
    }
    // "Just out of reach" sits exactly 10 m from the target with radius 10, so a distance equal to
    // the radius is expected to leave the zone ignored.
    for (const VantelCameraZone& z : c.zones)
      rig.addZone(z);
    // The centre is read before any frame, so it must be current as soon as positions are set. (1,
    // 2, 6) from the three targets means weights ¼, ¼, ½: 4·¼ = 1, 8·¼ = 2, 12·½ = 6.
    EXPECT_TRUE(rig.getTargetCentre().isEqual(c.centre, 1e-5f));
    frames(1);
    const hkvVec3 pivot = rig.getPivotEntity()->GetPosition();
    const hkvVec3 camera = cameras().getCurrentCameraParent()->GetPosition();
    EXPECT_TRUE(pivot.isEqual(c.pivot, 1e-4f)) << pivot.x << " " << pivot.y << " " << pivot.z;
    EXPECT_NEAR((pivot - camera).getLength(), c.distance, 1e-3f);
    // The camera looks at the pivot.
    const hkvVec3 look = cameras().getCurrentCameraParent()->GetDirection();
    EXPECT_TRUE(look.isEqual((pivot - camera).getNormalized(), 1e-4f));
    // Each case starts over: the points leave the list with their last reference.
    points.clear();
    EXPECT_TRUE(rig.getTargetPoints().empty());
    // The unload event and reactivation return the rig to its defaults, so zones and pose from one
    // case do not reach the next.
    Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
    cameras().activateCamera(CameraType::FollowTarget);
  }
  // The defaults' camera sits 30 m back along (0, -0.7, -1).
  frames(1);
  // The default pivot is (0, -5, 0). Along (0, 0.7, 1), whose length is about 1.2207, 30 m gives
  // 17.204 in y and 24.577 up, so y = -5 + 17.204 = 12.204.
  EXPECT_TRUE(cameras().getCurrentCameraParent()->GetPosition().isEqual(hkvVec3(0, 12.204f, 24.577f), 2e-3f));
}

// The zone directions here have no usable single direction. Only a finite pose is required, not a
// particular one.
TEST_F(CameraManagerTest, ZonesThatCancelOutOrLookStraightDownStillGiveAPose) {
  cameras().activateCamera(CameraType::FollowTarget);
  VantelFollowTargetCamera& rig = cameras().getFollowTargetCamera();
  struct Case {
    const char* name;
    std::vector<hkvVec3> directions;
  };
  const Case cases[] = {
      {"opposite directions", {{0, 1, -1}, {0, -1, 1}}},
      {"straight down", {{0, 0, -1}}},
      {"no direction", {{0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const hkvVec3& d : c.directions) {
      VantelCameraZone z;
      z.dirX = d.x;
      z.dirY = d.y;
      z.dirZ = d.z;
      z.scaleX = 1.0f;
      z.radius = 10.0f;
      z.lookAhead = 3.0f;
      rig.addZone(z);
    }
    frames(1);
    // finite() rejects a NaN or an infinity in any component.
    EXPECT_TRUE(finite(cameras().getCurrentCameraParent()->GetPosition()));
    EXPECT_TRUE(finite(cameras().getCurrentCameraParent()->GetDirection()));
    Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
    cameras().activateCamera(CameraType::FollowTarget);
  }
}

TEST_F(CameraManagerTest, BothBuggiesStayInView) {
  // Two buggies side by side, and one ahead of the other, at a table of
  // separations; both project inside the picture.
  cameras().activateCamera(CameraType::FollowTarget);
  VantelCameraTargetPoint* a = new VantelCameraTargetPoint();
  VantelCameraTargetPoint* b = new VantelCameraTargetPoint();
  // The smart pointers keep both points alive to the end of the test, while the raw pointers are
  // used for the moves.
  VSmartPtr<VantelCameraTargetPoint> holdA(a), holdB(b);
  struct Case {
    const char* how;
    hkvVec3 axis;
    float separation;
  };
  const Case cases[] = {
      {"at one point", {1, 0, 0}, 0.0f},  {"side by side", {1, 0, 0}, 4.0f},
      {"side by side", {1, 0, 0}, 12.0f}, {"side by side", {1, 0, 0}, 30.0f},
      {"one ahead", {0, 1, 0}, 4.0f},     {"one ahead", {0, 1, 0}, 10.0f},
      {"one ahead", {0, 1, 0}, 16.0f},    {"diagonal", {0.7071f, 0.7071f, 0}, 14.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.how << " " << c.separation);
    // The pair is centred on (0, 50, 0) along the case's axis. For example, 12 m side by side puts
    // a at (-6, 50, 0) and b at (6, 50, 0).
    a->setPosition(hkvVec3(0, 50, 0) - c.axis * (c.separation * 0.5f));
    b->setPosition(hkvVec3(0, 50, 0) + c.axis * (c.separation * 0.5f));
    frames(1);
    for (const VantelCameraTargetPoint* p : {a, b}) {
      float x = -1.0f, y = -1.0f;
      // x and y start at -1 so a failing projection prints recognisable values.
      EXPECT_TRUE(Vision::Game.Project2D(p->getPosition(), x, y)) << x << ", " << y;
    }
  }
}

TEST_F(CameraManagerTest, FlightsReachTheirEndInTheirTime) {
  cameras().activateCamera(CameraType::Interpolation);
  VantelInterpolationCamera& flight = cameras().getInterpolationCamera();
  struct Case {
    const char* name;
    hkvVec3 from, to;
    float speed;
    float seconds; // until the end
  };
  // Duration is distance over speed. 10 m at 5 m/s takes 2 s; (1, 1, 1) to (4, 5, 1) is 5 m, which
  // takes 0.5 s at 10 m/s; a zero leg ends at once.
  const Case cases[] = {
      {"10 m at 5 m/s", {0, 0, 0}, {10, 0, 0}, 5.0f, 2.0f},
      {"3-4-5 at 10 m/s", {1, 1, 1}, {4, 5, 1}, 10.0f, 0.5f},
      {"standing still", {2, 2, 2}, {2, 2, 2}, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    flight.interpolateFromTo(pose(c.from, 0.0f), pose(c.to, 90.0f), c.speed);
    // Only the zero-length flight is expected to be finished right after it is set up.
    EXPECT_EQ(flight.isFinishedInterpolating(), c.seconds == 0.0f ? 1 : 0);
    // Frames run at 60 Hz, so seconds·30 frames is half the flight: 60 frames for 2 s, 15 for 0.5
    // s.
    const int half = int(std::lround(c.seconds * 30.0f));
    frames(half);
    if (half > 0) {
      // Halfway in time is halfway in space (smoothstep of 0.5).
      EXPECT_TRUE(cameras().getCurrentCameraParent()->GetPosition().isEqual((c.from + c.to) * 0.5f, 1e-3f));
    }
    // half + 1 more frames end one frame past the duration, 121 for the 2 s flight. By then the
    // flight must be finished and sit on the end pose facing +y.
    frames(half + 1);
    EXPECT_EQ(flight.isFinishedInterpolating(), 1);
    EXPECT_TRUE(cameras().getCurrentCameraParent()->GetPosition().isEqual(c.to, 1e-4f));
    EXPECT_TRUE(cameras().getCurrentCameraParent()->GetDirection().isEqual(hkvVec3(0, 1, 0), 1e-4f));
  }
  // A speed of 0 never gets anywhere, without dividing by zero.
  flight.interpolateFromTo(pose({0, 0, 0}, 0.0f), pose({10, 0, 0}, 0.0f), 0.0f);
  // 60 frames is one second of game time at the default step.
  frames(60);
  EXPECT_EQ(flight.isFinishedInterpolating(), 0);
  EXPECT_TRUE(cameras().getCurrentCameraParent()->GetPosition().isEqual(hkvVec3(0, 0, 0), 1e-6f));
}

TEST_F(CameraManagerTest, AFlightFollowsItsTargetAndLetsGoWhenItIsRemoved) {
  cameras().activateCamera(CameraType::Interpolation);
  VantelInterpolationCamera& flight = cameras().getInterpolationCamera();
  VantelBaseEntity* target = entity(hkvVec3(20, 0, 0));
  // A 20 m leg at 10 m/s takes 2 s. Passing the entity makes the flight track it.
  flight.interpolateFromTo(pose({0, 0, 0}, 0.0f), target, 10.0f);
  ASSERT_EQ(flight.getTrackedObject(), target);
  frames(30);
  // Moving the target mid-flight must move the flight's end position within one frame.
  target->SetPosition(hkvVec3(20, 10, 0));
  frames(1);
  EXPECT_TRUE(flight.getEndPosition().isEqual(hkvVec3(20, 10, 0), 1e-5f));
  // Removed mid-flight: the flight ends on the target's last pose and never
  // reads the entity again.
  target->Remove();
  frames(1);
  // One game frame after Remove the flight has already dropped the entity, before the engine
  // frame() lets it go.
  EXPECT_EQ(flight.getTrackedObject(), nullptr);
  frame(); // the entity goes
  // 200 frames is more than the rest of the 2 s flight.
  frames(200);
  EXPECT_EQ(flight.isFinishedInterpolating(), 1);
  EXPECT_TRUE(cameras().getCurrentCameraParent()->GetPosition().isEqual(hkvVec3(20, 10, 0), 1e-4f));
  // No target: nothing starts.
  flight.interpolateFromTo(pose({0, 0, 0}, 0.0f), nullptr, 1.0f);
  EXPECT_EQ(flight.getTrackedObject(), nullptr);
  EXPECT_EQ(flight.isFinishedInterpolating(), 1);
}

TEST_F(CameraManagerTest, TheWayBackHandsOverToTheFollowCamera) {
  VantelCameraTargetPoint* point = new VantelCameraTargetPoint();
  VSmartPtr<VantelCameraTargetPoint> hold(point);
  point->setPosition(hkvVec3(0, 40, 0));
  cameras().activateCamera(CameraType::Interpolation);
  VantelBaseEntity* target = entity(hkvVec3(30, 30, 10));
  VantelInterpolationCamera& flight = cameras().getInterpolationCamera();
  // The leg to (30, 30, 10) is √1900 ≈ 43.6 m; at 100 m/s that is about 0.44 s, or 26 frames, so
  // 40 frames finish it.
  flight.interpolateFromTo(pose({0, 0, 0}, 0.0f), target, 100.0f);
  frames(40);
  ASSERT_EQ(flight.isFinishedInterpolating(), 1);
  flight.interpolateToFollowCam(1.0f);
  EXPECT_EQ(flight.getTrackedObject(), cameras().getCurrentCameraParent());
  flight.interpolateToFollowCam(5.0f); // ignored while the way back runs
  // 30 frames is half the 1 s way back, so the type is still Interpolation. 32 more (62 in all)
  // pass its end.
  frames(30);
  EXPECT_EQ(cameras().getCurrentCameraType(), CameraType::Interpolation);
  frames(32);
  EXPECT_EQ(cameras().getCurrentCameraType(), CameraType::FollowTarget);
  EXPECT_EQ(flight.getTrackedObject(), nullptr);
  // The follow camera took over where the way back ended.
  const hkvVec3 before = cameras().getCurrentCameraParent()->GetPosition();
  frames(1);
  // Moving less than 1e-3 in the next frame shows the follow camera starts from the way back's
  // last pose without a jump.
  EXPECT_TRUE(cameras().getCurrentCameraParent()->GetPosition().isEqual(before, 1e-3f));
}

TEST_F(CameraManagerTest, AFixedCameraBlendsItsFieldOfView) {
  VantelCamera* camera = fixedCamera(hkvVec3(0, 0, 5));
  VantelHelper::setFOV(60.0f);
  // A duration of 0 applies 75 at once and makes the fixed camera the driving one.
  camera->blendToFOV(75.0f, 0.0f, 0);
  EXPECT_NEAR(horizontalFOV(), 75.0f, 1e-3f);
  EXPECT_EQ(cameras().getCurrentCameraType(), CameraType::Fixed);

  struct Case {
    int easing;
    float atOneSecond;
    float atTheEnd; // the value of the frame before the last
  };
  // 60 to 90 over 2 s: smoothstep and linear are halfway after 1 s, the
  // quintic ease-out is nearly there.
  const Case cases[] = {
      {1, 75.0f, 89.994f}, {0, 75.0f, 89.75f}, {2, 60.0f + 30.0f * (1.0f - 1.0f / 32.0f), 90.0f}};
  // The values fit easing 0 as linear, 1 as smoothstep and 2 as quintic ease-out. Linear gives 60
  // + 30·119/120 = 89.75. Smoothstep gives 60 + 30·(1 − 3/120² + 2/120³) ≈ 89.994. At one second
  // the quintic gives 60 + 30·(1 − 0.5⁵) ≈ 89.06.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.easing);
    VantelHelper::setFOV(60.0f);
    camera->blendToFOV(90.0f, 2.0f, c.easing);
    // 61 frames here and 60 below make 121 at 60 Hz for the 2 s blend.
    frames(61);
    EXPECT_TRUE(camera->isBlendingFOV());
    EXPECT_NEAR(horizontalFOV(), c.atOneSecond, 0.05f);
    frames(60);
    EXPECT_FALSE(camera->isBlendingFOV());
    EXPECT_NEAR(horizontalFOV(), c.atTheEnd, 0.01f);
  }
  // A paused frame (the game's timer stands while the menu timer runs) ends
  // a running blend where it stands.
  VantelHelper::setFOV(60.0f);
  camera->blendToFOV(90.0f, 2.0f, 1);
  frames(30);
  const float standing = horizontalFOV();
  // In a paused frame the game's step is 0 while the menu timer still runs 1/60 s.
  pausedFrames(1);
  EXPECT_FALSE(camera->isBlendingFOV());
  frames(30);
  // EXPECT_FLOAT_EQ: once ended, the blend must not move the FOV at all over 30 more frames.
  EXPECT_FLOAT_EQ(horizontalFOV(), standing);
}

TEST_F(CameraManagerTest, APauseHoldsAFlightWhereItIs) {
  cameras().activateCamera(CameraType::Interpolation);
  VantelInterpolationCamera& flight = cameras().getInterpolationCamera();
  // 10 m at 5 m/s is a 2 s, 120-frame flight.
  flight.interpolateFromTo(pose({0, 0, 0}, 0.0f), pose({10, 0, 0}, 90.0f), 5.0f);
  frames(30);
  const hkvVec3 halfway = cameras().getCurrentCameraParent()->GetPosition();
  EXPECT_GT(halfway.x, 1.0f);
  pausedFrames(120); // longer than the whole flight
  EXPECT_EQ(flight.isFinishedInterpolating(), 0);
  // EXPECT_EQ demands exactly the halfway position, not a near one.
  EXPECT_EQ(cameras().getCurrentCameraParent()->GetPosition(), halfway);
  // The 30 running frames before plus 91 now make 121, one past the 120 the flight takes.
  frames(91);
  EXPECT_EQ(flight.isFinishedInterpolating(), 1);
  EXPECT_TRUE(cameras().getCurrentCameraParent()->GetPosition().isEqual(hkvVec3(10, 0, 0), 1e-4f));
}

TEST_F(CameraManagerTest, CameraTargetsFollowTheirOwners) {
  cameras().activateCamera(CameraType::FollowTarget);
  VantelBaseEntity* e = entity(hkvVec3(1, 2, 3));
  auto* target = new VantelCameraTarget();
  ASSERT_EQ(e->AddComponent(target), 1);
  // Attaching a VantelCameraTarget is expected to register exactly one point with the follow rig.
  ASSERT_EQ(cameras().getFollowTargetCamera().getTargetPoints().size(), 1u);
  e->SetPosition(hkvVec3(4, 5, 6));
  frames(1);
  EXPECT_TRUE(cameras().getFollowTargetCamera().getTargetCentre().isEqual(hkvVec3(4, 5, 6), 1e-6f));
  e->Remove();
  // After the engine frame the removed owner's point has left the rig's list.
  frame();
  EXPECT_TRUE(cameras().getFollowTargetCamera().getTargetPoints().empty());
}

TEST_F(CameraManagerTest, AShakeMovesTheCameraAndLeavesItExactlyWhereItWas) {
  // A local rumble manager; VantelCallback3, fired before each frame below, is what advances it in
  // this test.
  VantelRumbleManager rumble;
  VantelCameraTargetPoint* point = new VantelCameraTargetPoint();
  VSmartPtr<VantelCameraTargetPoint> hold(point);
  point->setPosition(hkvVec3(3, 40, 1));
  cameras().activateCamera(CameraType::FollowTarget);
  frames(1);
  const hkvVec3 calm = cameras().getCurrentCameraParent()->GetPosition();
  rumble.camShake(2, 1.0f);
  float largest = 0.0f;
  // Set before the loop because the first Callback3 fires before frames() sets the menu timer
  // itself.
  timer->SetTimeDifference(1.0f / 60.0f);
  for (int i = 0; i < 50; ++i) {
    Vantel::fireWithoutData(Vantel::VantelCallback3);
    frames(1);
    const hkvVec3 off = cameras().getCurrentCameraParent()->GetPosition() - calm;
    for (float axis : {off.x, off.y, off.z}) {
      EXPECT_LE(std::fabs(axis), 0.5f + 1e-4f);
      largest = std::max(largest, std::fabs(axis));
    }
  }
  EXPECT_GT(largest, 0.01f) << "it shakes";
  // 20 more frames (70 in all) let the shake die out. EXPECT_EQ then demands the exact calm
  // position.
  for (int i = 0; i < 20; ++i) {
    Vantel::fireWithoutData(Vantel::VantelCallback3);
    frames(1);
  }
  EXPECT_FALSE(rumble.isShaking());
  EXPECT_EQ(cameras().getCurrentCameraParent()->GetPosition(), calm);
}

TEST_F(CameraManagerTest, AWorldEmptiedWithoutTheUnloadEventGetsANewParent) {
  cameras().activateCamera(CameraType::FollowTarget);
  // Holding the old parent keeps it alive through DeInitWorld, so the new parent cannot reuse its
  // address and the inequality check means something.
  VSmartPtr<VisBaseEntity_cl> old = cameras().getCurrentCameraParent();
  // Empties the world without firing the unload event.
  Vision::DeInitWorld();
  cameras().activateCamera(CameraType::FollowTarget);
  VisBaseEntity_cl* parent = cameras().getCurrentCameraParent();
  ASSERT_TRUE(parent);
  EXPECT_NE(parent, old.GetPtr());
  EXPECT_FALSE(parent->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
  EXPECT_EQ(mainCamera()->GetParent(), parent);
  frames(1);
  // This is the same default pose as the empty follow rig: 30 m back from the pivot (0, -5, 0).
  EXPECT_TRUE(mainCamera()->GetPosition().isEqual(hkvVec3(0, 12.204f, 24.577f), 2e-3f));
}

TEST_F(CameraManagerTest, TheWayBackFromAFixedCameraEndsOnTheFollowCamera) {
  VantelCameraTargetPoint* point = new VantelCameraTargetPoint();
  VSmartPtr<VantelCameraTargetPoint> hold(point);
  point->setPosition(hkvVec3(0, 40, 0));
  VantelCamera* fixed = fixedCamera(hkvVec3(30, 30, 10));
  fixed->activate();
  frames(1);
  ASSERT_TRUE(cameras().getCurrentCameraParent()->GetPosition().isEqual(hkvVec3(30, 30, 10), 1e-5f));
  VantelInterpolationCamera& flight = cameras().getInterpolationCamera();
  flight.interpolateToFollowCam(1.0f);
  EXPECT_EQ(cameras().getCurrentCameraType(), CameraType::Interpolation);
  frames(1);
  // It starts where the fixed camera was.
  EXPECT_LT((cameras().getCurrentCameraParent()->GetPosition() - hkvVec3(30, 30, 10)).getLength(), 0.5f);
  // 1 + 62 = 63 frames pass the 60 that the 1 s way back takes.
  frames(62);
  EXPECT_EQ(cameras().getCurrentCameraType(), CameraType::FollowTarget);
  // The point at y 40 gives the pivot (0, 35, 0). The camera sits 17.2047 m further along y and
  // 24.5782 m up, 30 m from the pivot as for the defaults.
  EXPECT_TRUE(
      cameras().getCurrentCameraParent()->GetPosition().isEqual(hkvVec3(0, 35 + 17.2047f, 24.5782f), 2e-3f));
}

TEST_F(CameraManagerTest, AScriptedMoveFliesToTheTargetAndBack) {
  VantelCameraTargetPoint* point = new VantelCameraTargetPoint();
  VSmartPtr<VantelCameraTargetPoint> hold(point);
  point->setPosition(hkvVec3(0, 40, 0));
  // Nothing to start from before the level has its camera parent.
  VisBaseEntity_cl* marker = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(10, 10, 10));
  // Before the loaded-level event there is no parent to fly from, so the type stays FollowTarget.
  Vantel::interpolateCameraTo(marker, 20.0f);
  EXPECT_EQ(cameras().getCurrentCameraType(), CameraType::FollowTarget);

  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  frames(1);
  const hkvVec3 follow = cameras().getCurrentCameraParent()->GetPosition();
  Vantel::interpolateCameraTo(marker, 20.0f);
  EXPECT_EQ(cameras().getCurrentCameraType(), CameraType::Interpolation);
  // Flight time is the distance from the follow pose to the marker over 20 m/s. The two extra
  // frames give margin over the truncation by int().
  const float seconds = (hkvVec3(10, 10, 10) - follow).getLength() / 20.0f;
  frames(int(seconds * 60.0f) + 2);
  EXPECT_TRUE(cameras().getCurrentCameraParent()->GetPosition().isEqual(hkvVec3(10, 10, 10), 1e-4f));
  // The marker moves: the camera stays on it.
  marker->SetPosition(hkvVec3(12, 10, 10));
  frames(1);
  EXPECT_TRUE(cameras().getCurrentCameraParent()->GetPosition().isEqual(hkvVec3(12, 10, 10), 1e-4f));
  // And back to the players.
  cameras().getInterpolationCamera().interpolateToFollowCam(0.5f);
  // The 0.5 s way back is 30 frames; 33 pass its end and return to the follow pose recorded before
  // the flight.
  frames(33);
  EXPECT_EQ(cameras().getCurrentCameraType(), CameraType::FollowTarget);
  EXPECT_TRUE(cameras().getCurrentCameraParent()->GetPosition().isEqual(follow, 1e-3f));
  // No target: nothing moves.
  Vantel::interpolateCameraTo(nullptr, 20.0f);
  frames(10);
  EXPECT_TRUE(cameras().getCurrentCameraParent()->GetPosition().isEqual(follow, 1e-3f));
}
