// The camera's level objects: the sector-mapper target, orientation points,
// and the archives of every camera and effect class.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CameraWorld.h"
#include "engine/app/VisEditorManager_cl.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/testing/VArchiveRoundTrip.h"
#include "framework/VantelCompoundInterface.h"
#include "presentation/VantelFlickeringLight.h"
#include "presentation/VantelParticleAdjustComponent.h"
#include "presentation/camera/VantelCamera.h"
#include "presentation/camera/VantelCameraOrientationPoint.h"
#include "presentation/camera/VantelCameraTarget.h"
#include "presentation/camera/VantelCameraTargetSectorMapper.h"
#include "presentation/camera/VantelDeathCam.h"
#include "vehicles/VantelBoostProperty.h"

namespace {
// Uses the CameraWorld fixture's world helpers; xAt maps 0 to the left edge and 1 to the right, so
// for a track W wide xAt(0.25) is -W/4.
class CameraComponentsTest : public CameraWorld {
protected:
  // x of a lateral position on the straight track.
  static float xAt(float lateral) { return -kTrackWidth * 0.5f + lateral * kTrackWidth; }
};
} // namespace

TEST_F(CameraComponentsTest, TheTrackTargetStaysNearTheMiddleAndFallsBackWhileBoosting) {
  struct Case {
    float ownerLateral;
    float targetLateral; // where it settles
  };
  // The settle point is the owner's lateral clamped to 0.5 ± mMaxLeftRightOffset, which is 0.3 to
  // 0.7: an owner at 0.45 keeps 0.45, one at 0.8 stops at 0.7.
  const Case cases[] = {{0.0f, 0.3f}, {0.1f, 0.3f}, {0.45f, 0.45f}, {0.8f, 0.7f}, {1.0f, 0.7f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ownerLateral);
    VantelBaseEntity* owner = entity(hkvVec3(xAt(c.ownerLateral), 50.0f, 1.0f));
    // A new mapper per case, owned by its owner entity once added.
    auto* target = new VantelCameraTargetSectorMapper();
    target->mMaxLeftRightOffset = 0.2f;
    target->mLeftRightDamping = 1.0f;
    ASSERT_EQ(owner->AddComponent(target), 1);
    // 600 steps of 1/60 s are ten seconds, enough for the damped lateral to settle; every step
    // must stay inside the band, not only the last one.
    for (int i = 0; i < 600; ++i) {
      target->step(1.0f / 60.0f);
      ASSERT_GE(target->getLateral(), 0.3f - 1e-6f);
      ASSERT_LE(target->getLateral(), 0.7f + 1e-6f);
    }
    EXPECT_NEAR(target->getLateral(), c.targetLateral, 1e-3f);
    // Level with the owner (its lead over the players), at the owner's height.
    const hkvVec3 point = target->getTargetPoint()->getPosition();
    // Across the track the point sits at the settled lateral, not at the owner's x.
    EXPECT_NEAR(point.x, xAt(c.targetLateral), 0.05f);
    EXPECT_NEAR(point.y, 50.0f, 0.05f);
    EXPECT_FLOAT_EQ(point.z, 1.0f);
    // Removing the owner and running a frame empties the world for the next case.
    owner->Remove();
    frame();
  }

  // Boosting: the front-back and follow speeds drop towards 0.3 of normal.
  VantelBaseEntity* owner = entity(hkvVec3(xAt(0.5f), 50.0f, 0.0f));
  // A first step without boost places the target before boosting starts.
  auto* target = new VantelCameraTargetSectorMapper();
  ASSERT_EQ(owner->AddComponent(target), 1);
  target->step(1.0f / 60.0f);
  VantelBoostProperty* boost =
      VantelCompoundInterface::getOrCreateProperty<VantelBoostProperty>(owner->getCompoundInterface());
  // The boost property is created on the owner's compound interface, and the mapper's steps react
  // to its flag.
  boost->boosting = 1;
  for (int i = 0; i < 600; ++i)
    target->step(1.0f / 60.0f);
  EXPECT_NEAR(target->getBoostFactor(), 0.3f, 0.01f);
  // A long frame never takes the factor past its goal.
  target->step(5.0f);
  EXPECT_NEAR(target->getBoostFactor(), 0.3f, 1e-6f);
  boost->boosting = 0;
  // Ending the boost with one long step brings the factor straight back to 1.
  target->step(5.0f);
  EXPECT_NEAR(target->getBoostFactor(), 1.0f, 1e-6f);

  // Off the track the target keeps its place.
  const hkvVec3 before = target->getTargetPoint()->getPosition();
  // Neither the new x nor the new height of 7 is followed.
  owner->SetPosition(hkvVec3(100.0f, 50.0f, 7.0f));
  target->step(1.0f / 60.0f);
  EXPECT_TRUE(target->getTargetPoint()->getPosition().isEqual(before, 1e-6f));
}

