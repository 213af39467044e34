// The front end's camera: which global states stand for which camera pose,
// which state changes fly the interpolation camera from where to where, and
// the shop hub's two camera poses picked up from a loaded scene.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GUITestSupport.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "presentation/camera/VantelCameraManager.h"
#include "screens/VantelMenuCameraSystem.h"

namespace {

using S = VantelStates;
using L = VantelMenuCameraSystem;

hkvMat4 pose(float x, float y, float z, float yaw, float pitch) {
  hkvMat3 rotation;
  rotation.setFromEulerAngles(yaw, pitch, 0.0f);
  return hkvMat4(rotation, hkvVec3(x, y, z));
}

// Where the hub scene of these tests puts its camera markers, and a pose
// no state stands for (what the camera flew last before a change).
const hkvMat4 kBistro = pose(20.0f, 6.0f, 2.0f, 30.0f, 10.0f);
const hkvMat4 kGarage = pose(25.0f, 0.0f, 1.5f, 0.0f, 8.0f);
const hkvMat4 kElsewhere = pose(-50.0f, -50.0f, 9.0f, 90.0f, 0.0f);

class MenuCamera : public GUITest {
protected:
  void SetUp() override {
    GUITest::SetUp();
    if (skipped)
      return;
    VantelCameraManager::sGlobalManager = new VantelCameraManager();
    system = std::make_unique<VantelMenuCameraSystem>();
  }
  void TearDown() override {
    if (!skipped) {
      // The system is dropped before the camera manager it was built against is destroyed, the
      // reverse of the order in SetUp.
      system.reset();
      // Every marker made during the test is removed here, including any left after an earlier
      // removeMarkers call.
      for (VisBaseEntity_cl* e : markers)
        e->Remove();
      destroy(VantelCameraManager::sGlobalManager);
    }
    GUITest::TearDown();
  }

  static VantelCameraManager& cameras() { return VantelCameraManager::GlobalManager(); }
  static VantelInterpolationCamera& flight() { return cameras().getInterpolationCamera(); }

  // Places an entity at the pose's translation and rotation under the given key, so the system can
  // find it by that key when loading finishes; the entity is recorded for removal.
  VisBaseEntity_cl* addMarker(const char* key, const hkvMat4& at) {
    VisBaseEntity_cl* e = Vision::Game.CreateEntity("VisBaseEntity_cl", at.getTranslation());
    e->SetEntityKey(key);
    e->SetRotationMatrix(at.getRotationalPart());
    markers.push_back(e);
    return e;
  }
  void removeMarkers() {
    for (VisBaseEntity_cl* e : markers)
      e->Remove();
    markers.clear();
  }
  // The hub scene with both markers has loaded.
  void loadHub() {
    addMarker(L::BistroEntityKey, kBistro);
    addMarker(L::GarageEntityKey, kGarage);
    // Firing loading-finished after both markers exist is what lets the system pick up the two hub
    // poses.
    Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  }

  // The camera flies somewhere no state stands for, driven by the follow
  // camera: a change that leaves the camera alone leaves both so.
  static void parkCamera() {
    // The flight starts and ends at kElsewhere, so an end position still equal to kElsewhere after
    // a change proves the system started no new flight.
    flight().interpolateFromTo(kElsewhere, kElsewhere, 1.0f);
    // With the follow camera active, a current type of Interpolation afterwards shows that the
    // system switched cameras itself.
    cameras().activateCamera(CameraType::FollowTarget);
  }
  // The flight's start pose (its pose before any time passed).
  static hkvMat4 flightStart() {
    hkvVec3 position;
    hkvMat3 rotation;
    // Sampling at time 0 gives the flight's start pose.
    flight().getPositionAndRotation(position, rotation, 0.0f);
    return hkvMat4(rotation, position);
  }
  // Translation and rotation are compared separately, each within 1e-3, and `what` names the
  // failing pose.
  static void expectPose(const hkvMat4& actual, const hkvMat4& expected, const char* what) {
    EXPECT_TRUE(actual.getTranslation().isEqual(expected.getTranslation(), 1e-3f)) << what;
    EXPECT_TRUE(actual.getRotationalPart().isEqual(expected.getRotationalPart(), 1e-3f)) << what;
  }

