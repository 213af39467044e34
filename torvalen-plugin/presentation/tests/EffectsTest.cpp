// The visual effects: wallmarks under explosions from queued ray casts,
// flickering lights, the particle base-velocity constraint and the
// speed-driven particle intensity.
#include <gtest/gtest.h>

#include <cmath>

#include "VehicleWorld.h"
#include <filesystem>
#include <fstream>

#include "engine/file/VisFile_cl.h"
#include "engine/particles/VisParticleEffectFile_cl.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/particles/VisParticleGroup_cl.h"
#include "engine/render/VisContextCamera_cl.h"
#include "engine/render/VisLightSource_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VSceneLoader.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/wallmarks/VWallmarkManager.h"
#include "framework/VantelCompoundInterface.h"
#include "presentation/VantelFlickeringLight.h"
#include "presentation/VantelParticleAdjustComponent.h"
#include "presentation/VantelParticleBaseVelocityConstraint.h"
#include "presentation/VantelTexturePlane3D.h"
#include "presentation/VantelWallmarkManager.h"
#include "testing/TempFolder.h"
#include "vehicles/VantelChassisInfoProperty.h"

namespace {
// Adds to VehicleWorld a wallmark manager, a plate of level geometry for the rays to hit, and a
// scorch texture under the same name the wallmarks use, so a test can compare texture pointers.
class EffectsTest : public VehicleWorld {
protected:
  void SetUp() override {
    // The null backend is chosen before VehicleWorld::SetUp.
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
    VehicleWorld::SetUp();
    wallmarks = std::make_unique<VantelWallmarkManager>();
    // A 20 x 20 m plate of level geometry whose top is the plane z = 0.
    plate = new VisStaticMeshInstance_cl();
    ASSERT_TRUE(plate->SetMeshFile("#box 20 20 1"));
    plate->SetPosition(hkvVec3(0, 0, -0.5f));
    Vision::Game.registerSceneObject(plate);
    const std::uint8_t black[16] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    // Registered under the wallmarks' texture path so that VProjectedWallmark::GetTexture returns
    // this object.
    scorch = Vision::TextureManager.createTexture("textures/effects/decal_explosion.dds", 2, 2, black);
  }
  void TearDown() override {
    // The wallmark manager is destroyed before VehicleWorld tears down.
    wallmarks.reset();
    scorch = nullptr;
    plate = nullptr;
    Vision::File.RemoveDataDirectory(data.str().c_str());
    VehicleWorld::TearDown();
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Auto);
  }
  // A small puff of particles in the data folder, started at the origin.
  VisParticleEffect_cl* loadEffect() {
    // The effect file is written into the temporary folder, and the folder is added as a data
    // directory before loading; a failed load returns nullptr.
    std::filesystem::create_directories(data.path() / "particles");
    std::ofstream(data.path() / "particles/test_puff.xml")
        << "<particleeffect><emitter rate=\"200\" lifetime=\"5\"/></particleeffect>";
    Vision::File.AddDataDirectory(data.str().c_str());
    VisParticleEffectFile_cl* file =
        VisParticleGroupManager_cl::GlobalManager().LoadFromFile("particles/test_puff.xml");
    return file ? file->CreateParticleEffectInstance(hkvVec3(0, 0, 1), hkvVec3(0, 0, 0)) : nullptr;
  }
  // A physics step and what follows it.
  void physicsStep() {
    frame();
    // processFinished runs after the step so ray results from that step become wallmarks.
    wallmarks->processFinished();
  }

  VMessageCapture capture{true};
  TempFolder data;
  std::unique_ptr<VantelWallmarkManager> wallmarks;
  VSmartPtr<VisStaticMeshInstance_cl> plate;
  VSmartPtr<VTextureObject> scorch;
};
} // namespace