TEST_F(CameraComponentsTest, OrientationPointsJoinTheFollowCameraOnLoad) {
  struct Case {
    const char* name;
    bool inEditor;
    int mode;
    bool joins;
  };
  // Only outside the editor, or while the editor plays the game, does the point add a zone and
  // create the camera parent.
  const Case cases[] = {
      {"an editor not playing", true, VisEditorManager_cl::EDITORMODE_NONE, false},
      {"the game", false, VisEditorManager_cl::EDITORMODE_NONE, true},
      {"an editor playing the game", true, VisEditorManager_cl::EDITORMODE_PLAYING_IN_GAME, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets the editor state that the point checks when it is loaded.
    Vision::Editor.SetInEditor(c.inEditor);
    Vision::Editor.SetMode(c.mode);
    // A new level: the zones of the last one went with its camera parent.
    Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
    // Firing unload and then load-finished starts each case from an empty follow camera.
    Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
    auto* point = static_cast<VantelCameraOrientationPoint*>(
        Vision::Game.CreateEntity("VantelCameraOrientationPoint", hkvVec3(1, 2, 3)));
    ASSERT_TRUE(point);
    // Turned 90 degrees, so the zone direction is checked against the entity's own GetDirection
    // rather than a fixed vector.
    point->SetOrientation(90.0f, 30.0f, 0.0f);
    point->mRadius = 50.0f;
    point->mPosOffsetInDrivingDirection = 7.0f;
    point->ScalingX = 2.5f;
    // Runs the point's load step by hand; in every case it leaves the think function off.
    point->OnDeserializationCallback();
    EXPECT_FALSE(point->GetThinkFunctionStatus());
    const auto& zones = cameras().getFollowTargetCamera().getZones();
    ASSERT_EQ(zones.size(), c.joins ? 1u : 0u);
    if (c.joins) {
      const VantelCameraZone& z = zones[0];
      // The zone copies the position, direction, x scaling and radius, and it takes the
      // driving-direction offset as its lookAhead.
      EXPECT_TRUE(hkvVec3(z.posX, z.posY, z.posZ).isEqual(hkvVec3(1, 2, 3), 1e-6f));
      EXPECT_TRUE(hkvVec3(z.dirX, z.dirY, z.dirZ).isEqual(point->GetDirection(), 1e-6f));
      EXPECT_FLOAT_EQ(z.scaleX, 2.5f);
      EXPECT_FLOAT_EQ(z.radius, 50.0f);
      EXPECT_FLOAT_EQ(z.lookAhead, 7.0f);
    }
    // Joining also creates the manager's camera parent.
    EXPECT_EQ(cameras().getCurrentCameraParent() != nullptr, c.joins);
    point->Remove();
    frame();
  }
  // The editor state is put back so later tests run as the game.
  Vision::Editor.SetInEditor(false);
  Vision::Editor.SetMode(VisEditorManager_cl::EDITORMODE_NONE);
  // Leaving the level empties the zones.
  Vantel::fireWithoutData(Vantel::VantelBeforeLevelUnload);
  EXPECT_TRUE(cameras().getFollowTargetCamera().getZones().empty());
}

// Each case builds an object, writes its archive, finds its version byte and reads it back, then
// reads it again with a changed version and with cut lengths.
TEST_F(CameraComponentsTest, ArchivesRoundTripAndRefuseOtherVersions) {
  struct Case {
    const char* className;
    std::function<VSmartPtr<VisTypedEngineObject_cl>()> make;
    std::function<void(VisTypedEngineObject_cl*)> check;
    // The archive of the part before the class's own data.
    std::function<void(VisTypedEngineObject_cl*, VArchive&)> base;
    // Expected value of the byte just after the base part.
    std::uint8_t version;
    // Text of the fatal error that a wrong version must raise.
    const char* fatal;
  };
  // A component's base part is IVObjectComponent's own Serialize; the orientation point is an
  // entity and uses VisBaseEntity_cl's instead.
  auto component = [](VisTypedEngineObject_cl* o, VArchive& ar) {
    static_cast<IVObjectComponent*>(o)->IVObjectComponent::Serialize(ar);
  };
  // The fatal texts share one form and differ only in the class phrase.
  auto text = [](const std::string& who) {
    return "Fehler beim laden " + who +
           "! Der Export wurde mit einer alten Version gemacht, es muss neu exportiert "
           "werden!";
  };
  // In the same order as the cases below, which index into it.
  const std::string fatals[] = {text("eines VantelCamera"),
                                text("einer VantelCameraTarget Komponente"),
                                text("einer VantelCameraTargetSectorMapper Komponente"),
                                text("eines VantelDeathCam"),
                                text("einer VantelFlickeringLight Komponente"),
                                text("einer VantelParticleAdjustComponent Komponente"),
                                text("eines VantelCameraOrientationPoint")};
  const Case cases[] = {
      {"VantelCamera",
       [] {
         auto* c = new VantelCamera();
         c->mAutoActivate = TRUE;
         return VSmartPtr<VisTypedEngineObject_cl>(c);
       },
       [](VisTypedEngineObject_cl* o) { EXPECT_EQ(static_cast<VantelCamera*>(o)->mAutoActivate, TRUE); },
       component, 0, fatals[0].c_str()},
      {"VantelCameraTarget", [] { return VSmartPtr<VisTypedEngineObject_cl>(new VantelCameraTarget()); },
       [](VisTypedEngineObject_cl*) {}, component, 0, fatals[1].c_str()},
      {"VantelCameraTargetSectorMapper",
       [] {
         auto* c = new VantelCameraTargetSectorMapper();
         c->mMaxLeftRightOffset = 0.1f;
         c->mLeftRightDamping = 2.0f;
         c->mFrontBackDamping = 3.0f;
         c->mAbsolutePositionDamping = 4.0f;
         return VSmartPtr<VisTypedEngineObject_cl>(c);
       },
       [](VisTypedEngineObject_cl* o) {
         auto* c = static_cast<VantelCameraTargetSectorMapper*>(o);
         EXPECT_FLOAT_EQ(c->mMaxLeftRightOffset, 0.1f);
         EXPECT_FLOAT_EQ(c->mLeftRightDamping, 2.0f);
         EXPECT_FLOAT_EQ(c->mFrontBackDamping, 3.0f);
         EXPECT_FLOAT_EQ(c->mAbsolutePositionDamping, 4.0f);
       },
       component, 1, fatals[2].c_str()},
      {"VantelDeathCam",
       [] {
         auto* c = new VantelDeathCam();
         c->mSide = VantelDeathCam::Right;
         c->mMaxDistance = 0.7f;
         c->mTime = 4.0f;
         c->mTimeUntilMenu = 5.0f;
         c->mWaitUntilDeathCam = 1.5f;
         return VSmartPtr<VisTypedEngineObject_cl>(c);
       },
       [](VisTypedEngineObject_cl* o) {
         auto* c = static_cast<VantelDeathCam*>(o);
         EXPECT_EQ(c->mSide, VantelDeathCam::Right);
         EXPECT_FLOAT_EQ(c->mMaxDistance, 0.7f);
         EXPECT_FLOAT_EQ(c->mTime, 4.0f);
         EXPECT_FLOAT_EQ(c->mTimeUntilMenu, 5.0f);
         EXPECT_FLOAT_EQ(c->mWaitUntilDeathCam, 1.5f);
       },
       component, 1, fatals[3].c_str()},
      {"VantelFlickeringLight",
       [] {
         auto* c = new VantelFlickeringLight();
         c->mFlickeringStrength = 0.5f;
         c->mFlickeringFrequency = 9.0f;
         c->mMaxZOffset = 0.125f;
         return VSmartPtr<VisTypedEngineObject_cl>(c);
       },
       [](VisTypedEngineObject_cl* o) {
         auto* c = static_cast<VantelFlickeringLight*>(o);
         EXPECT_FLOAT_EQ(c->mFlickeringStrength, 0.5f);
         EXPECT_FLOAT_EQ(c->mFlickeringFrequency, 9.0f);
         EXPECT_FLOAT_EQ(c->noise.frequency, 9.0f);
         EXPECT_FLOAT_EQ(c->mMaxZOffset, 0.125f);
       },
       component, 0, fatals[4].c_str()},
      {"VantelParticleAdjustComponent",
       [] {
         auto* c = new VantelParticleAdjustComponent();
         c->mMinIntensity = 0.25f;
         c->mMaxGeschwindigkeit = 80.0f;
         return VSmartPtr<VisTypedEngineObject_cl>(c);
       },
       [](VisTypedEngineObject_cl* o) {
         auto* c = static_cast<VantelParticleAdjustComponent*>(o);
         EXPECT_FLOAT_EQ(c->mMinIntensity, 0.25f);
         EXPECT_FLOAT_EQ(c->mMaxGeschwindigkeit, 80.0f);
       },
       component, 0, fatals[5].c_str()},
      {"VantelCameraOrientationPoint",
       [] {
         auto* p = new VantelCameraOrientationPoint();
         p->mRadius = 33.0f;
         p->mPosOffsetInDrivingDirection = 4.0f;
         p->ScalingX = 1.5f;
         return VSmartPtr<VisTypedEngineObject_cl>(p);
       },
       [](VisTypedEngineObject_cl* o) {
         auto* p = static_cast<VantelCameraOrientationPoint*>(o);
         EXPECT_FLOAT_EQ(p->mRadius, 33.0f);
         EXPECT_FLOAT_EQ(p->mPosOffsetInDrivingDirection, 4.0f);
         EXPECT_FLOAT_EQ(p->ScalingX, 1.5f);
       },
       [](VisTypedEngineObject_cl* o, VArchive& ar) {
         static_cast<VisBaseEntity_cl*>(o)->VisBaseEntity_cl::Serialize(ar);
       },
       0, fatals[6].c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    VSmartPtr<VisTypedEngineObject_cl> original = c.make();
    std::vector<unsigned char> bytes;
    // The whole archive of the object.
    ASSERT_NO_FATAL_FAILURE(writeToArchive(*original, bytes));
    // Writing only the base part to a second stream gives its length, so a 40-byte base puts the
    // version byte at bytes[40].
    VMemoryOutStream baseOut;
    {
      VArchive ar(&baseOut);
      c.base(original, ar);
      ar.Close();
    }
    const std::size_t at = baseOut.GetSize();
    ASSERT_LT(at, bytes.size());
    EXPECT_EQ(bytes[at], c.version);

    // capture collects fatal errors; it is emptied before each read so its count belongs to that
    // read alone.
    capture.clear();
    const VArchiveReadBack copy = readFromArchive(*original, bytes.data(), bytes.size());
    EXPECT_FALSE(copy.hasError);
    // A good archive is read to its last byte.
    EXPECT_EQ(copy.remaining, 0u);
    EXPECT_TRUE(capture.fatals.empty());
    c.check(copy.object);

    // Another version byte is fatal with the class's text; a cut archive
    // fails without one and without a crash.
    std::vector<unsigned char> wrong = bytes;
    // version + 1 is always a different byte: version 1 becomes 2.
    wrong[at] = static_cast<unsigned char>(c.version + 1);
    capture.clear();
    EXPECT_TRUE(readFromArchive(*original, wrong.data(), wrong.size()).hasError);
    ASSERT_EQ(capture.fatals.size(), 1u);
    EXPECT_EQ(capture.fatals[0], c.fatal);
    // Every third length from the version byte up to one short of the full size: a 10-byte archive
    // with `at` 4 is read with 4 and with 7 bytes.
    for (std::size_t cut = at; cut < bytes.size(); cut += 3) {
      capture.clear();
      EXPECT_TRUE(readFromArchive(*original, bytes.data(), cut).hasError) << cut;
    }
  }
}
