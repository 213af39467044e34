// Effect instances on the engine timer, checked through the effects and the
// headless recorder: emission, attachment, pause, finish, intensity,
// constraints and removal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "engine/file/VFileLimits.h"
#include "engine/file/VisFile_cl.h"
#include "engine/particles/VParticleRenderer.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/scene/VisSceneManager_cl.h"
#include "engine/testing/VFixedStepWorld.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/world/VisBaseEntity_cl.h"

namespace {
// 64 frames are one second.
constexpr int kSecond = 64;

// One emitter; the attributes complete it.
std::string emitter(const std::string& attributes) {
  // A self-closing emitter, so it has no size or colour keys.
  return "<particleeffect><emitter " + attributes + "/></particleeffect>";
}

// The camera sits at x = -20 looking along +x: effects at the origin or beyond are in front, and x
// = -40 is behind.
class ParticleWorld : public VFixedStepWorld {
protected:
  void SetUp() override {
    VFixedStepWorld::SetUp();
    lookFrom(hkvVec3(-20, 0, 0), hkvVec3(1, 0, 0));
  }
  VisParticleGroupManager_cl& manager() { return VisParticleGroupManager_cl::GlobalManager(); }
  // Writes the file, loads it through the manager and makes an instance at `at` with zero
  // orientation; a file that fails to load fails the test and gives null.
  VisParticleEffect_cl* create(const char* name, const std::string& xml, const hkvVec3& at = hkvVec3()) {
    writeData(name, xml);
    VisParticleEffectFile_cl* file = manager().LoadFromFile(name);
    EXPECT_TRUE(file) << name;
    return file ? file->CreateParticleEffectInstance(at, hkvVec3()) : nullptr;
  }
  // An instance the manager still lists but which is disposed counts as gone.
  bool alive(VisParticleEffect_cl* e) {
    for (VisParticleEffect_cl* live : manager().getLiveInstances()) {
      if (live == e)
        return !e->IsDisposed();
    }
    return false;
  }
};
} // namespace

// Backslashes and case are folded into one lookup key, so both spellings return the same file
// object.
TEST_F(ParticleWorld, FilesAreSharedByNameWhateverTheSlashesAndCase) {
  writeData("particles/puff.xml", emitter("rate=\"10\""));
  VisParticleEffectFile_cl* a = manager().LoadFromFile("particles/puff.xml");
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->IsStandIn());
  EXPECT_EQ(manager().LoadFromFile("Particles\\PUFF.xml"), a);
  EXPECT_EQ(manager().LoadFromFile(""), nullptr);
  EXPECT_EQ(manager().LoadFromFile(nullptr), nullptr);
}

TEST_F(ParticleWorld, MissingFilesGiveNothingAndDamagedOnesAVisibleStandIn) {
  VMessageCapture log;
  // A missing file gives null and a warning that names it.
  EXPECT_EQ(manager().LoadFromFile("particles/none.xml"), nullptr);
  EXPECT_TRUE(log.saw("'particles/none.xml' not found"));

  writeData("particles/broken.xml", "<particleeffect><emitter rate=");
  VisParticleEffectFile_cl* file = manager().LoadFromFile("particles/broken.xml");
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->IsStandIn());
  EXPECT_TRUE(log.saw("'particles/broken.xml' is damaged"));
  VisParticleEffect_cl* e = file->CreateParticleEffectInstance(hkvVec3(), hkvVec3());
  const VDrawList& frame = run();
  EXPECT_GT(VParticleRenderer::countDrawnParticles(frame, "particles/broken.xml"), 0);
  // It ends by itself and goes.
  run(4 * kSecond);
  EXPECT_FALSE(alive(e));

  writeData("particles/typo.xml", "<particleeffect><emitter rate=\"1\" colour=\"red\"/></particleeffect>");
  ASSERT_TRUE(manager().LoadFromFile("particles/typo.xml"));
  EXPECT_FALSE(manager().LoadFromFile("particles/typo.xml")->IsStandIn());
  EXPECT_TRUE(log.saw("unknown attribute 'colour'"));

  // A file above the size of an effect file is refused unread.
  writeData("particles/padded.xml", emitter("rate=\"10\""));
  VString path;
  ASSERT_TRUE(Vision::File.ResolvePath("particles/padded.xml", path));
  // resize_file pads the file to one byte over the limit; 1 MiB is 1048576 bytes, so the message
  // reports 1048577.
  std::filesystem::resize_file(path.AsChar(), std::uintmax_t(VFileLimits::ParticleEffect) + 1);
  const std::int64_t before = Vision::File.GetBytesRead();
  VisParticleEffectFile_cl* padded = manager().LoadFromFile("particles/padded.xml");
  // The byte counter is unchanged, so the size alone decided and nothing was read.
  EXPECT_EQ(Vision::File.GetBytesRead(), before);
  ASSERT_TRUE(padded);
  EXPECT_TRUE(padded->IsStandIn());
  EXPECT_TRUE(log.saw("'particles/padded.xml' is damaged (1048577 bytes, more than the limit of 1 MiB)"));
}