// The plate covers x and y from -10 to 10, with its top at z = 0. Marks are stamped only where a
// ray going down from the queued point hits the plate within 10 m, and they appear at the hit
// point. With a lifetime of 5 s a mark stays fully visible for 2 s and fades over 3 s.
TEST_F(EffectsTest, WallmarksAppearWhereTheRayHitsAndFadeOut) {
  VWallmarkManager& marks = VWallmarkManager::GlobalManager();
  marks.RemoveAllWallmarks();
  // Eleven in one frame: ten rays go out, the eleventh is dropped with a warning.
  for (int i = 0; i < 11; ++i)
    wallmarks->queueWallmark(hkvVec3(float(i) - 5.0f, 2.0f, 3.0f), "textures/effects/decal_explosion.dds",
                             1.0f, 0.0f, 5.0f);
  // Ten requests fit the queue at once; all ten are in flight until the next physics step.
  EXPECT_EQ(wallmarks->getBusyCount(), 10);
  ASSERT_EQ(capture.warnings.size(), 1u);
  EXPECT_NE(capture.warnings[0].find("Vantel Wallmark Queue ist zu klein!"), std::string::npos);
  physicsStep();
  EXPECT_EQ(wallmarks->getBusyCount(), 0);
  EXPECT_EQ(marks.GetWallmarkCount(), 10);
  marks.RemoveAllWallmarks();

  struct Case {
    const char* name;
    hkvVec3 at;
    bool stamped;
  };
  const Case cases[] = {
      {"over the plate", {2, 3, 4}, true},
      {"over the edge's far side", {30, 0, 2}, false},
      {"more than 10 m above", {0, 0, 10.5f}, false},
      {"just within reach", {-4, -4, 9.5f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    marks.RemoveAllWallmarks();
    wallmarks->queueWallmark(c.at, "textures/effects/decal_explosion.dds", 1.5f, 30.0f, 5.0f);
    physicsStep();
    EXPECT_EQ(wallmarks->getBusyCount(), 0);
    ASSERT_EQ(marks.GetWallmarkCount(), c.stamped ? 1 : 0);
    if (!c.stamped)
      continue;
    VProjectedWallmark* mark = marks.GetWallmark(0);
    // The mark lies under the queued point at the plate's top: (2, 3, 4) gives (2, 3, 0).
    EXPECT_TRUE(mark->GetPosition().isEqual(hkvVec3(c.at.x, c.at.y, 0.0f), 1e-3f));
    EXPECT_FLOAT_EQ(mark->GetRadius(), 1.5f);
    EXPECT_EQ(mark->GetTexture(), scorch.GetPtr());
    // Fully there for 0.4 of the lifetime, then fading over the rest.
    EXPECT_FLOAT_EQ(mark->GetLifetime(), 2.0f);
    EXPECT_FLOAT_EQ(mark->GetFadeOutTime(), 3.0f);
  }
  // Holds the last mark so its fade can be read after the manager lets it go.
  VSmartPtr<VProjectedWallmark> last = marks.GetWallmark(0);
  // After 1.9 s the mark is still fully visible; after 3.5 s in total it is fading; after 5.5 s it
  // is gone.
  marks.Tick(1.9f);
  EXPECT_FLOAT_EQ(last->GetFade(), 1.0f);
  marks.Tick(1.6f);
  EXPECT_GT(last->GetFade(), 0.0f);
  EXPECT_LT(last->GetFade(), 1.0f);
  marks.Tick(2.0f);
  EXPECT_EQ(marks.GetWallmarkCount(), 0);
}

// The manager is destroyed while its request is still waiting; the following frame must run
// without touching the request.
TEST_F(EffectsTest, AManagerThatGoesWithdrawsItsRays) {
  wallmarks->queueWallmark(hkvVec3(0, 0, 2), "textures/effects/decal_explosion.dds", 1.0f, 0.0f, 5.0f);
  wallmarks.reset();
  frame(); // the module must not touch the request any more
  SUCCEED();
}

// n rescales the intensity change so that ±1 is the full flicker strength; the radius must follow
// the same n, z must stay within the offset, and x must not move. 2000 steps of 1/60 s is about 33
// s, long enough for both signs to show up.
TEST_F(EffectsTest, AFlickeringLightStaysInsideItsBounds) {
  VSmartPtr<VisLightSource_cl> light = new VisLightSource_cl();
  light->SetPosition(hkvVec3(1, 2, 3));
  light->SetIntensity(2.0f);
  light->SetRadius(10.0f);
  struct Case {
    float strength, frequency, zOffset;
  };
  const Case cases[] = {{0.25f, 5.0f, 0.25f}, {0.75f, 2.0f, 1.0f}, {1.0f, 20.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strength);
    VSmartPtr<VantelFlickeringLight> flicker = new VantelFlickeringLight();
    flicker->mFlickeringStrength = c.strength;
    // The noise frequency is set together with the component field so both carry the case's value.
    flicker->mFlickeringFrequency = flicker->noise.frequency = c.frequency;
    flicker->mMaxZOffset = c.zOffset;
    ASSERT_EQ(light->AddComponent(flicker), 1);
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 2000; ++i) {
      flicker->step(1.0f / 60.0f);
      const float n = (light->GetIntensity() - 2.0f) / (2.0f * c.strength);
      lowest = std::min(lowest, n);
      highest = std::max(highest, n);
      EXPECT_NEAR((light->GetRadius() - 10.0f) / (10.0f * c.strength), n, 1e-4f);
      EXPECT_LE(std::fabs(light->GetPosition().z - 3.0f), c.zOffset + 1e-5f);
      EXPECT_FLOAT_EQ(light->GetPosition().x, 1.0f);
    }
    EXPECT_GE(lowest, -1.0f);
    EXPECT_LE(highest, 1.0f);
    EXPECT_LT(lowest, -0.05f) << "it does flicker";
    EXPECT_GT(highest, 0.05f);
    light->RemoveComponent(flicker);
    // The base values are restored, so each case measures its change from 2 for intensity, 10 for
    // radius and (1, 2, 3) for position.
    light->SetIntensity(2.0f);
    light->SetRadius(10.0f);
    light->SetPosition(hkvVec3(1, 2, 3));
  }
  // Only light sources take one.
  VSmartPtr<VantelFlickeringLight> other = new VantelFlickeringLight();
  VisBaseEntity_cl* e = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  // AddComponent returns 0 and logs a warning for an owner that is not a light source.
  EXPECT_EQ(e->AddComponent(other), 0);
  EXPECT_NE(capture.warnings.back().find("VantelFlickeringLight can only be attached to VisLightSource_cl"),
            std::string::npos);
}

// Speed is stored in m/s, so each case divides km/h by 3.6. Intensity is 1 at mMaxGeschwindigkeit
// of 100 km/h and above, and 0.1 at zero or negative speed; with a maximum of 0 it is 1.
TEST_F(EffectsTest, ParticlesFollowTheShooterAndScaleWithSpeed) {
  VantelBaseEntity* buggy = entity(hkvVec3(0, 0, 1));
  VisParticleEffect_cl* effect = loadEffect();
  ASSERT_TRUE(effect);
  effect->AttachToParent(buggy);
  VSmartPtr<VantelParticleBaseVelocityConstraint> carry =
      new VantelParticleBaseVelocityConstraint(hkvVec3(10, 0, 0));
  effect->AddConstraint(carry);

  auto* adjust = new VantelParticleAdjustComponent();
  adjust->mMinIntensity = 0.1f;
  adjust->mMaxGeschwindigkeit = 100.0f;
  ASSERT_EQ(buggy->AddComponent(adjust), 1);
  // Adding the component to the buggy finds the effect attached to it.
  ASSERT_EQ(adjust->getEffect(), effect);
  VantelChassisInfoProperty* info =
      VantelCompoundInterface::getOrCreateProperty<VantelChassisInfoProperty>(buggy->getCompoundInterface());
  struct Case {
    float kmh;
    float intensity;
  };
  const Case cases[] = {{0.0f, 0.1f}, {50.0f, 0.21022f}, {100.0f, 1.0f}, {150.0f, 1.0f}, {-30.0f, 0.1f}};
  for (const Case& c : cases) {
    info->speed = c.kmh / 3.6f;
    adjust->step();
    EXPECT_NEAR(adjust->getIntensity(), c.intensity, 1e-4f) << c.kmh;
  }
  adjust->mMaxGeschwindigkeit = 0.0f;
  info->speed = 0.0f;
  adjust->step();
  EXPECT_FLOAT_EQ(adjust->getIntensity(), 1.0f);

  // The constraint moves every particle by the base velocity for the step.
  effect->tick(0.1f);
  VisParticleGroup_cl* group = effect->GetParticleGroup(0);
  ASSERT_TRUE(group);
  const int live = group->GetParticleCount();
  ASSERT_GT(live, 0);
  std::vector<hkvVec3> before;
  for (int i = 0; i < live; ++i)
    before.push_back(group->GetParticles()[i].position);
  // The base velocity (10, 0, 0) over 0.5 s moves each particle by (5, 0, 0).
  carry->HandleParticles(group, 0.5f);
  for (int i = 0; i < live; ++i)
    EXPECT_TRUE(group->GetParticles()[i].position.isEqual(before[size_t(i)] + hkvVec3(5, 0, 0), 1e-5f));

  // Stopping lets the effect die out.
  VSmartPtr<VisParticleEffect_cl> hold(effect);
  buggy->RemoveComponent(adjust);
  EXPECT_TRUE(effect->IsFinished());
  EXPECT_TRUE(effect->GetRemoveWhenFinished());
}

// The scene's torch intensity must stay within 0.7 to 1.3 times 2 over 600 steps and must vary.
TEST_F(EffectsTest, TheEffectsSceneShowsAFlickeringTorchAndATexturePlane) {
  Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR);
  VSceneLoader loader;
  ASSERT_TRUE(loader.LoadScene("scenes/effects.vscene")) << loader.GetLastError();
  VisLightSource_cl* torch = nullptr;
  for (VisLightSource_cl* light : VisLightSource_cl::GetAllLights())
    if (std::string(light->GetObjectKey()) == "torch")
      torch = light;
  ASSERT_TRUE(torch);
  auto* flicker = torch->Components().GetComponentOfType<VantelFlickeringLight>();
  ASSERT_TRUE(flicker);
  EXPECT_FLOAT_EQ(flicker->noise.frequency, 6.0f);
  float lowest = 1e9f, highest = -1e9f;
  for (int i = 0; i < 600; ++i) {
    flicker->step(1.0f / 60.0f);
    lowest = std::min(lowest, torch->GetIntensity());
    highest = std::max(highest, torch->GetIntensity());
  }
  EXPECT_GE(lowest, 2.0f * 0.7f - 1e-4f);
  EXPECT_LE(highest, 2.0f * 1.3f + 1e-4f);
  EXPECT_LT(lowest, highest);

  // A textured plane standing on the floor in front of the camera.
  VisContextCamera_cl* camera = VisRenderContext_cl::GetMainRenderContext()->GetCamera();
  // The camera stands 3 m in front of the plane and looks along +y straight at it, so the plane's
  // screen bounds must straddle the horizontal centre.
  camera->SetPosition(hkvVec3(0, -3, 1));
  camera->SetDirection(hkvVec3(0, 1, 0));
  VantelTexturePlane3D plane;
  plane.setTextur("textures/effects/decal_explosion.dds");
  ASSERT_GT(plane.getSizeX(), 0.0f);
  plane.setPosition(hkvVec3(0, 0, 1));
  plane.setScale(4.0f);
  float top, left, bottom, right;
  ASSERT_TRUE(plane.calculate2DScreenDimensions(top, left, bottom, right));
  EXPECT_LT(left, Vision::Video.GetXRes() * 0.5f);
  EXPECT_GT(right, Vision::Video.GetXRes() * 0.5f);
  Vision::Renderer.renderFrame(nullptr);
  Vision::Video.Present();
  bool drawn = false;
  // The plane counts as drawn when any geometry in the rendered frame uses a texture whose name
  // contains "decal_explosion".
  for (const auto& g : Vision::Renderer.getLastFrame().getGeometry())
    drawn = drawn || g->textureName.str().find("decal_explosion") != std::string::npos;
  EXPECT_TRUE(drawn);
  Vision::File.RemoveDataDirectory(TORVALEN_BUILD_DATA_DIR);
}