  std::unique_ptr<VantelMenuCameraSystem> system;
  std::vector<VisBaseEntity_cl*> markers;
};

// Any set of global states with Loading, Map or InGame maps to None, while Transitioning on top of
// Shop still maps to Shop.
TEST_F(MenuCamera, LocalStatesFollowTheGlobalStates) {
  struct Case {
    VantelGlobalStates states;
    int local;
  };
  const Case cases[] = {
      {{S::Intro}, L::Intro},
      {{S::Mainmenu}, L::MainMenu},
      {{S::ShopKeeperLevel, S::ChillOutArea}, L::ChillOutArea},
      {{S::ShopKeeperLevel, S::Shop}, L::Shop},
      {{S::ShopKeeperLevel, S::Shop, S::Transitioning}, L::Shop},
      {{S::ShopKeeperLevel, S::VeverMessage}, L::ShopkeeperSpeech},
      {{S::ShopKeeperLevel, S::ChillOutArea, S::Loading}, L::None},
      {{S::ShopKeeperLevel, S::Map}, L::None},
      {{S::InGame}, L::None},
  };
  for (const Case& c : cases) {
    // The trace is the expected local state, so the three None rows share the same trace value.
    SCOPED_TRACE(c.local);
    // A step after the reset lets the system see the new global states before it is asked.
    VantelStateMachine::GlobalManager().resetStates(c.states);
    step();
    EXPECT_EQ(system->getLocalState(), c.local);
  }
}

TEST_F(MenuCamera, StateChangesFlyBetweenThePoses) {
  loadHub();
  const hkvMat4 identity;
  // The intro looks at the origin from 2 units behind it, upright.
  const hkvMat4 intro = pose(0.0f, -2.0f, 0.0f, 90.0f, 0.0f);
  struct Case {
    const char* what;
    std::vector<int> before; // the states the system passes through first
    int to;
    bool moves;
    hkvMat4 source, target;
    bool interpolationActive;
  };
  // In these rows, moves means a new flight was started, and interpolationActive means the
  // interpolation camera is current. Speech changes keep that camera active but start no flight.
  // After a load (None), the next hub state flies from its own target to itself.
  const Case cases[] = {
      {"into the shop", {L::ChillOutArea}, L::Shop, true, kBistro, kGarage, true},
      {"back from the shop", {L::Shop}, L::ChillOutArea, true, kGarage, kBistro, true},
      {"shopkeeper speaks", {L::ChillOutArea}, L::ShopkeeperSpeech, false, {}, {}, true},
      {"shopkeeper is done", {L::ChillOutArea, L::ShopkeeperSpeech}, L::ChillOutArea, false, {}, {}, true},
      {"from the speech to the shop", {L::ChillOutArea, L::ShopkeeperSpeech}, L::Shop, false, {}, {}, true},
      {"loading in the hub", {L::Shop}, L::None, false, {}, {}, false},
      {"after loading from its own target",
       {L::Shop, L::None},
       L::ChillOutArea,
       true,
       kBistro,
       kBistro,
       true},
      {"after loading into the shop", {L::ChillOutArea, L::None}, L::Shop, true, kGarage, kGarage, true},
      {"out of the intro at once", {L::Intro}, L::MainMenu, true, identity, identity, true},
      {"main menu to intro", {L::MainMenu}, L::Intro, true, identity, intro, true},
      {"main menu to the hub", {L::MainMenu}, L::ChillOutArea, true, identity, kBistro, true},
      {"no change", {L::Shop}, L::Shop, false, {}, {}, false},
      {"default from the start", {}, L::None, false, {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh system for each case makes the state history come only from `before`. The loading
    // event then lets it read the markers that loadHub left in the scene.
    system = std::make_unique<VantelMenuCameraSystem>();
    Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
    for (int n : c.before)
      system->setLocalState(n);
    // The camera is parked after the `before` states, so only the last change can move it.
    parkCamera();
    system->setLocalState(c.to);
    EXPECT_EQ(system->getLocalState(), c.to);
    EXPECT_EQ(cameras().getCurrentCameraType(),
              c.interpolationActive ? CameraType::Interpolation : CameraType::FollowTarget);
    if (!c.moves) {
      EXPECT_EQ(flight().getEndPosition(), kElsewhere.getTranslation());
      continue;
    }
    expectPose(flightStart(), c.source, "source");
    EXPECT_EQ(flight().getEndPosition(), c.target.getTranslation());
    const float distance = (c.target.getTranslation() - c.source.getTranslation()).getLength();
    // A zero-length flight, such as bistro to bistro after loading, is finished at once. Bistro to
    // garage has a difference of (5, -6, -0.5), a length of sqrt(61.25), about 7.83, so the
    // blender time is 7.83 / FlightSpeed.
    if (distance == 0.0f) {
      EXPECT_EQ(flight().isFinishedInterpolating(), 1);
    } else {
      EXPECT_EQ(flight().isFinishedInterpolating(), 0);
      EXPECT_NEAR(flight().getBlender().time, distance / L::FlightSpeed, 1e-4f);
    }
    // At the end of the flight the camera rests on the target pose.
    hkvVec3 position;
    hkvMat3 rotation;
    // The flight is sampled 0.1 seconds past its end, where it must rest on the target.
    flight().getPositionAndRotation(position, rotation, distance / L::FlightSpeed + 0.1f);
    expectPose(hkvMat4(rotation, position), c.target, "target");
  }
}

TEST_F(MenuCamera, TheCameraParentFollowsTheFlightIntoTheShop) {
  loadHub();
  system->setLocalState(L::ChillOutArea);
  system->setLocalState(L::Shop);
  VisBaseEntity_cl* parent = cameras().getCurrentCameraParent();
  ASSERT_NE(parent, nullptr);
  // The bistro-to-garage distance is about 7.83 units, divided by FlightSpeed to give the flight's
  // length in seconds.
  const float seconds = (kGarage.getTranslation() - kBistro.getTranslation()).getLength() / L::FlightSpeed;
  // Half-way the camera is between the two positions, at the end on the
  // garage's pose.
  cameras().step(seconds * 0.5f);
  const hkvVec3 half = parent->GetPosition();
  // A straight midpoint would lie about 3.9 units from each end, so a distance over 0.5 from both
  // only shows that the parent left the bistro without reaching the garage.
  EXPECT_GT((half - kBistro.getTranslation()).getLength(), 0.5f);
  EXPECT_GT((half - kGarage.getTranslation()).getLength(), 0.5f);
  // The remaining half plus 0.01 seconds steps just past the flight's end.
  cameras().step(seconds * 0.5f + 0.01f);
  expectPose(parent->GetWorldMatrix(), kGarage, "garage");
}

TEST_F(MenuCamera, TheIntroViewIsUprightAndLooksAtTheOrigin) {
  const hkvMat4& intro = system->getIntroTransform();
  // The transform's x axis is the view direction and its z axis is up.
  const hkvVec3 forward = intro.transformDirection(hkvVec3(1.0f, 0.0f, 0.0f));
  const hkvVec3 up = intro.transformDirection(hkvVec3(0.0f, 0.0f, 1.0f));
  EXPECT_TRUE(up.isEqual(hkvVec3(0.0f, 0.0f, 1.0f), 1e-5f)) << "the horizon stays level";
  const hkvVec3 toOrigin = hkvVec3(0.0f, 0.0f, 0.0f) - intro.getTranslation();
  // For an intro at (0, -2, 0), toOrigin is (0, 2, 0), so forward must equal (0, 1, 0).
  EXPECT_TRUE(forward.isEqual(toOrigin * (1.0f / toOrigin.getLength()), 1e-5f));
}

// The camera snaps to the bistro only when a bistro marker exists and the states are not free
// play. A pose without a marker stays identity, the value a fresh system starts with.
TEST_F(MenuCamera, LoadingPicksUpTheHubPoses) {
  struct Case {
    const char* what;
    bool bistro, garage, freeplay;
    hkvMat4 bistroAfter, garageAfter;
    bool snapsToBistro;
  };
  const hkvMat4 identity;
  const Case cases[] = {
      {"the hub scene", true, true, false, kBistro, kGarage, true},
      {"the hub in free play", true, true, true, kBistro, kGarage, false},
      {"only the garage", false, true, false, identity, kGarage, false},
      {"only the bistro", true, false, false, kBistro, identity, true},
      {"a level without either", false, false, false, identity, identity, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh system and an empty scene for each case keep poses from leaking between rows.
    system = std::make_unique<VantelMenuCameraSystem>();
    removeMarkers();
    if (c.bistro)
      addMarker(L::BistroEntityKey, kBistro);
    if (c.garage)
      addMarker(L::GarageEntityKey, kGarage);
    // The free-play row loads into the map instead of the hub's chill-out area.
    VantelStateMachine::GlobalManager().resetStates(
        c.freeplay ? VantelGlobalStates({S::ShopKeeperLevel, S::Map, S::Freeplay})
                   : VantelGlobalStates({S::ShopKeeperLevel, S::ChillOutArea, S::Loading}));
    parkCamera();
    Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
    EXPECT_TRUE(system->getBistroTransform().isEqual(c.bistroAfter, 1e-4f));
    EXPECT_TRUE(system->getGarageTransform().isEqual(c.garageAfter, 1e-4f));
    if (c.snapsToBistro) {
      EXPECT_EQ(flight().isFinishedInterpolating(), 1);
      expectPose(flightStart(), kBistro, "at the bistro at once");
    } else {
      EXPECT_EQ(flight().getEndPosition(), kElsewhere.getTranslation());
    }
  }
}

TEST_F(MenuCamera, ASceneWithoutMarkersKeepsTheLastPoses) {
  loadHub();
  // A loaded scene without markers leaves both stored poses as they were.
  removeMarkers();
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  EXPECT_TRUE(system->getBistroTransform().isEqual(kBistro, 1e-4f));
  EXPECT_TRUE(system->getGarageTransform().isEqual(kGarage, 1e-4f));
  // The next hub moved its markers: the poses follow.
  const hkvMat4 moved = pose(30.0f, 10.0f, 3.0f, -45.0f, 20.0f);
  // Only the bistro marker is added, so the garage pose keeps its old value while the bistro pose
  // takes the new one.
  addMarker(L::BistroEntityKey, moved);
  Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
  EXPECT_TRUE(system->getBistroTransform().isEqual(moved, 1e-4f));
  EXPECT_TRUE(system->getGarageTransform().isEqual(kGarage, 1e-4f));
}

} // namespace