TEST_F(ParticleWorld, EmissionFollowsBurstRateDelayAndDuration) {
  struct Case {
    const char* attributes;
    int frames;
    int emitted;
  };
  // At 64 frames a second: rate 32 for 32 frames gives 16; duration 0.25 stops it at 8; delay 0.5
  // leaves half a second, 16; a burst delayed 0.5 s has not fired after 0.25 s; burst 10 plus rate
  // 64 for 0.5 s gives 10 + 32 = 42; max 20 caps rate 64 at 20.
  const Case cases[] = {
      {"burst=\"25\" lifetime=\"5\"", 1, 25},
      {"burst=\"25\" lifetime=\"5\"", kSecond, 25},
      {"rate=\"32\" lifetime=\"5\"", kSecond / 2, 16},
      {"rate=\"32\" lifetime=\"5\"", kSecond, 32},
      {"rate=\"32\" lifetime=\"5\" duration=\"0.25\"", kSecond, 8},
      {"rate=\"32\" lifetime=\"5\" delay=\"0.5\"", kSecond, 16},
      {"burst=\"10\" delay=\"0.5\" lifetime=\"5\"", kSecond / 4, 0},
      {"burst=\"10\" rate=\"64\" lifetime=\"5\" duration=\"0.5\"", kSecond, 42},
      {"rate=\"64\" lifetime=\"5\" max=\"20\"", kSecond, 20},
  };
  for (const Case& c : cases) {
    // Each case gets its own file name, so it never picks up an earlier case's shared file.
    std::string name = std::string("particles/case") + std::to_string(&c - cases) + ".xml";
    VisParticleEffect_cl* e = create(name.c_str(), emitter(c.attributes));
    ASSERT_TRUE(e);
    run(c.frames);
    EXPECT_EQ(e->GetParticleGroup(0)->GetEmittedCount(), c.emitted) << c.attributes;
    EXPECT_EQ(e->GetParticleCount(), c.emitted) << c.attributes;
    // Disposed so that the next case's effect is the only one stepping.
    e->DisposeObject();
  }
}

TEST_F(ParticleWorld, ParticlesLiveTheirLifetimeThenTheEffectIsRemovedWhenFinished) {
  VisParticleEffect_cl* e = create("particles/boom.xml", emitter("burst=\"12\" lifetime=\"0.5\""));
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->GetRemoveWhenFinished()) << "new effects clean up after themselves";
  const VDrawList& first = run();
  // The whole burst comes in the first frame.
  EXPECT_EQ(VParticleRenderer::countDrawnParticles(first, "particles/boom.xml"), 12);
  EXPECT_TRUE(e->IsFinished()) << "a burst is all it emits";
  EXPECT_FALSE(e->IsDead());
  // After 31 frames the particles are 31/64 s old, since each is moved on by the rest of the step
  // it was born in. In the 32nd step age + dt reaches 0.5 and they go, after which the finished,
  // empty effect is removed.
  run(kSecond / 2 - 2);
  EXPECT_EQ(e->GetParticleCount(), 12);
  run(2);
  EXPECT_FALSE(alive(e));
  EXPECT_EQ(VParticleRenderer::countDrawnParticles(run()), 0);
}

TEST_F(ParticleWorld, AnEffectKeptWhenFinishedCanBeRestarted) {
  // The smart pointer keeps the object for Restart, and with remove-when-finished off it stays
  // listed once dead.
  VSmartPtr<VisParticleEffect_cl> e = create("particles/flash.xml", emitter("burst=\"5\" lifetime=\"0.25\""));
  e->SetRemoveWhenFinished(false);
  run(kSecond);
  EXPECT_TRUE(e->IsDead());
  EXPECT_TRUE(alive(e));
  // Restart replays the burst and counts again from zero, so the count is 5, not 10.
  e->Restart();
  run();
  EXPECT_EQ(e->GetParticleCount(), 5);
  EXPECT_EQ(e->GetParticleGroup(0)->GetEmittedCount(), 5);
}

TEST_F(ParticleWorld, PauseFinishAndIntensityControlTheEmission) {
  VisParticleEffect_cl* e = create("particles/stream.xml", emitter("rate=\"64\" lifetime=\"10\""));
  ASSERT_TRUE(e);
  struct Step {
    const char* what;
    void (*act)(VisParticleEffect_cl*);
    int frames;
    int emittedAfter;
  };
  // Rate 64 is one particle a frame: 16 running, none paused, 16 more resumed (32), 8 at half
  // intensity (40), none at 0, 16 once 7 is clamped to 1 (56), and none after the finish. Lifetime
  // 10 keeps every one alive.
  const Step steps[] = {
      {"running", [](VisParticleEffect_cl*) {}, 16, 16},
      {"paused", [](VisParticleEffect_cl* fx) { fx->SetPause(true); }, 16, 16},
      {"resumed", [](VisParticleEffect_cl* fx) { fx->SetPause(false); }, 16, 32},
      {"half intensity", [](VisParticleEffect_cl* fx) { fx->SetIntensity(0.5f); }, 16, 40},
      {"no intensity", [](VisParticleEffect_cl* fx) { fx->SetIntensity(0.0f); }, 16, 40},
      {"intensity clamped to 1", [](VisParticleEffect_cl* fx) { fx->SetIntensity(7.0f); }, 16, 56},
      {"finished", [](VisParticleEffect_cl* fx) { fx->SetFinished(); }, 16, 56},
  };
  for (const Step& s : steps) {
    s.act(e);
    run(s.frames);
    EXPECT_EQ(e->GetParticleGroup(0)->GetEmittedCount(), s.emittedAfter) << s.what;
    EXPECT_EQ(e->GetParticleCount(), s.emittedAfter) << s.what << ": emitted particles live on";
  }
  EXPECT_FLOAT_EQ(e->GetIntensity(), 1.0f);
  EXPECT_TRUE(e->IsFinished());
  EXPECT_FALSE(e->IsDead());
  // Ten seconds after the last emission every particle has passed its lifetime of 10, so the
  // finished effect empties and is removed.
  run(10 * kSecond);
  EXPECT_FALSE(alive(e));
}

TEST_F(ParticleWorld, AnAttachedEffectFollowsItsEntityAndGoesWithIt) {
  VisBaseEntity_cl* buggy = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(0, 0, 0));
  VisParticleEffect_cl* fx =
      create("particles/trail.xml", emitter("rate=\"64\" lifetime=\"10\""), hkvVec3(3, 3, 3));
  ASSERT_TRUE(buggy && fx);
  ASSERT_TRUE(fx->AttachToParent(buggy));
  fx->SetObjectKey("fx");
  // The effect was made at (3, 3, 3); resetting the local transformation puts it exactly on the
  // parent at the origin.
  fx->ResetLocalTransformation();
  EXPECT_TRUE(fx->GetPosition().isEqual(hkvVec3(0, 0, 0))) << "reset: exactly at the parent";
  fx->SetLocalPosition(hkvVec3(0, 0, 1));
  buggy->SetPosition(hkvVec3(5, 0, 0));
  // Teleporting makes this step start where the effect now is, (5, 0, 1), instead of spreading the
  // particle from its old place; with both ends equal, the one particle lands exactly there.
  fx->TeleportSpawnPosition();
  run();
  ASSERT_EQ(fx->GetParticleCount(), 1);
  EXPECT_TRUE(fx->GetParticleGroup(0)->GetParticles()[0].position.isEqual(hkvVec3(5, 0, 1)));

  // Removing the entity takes the attached effect along.
  buggy->Remove();
  // One frame is enough for the attached effect to be gone.
  run();
  EXPECT_FALSE(alive(fx));
}

TEST_F(ParticleWorld, ADetachedEffectOutlivesItsFormerParent) {
  VisBaseEntity_cl* enemy = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(2, 0, 0));
  VSmartPtr<VisParticleEffect_cl> fx = create("particles/smoke.xml", emitter("rate=\"64\" lifetime=\"1\""));
  fx->AttachToParent(enemy);
  // Eight frames at rate 64 leave 8 particles.
  run(8);
  // What a death behaviour does with an "fx" child: finish it, let it fade out on its own.
  fx->SetFinished();
  fx->DetachFromParent();
  enemy->Remove();
  // Detached before the entity went, the effect stays and its particles live on.
  run();
  EXPECT_TRUE(alive(fx));
  EXPECT_EQ(fx->GetParticleCount(), 8);
  // With lifetime 1, every particle is gone after a second, and the finished effect is removed
  // while the test's smart pointer still holds it.
  run(kSecond);
  EXPECT_FALSE(alive(fx)) << "played out and removed";
  EXPECT_TRUE(fx->IsDisposed()) << "the caller's reference keeps the object, out of the world";
}

TEST_F(ParticleWorld, NewParticlesAreSpreadAlongTheWayUnlessTheSpawnPositionIsTeleported) {
  VisParticleEffect_cl* fx = create("particles/streak.xml", emitter("rate=\"640\" lifetime=\"10\""));
  run();
  ASSERT_EQ(fx->GetParticleCount(), 10);
  struct Case {
    bool teleport;
    float minX, maxX;
  };
  // Moving from x 0 to x 10 in one step, ten particles sit at fractions 0.05 to 0.95 of the way, x
  // 0.5 to 9.5, a span of 9; teleported to 20, they all sit at 20.
  const Case cases[] = {{false, 0.0f, 10.0f}, {true, 20.0f, 20.0f}};
  for (const Case& c : cases) {
    fx->Restart();
    run();
    // The first case moves from 0 to 10, the second from 10, where the first left it, to 20.
    fx->SetPosition(hkvVec3(c.minX == 0.0f ? 10.0f : 20.0f, 0, 0));
    if (c.teleport)
      fx->TeleportSpawnPosition();
    // With lifetime 10 no particle expires, so no removal reorders them and the new ones follow
    // index `before`.
    int before = fx->GetParticleCount();
    run();
    const VisParticle_t* p = fx->GetParticleGroup(0)->GetParticles();
    float lo = 1e9f, hi = -1e9f;
    for (int i = before; i < fx->GetParticleCount(); ++i) {
      lo = std::min(lo, p[i].position.x);
      hi = std::max(hi, p[i].position.x);
    }
    EXPECT_EQ(fx->GetParticleCount() - before, 10);
    EXPECT_GT(lo, c.minX - 1e-3f) << c.teleport;
    EXPECT_LT(hi, c.maxX + 1e-3f) << c.teleport;
    if (!c.teleport)
      EXPECT_GT(hi - lo, 8.0f) << "an unbroken trail, not a clump";
  }
}

namespace {
// Pushes every particle along a fixed velocity, like a shooter's speed
// carried over to its muzzle effect, and counts its calls.
struct PushConstraint : VisParticleConstraint_cl {
  hkvVec3 velocity{0, 0, 4};
  int calls = 0;
  float time = 0.0f;
  // Moves positions through the writable accessor, which also clears the group's cached box.
  void HandleParticles(VisParticleGroup_cl* group, float dt) override {
    ++calls;
    time += dt;
    for (int i = 0; i < group->GetParticleCount(); ++i)
      group->GetParticles()[i].position += velocity * dt;
  }
};
} // namespace

TEST_F(ParticleWorld, ConstraintsRunForEveryGroupAtEveryStep) {
  VisParticleEffect_cl* fx =
      create("particles/two.xml", "<particleeffect><emitter burst=\"1\" lifetime=\"10\"/>"
                                  "<emitter burst=\"1\" lifetime=\"10\"/></particleeffect>");
  VSmartPtr<PushConstraint> push = new PushConstraint();
  fx->AddConstraint(push);
  fx->AddConstraint(push);
  // The same constraint added twice is kept once.
  EXPECT_EQ(fx->GetConstraintCount(), 1) << "added once";
  run(kSecond);
  // Called once per group per step: 2 groups × 64 frames = 128 calls, and dt summed over both
  // groups gives 2 s, while each particle is pushed 4 × 1 = 4 up.
  EXPECT_EQ(push->calls, 2 * kSecond);
  EXPECT_FLOAT_EQ(push->time, 2.0f);
  for (int g = 0; g < 2; ++g)
    EXPECT_TRUE(fx->GetParticleGroup(g)->GetParticles()[0].position.isEqual(hkvVec3(0, 0, 4), 1e-4f));

  // An inactive constraint is not called.
  push->SetActive(false);
  run(4);
  EXPECT_EQ(push->calls, 2 * kSecond);
  push->SetActive(true);
  // A removed constraint is neither called nor held: the test's pointer is its only reference.
  fx->RemoveConstraint(push);
  run(4);
  EXPECT_EQ(push->calls, 2 * kSecond);
  EXPECT_EQ(push->GetRefCount(), 1) << "the effect let go of it";
}

TEST_F(ParticleWorld, TheBoundingBoxFollowsParticlesMovedBetweenSteps) {
  VisParticleEffect_cl* fx = create("particles/box.xml", emitter("burst=\"3\" lifetime=\"10\""));
  run(2);
  hkvVec3 lo, hi, lo2, hi2;
  ASSERT_TRUE(fx->GetParticleBoundingBox(lo, hi));
  // The second query returns the cached box, exactly equal.
  ASSERT_TRUE(fx->GetParticleBoundingBox(lo2, hi2));
  EXPECT_TRUE(lo2.isEqual(lo, 0.0f) && hi2.isEqual(hi, 0.0f)) << "asked twice, the same box";
  // A constraint (or anything holding the particles) moves them up.
  VisParticleGroup_cl* group = fx->GetParticleGroup(0);
  for (int i = 0; i < group->GetParticleCount(); ++i)
    group->GetParticles()[i].position += hkvVec3(0, 0, 50);
  ASSERT_TRUE(fx->GetParticleBoundingBox(lo2, hi2));
  EXPECT_NEAR(lo2.z - lo.z, 50.0f, 1e-3f);
  EXPECT_NEAR(hi2.z - hi.z, 50.0f, 1e-3f);
}

TEST_F(ParticleWorld, MotionFollowsSpeedGravityAndDrag) {
  VisParticleEffect_cl* fx =
      create("particles/fall.xml", emitter("burst=\"1\" lifetime=\"10\" speed=\"4\" direction=\"1 0 0\" "
                                           "gravity=\"0 0 -2\""));
  // One second at speed 4 along x gives x = 4. Gravity -2 gives a z velocity of -2 and a drop of a
  // little over 1, since velocity changes before position in each step.
  run(kSecond);
  const VisParticle_t& p = fx->GetParticleGroup(0)->GetParticles()[0];
  EXPECT_NEAR(p.position.x, 4.0f, 1e-4f);
  EXPECT_NEAR(p.velocity.z, -2.0f, 1e-3f);
  EXPECT_LT(p.position.z, -0.9f);

  VisParticleEffect_cl* slow =
      create("particles/drag.xml",
             emitter("burst=\"1\" lifetime=\"10\" speed=\"4\" direction=\"1 0 0\" drag=\"1\""));
  run(kSecond);
  // Drag 1 for one second leaves 4·e^-1 ≈ 1.47, whatever the step size.
  EXPECT_NEAR(slow->GetParticleGroup(0)->GetParticles()[0].velocity.x, 4.0f * std::exp(-1.0f), 0.05f);
}

TEST_F(ParticleWorld, OrientationTurnsTheEmitterAndScalingSizesTheEffect) {
  writeData("particles/jet.xml",
            emitter("burst=\"1\" lifetime=\"10\" speed=\"2\" size=\"0.5\" offset=\"0 0 1\""));
  VisParticleEffectFile_cl* file = manager().LoadFromFile("particles/jet.xml");
  // Roll 90: the effect's up axis turns to the world's -y.
  VisParticleEffect_cl* turned = file->CreateParticleEffectInstance(hkvVec3(), hkvVec3(0, 0, 90), 2.0f);
  run();
  const VisParticle_t& p = turned->GetParticleGroup(0)->GetParticles()[0];
  EXPECT_TRUE(p.velocity.getNormalized().isEqual(hkvVec3(0, -1, 0), 1e-4f));
  EXPECT_NEAR(p.velocity.getLength(), 4.0f, 1e-4f) << "speed scaled";
  EXPECT_FLOAT_EQ(p.size, 1.0f) << "size scaled";
  EXPECT_NEAR(p.position.y, -2.0f - 4.0f / 64.0f, 1e-3f) << "offset turned and scaled";
  EXPECT_FLOAT_EQ(turned->GetScaling(), 2.0f);
}

TEST_F(ParticleWorld, TheSameSeedGivesTheSameParticles) {
  writeData("particles/spray.xml",
            emitter("burst=\"20\" lifetime=\"10\" speed=\"1 5\" spread=\"90\" radius=\"1\""));
  VisParticleEffectFile_cl* file = manager().LoadFromFile("particles/spray.xml");
  // The same explicit seed 77 gives identical particles; seed 78 differs in at least one position.
  VisParticleEffect_cl* a = file->CreateParticleEffectInstance(hkvVec3(), hkvVec3(), 1.0f, 77);
  VisParticleEffect_cl* b = file->CreateParticleEffectInstance(hkvVec3(), hkvVec3(), 1.0f, 77);
  VisParticleEffect_cl* c = file->CreateParticleEffectInstance(hkvVec3(), hkvVec3(), 1.0f, 78);
  run(10);
  const VisParticle_t* pa = a->GetParticleGroup(0)->GetParticles();
  const VisParticle_t* pb = b->GetParticleGroup(0)->GetParticles();
  const VisParticle_t* pc = c->GetParticleGroup(0)->GetParticles();
  bool sameAsC = true;
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(pa[i].position == pb[i].position) << i;
    sameAsC = sameAsC && pa[i].position == pc[i].position;
    // Every velocity lies within 90° of +z, the cone of the spread.
    EXPECT_LE(std::acos(pa[i].velocity.getNormalized().z), hkvMath::degToRad(90.0f) + 1e-3f)
        << "inside the spread";
  }
  EXPECT_FALSE(sameAsC);
}

TEST_F(ParticleWorld, TheRecorderCountsTheParticlesEachVisibleEffectDraws) {
  create("particles/a.xml", emitter("burst=\"7\" lifetime=\"10\""), hkvVec3(0, 0, 0));
  create("particles/b.xml", emitter("burst=\"3\" lifetime=\"10\" texture=\"textures/particles/dot.dds\""),
         hkvVec3(5, 0, 0));
  // c is behind the camera: simulated, but not drawn.
  VisParticleEffect_cl* behind =
      create("particles/c.xml", emitter("burst=\"4\" lifetime=\"10\""), hkvVec3(-40, 0, 0));
  const VDrawList& frame = run();
  EXPECT_EQ(VParticleRenderer::countDrawnParticles(frame, "particles/a.xml"), 7);
  // The label lookup folds case and backslashes like the file manager.
  EXPECT_EQ(VParticleRenderer::countDrawnParticles(frame, "PARTICLES\\B.xml"), 3);
  EXPECT_EQ(VParticleRenderer::countDrawnParticles(frame, "particles/c.xml"), 0) << "behind the camera";
  EXPECT_EQ(behind->GetParticleCount(), 4) << "simulated all the same";
  // Without a name, every drawn particle counts: 7 + 3 = 10.
  EXPECT_EQ(VParticleRenderer::countDrawnParticles(frame), 10);
  // Far to near: b lies beyond a; one command each (one emitter).
  std::vector<std::string> labels;
  for (const VDrawCommand* c : frame.getGeometry()) {
    labels.push_back(c->label);
    // Six vertices per particle, a quad of two triangles; particles draw without depth writes.
    EXPECT_EQ(c->geometry.size(), std::size_t(c->itemCount) * 6);
    EXPECT_TRUE(c->state.IsFlagSet(RENDERSTATEFLAG_NODEPTHWRITE));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"particles/b.xml", "particles/a.xml"}));
}

TEST_F(ParticleWorld, AnEffectDrawsInOneCommandAlphaBatchesFarToNearThenAdditive) {
  VisParticleEffect_cl* fx = create(
      "particles/mixed.xml",
      "<particleeffect>"
      "<emitter name=\"sparks\" blend=\"additive\" burst=\"5\" lifetime=\"10\" "
      "texture=\"textures/particles/spark.dds\"/>"
      "<emitter name=\"smoke\" burst=\"6\" lifetime=\"10\" speed=\"1 8\" direction=\"1 0 0\" spread=\"20\"/>"
      "<emitter name=\"more smoke\" burst=\"2\" lifetime=\"10\"/>"
      "</particleeffect>");
  // Ten frames let the smoke spread along +x at speeds 1 to 8, so the far-to-near order inside its
  // batch is put to the test.
  const VDrawList& frame = run(10);
  std::vector<const VDrawCommand*> batches = frame.getGeometry("particles/mixed.xml");
  ASSERT_EQ(batches.size(), 2u) << "the two untextured alpha emitters share a batch";
  EXPECT_EQ(VParticleRenderer::countDrawnParticles(frame, "particles/mixed.xml"), 13);
  EXPECT_EQ(batches[0]->state.GetTransparency(), VIS_TRANSP_ALPHA);
  // Smoke 6 + more smoke 2 = 8 alpha particles, then 5 additive sparks; 13 in all.
  EXPECT_EQ(batches[0]->itemCount, 8);
  EXPECT_EQ(batches[0]->texture, nullptr);
  EXPECT_EQ(batches[1]->state.GetTransparency(), VIS_TRANSP_ADDITIVE);
  EXPECT_EQ(batches[1]->textureName, "textures/particles/spark.dds");
  // The camera looks along +x from x = -20: far means larger x.
  // Ten frames drawn: the vertex buffers of earlier frames were reused.
  for (const VDrawCommand* c : batches)
    EXPECT_EQ(c->geometry.size(), std::size_t(c->itemCount) * 6);
  const std::vector<VSimpleVertex>& g = batches[0]->geometry;
  // Within the alpha batch, each quad's first vertex has an x no larger than the previous quad's.
  for (std::size_t q = 1; q < 8; ++q)
    EXPECT_GE(g[(q - 1) * 6].pos.x, g[q * 6].pos.x) << q;
  EXPECT_EQ(fx->GetParticleCount(), 13);
}

TEST_F(ParticleWorld, UnloadingTheSceneEndsEveryEffect) {
  Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  VisParticleEffect_cl* fx = create("particles/loop.xml", emitter("rate=\"10\""));
  // Effects kept when finished are disposed of by the unload too, and the manager lists none
  // afterwards.
  fx->SetRemoveWhenFinished(false);
  run();
  Vision::GetSceneManager().UnloadScene();
  EXPECT_EQ(manager().GetInstanceCount(), 0);
  EXPECT_EQ(VParticleRenderer::countDrawnParticles(run()), 0);
}
