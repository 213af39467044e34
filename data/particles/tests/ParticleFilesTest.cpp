// The effect files the build puts into the data folder: every one reads
// without a complaint, finds its textures, emits, and the one-shot effects
// end by themselves while the running ones keep going.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/file/VisFile_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/testing/VMessageCapture.h"

namespace {
// Fixture giving each test only the build's data folder; afterwards it drops every effect instance
// and the files no longer in use, so the next test loads its effects again.
class ParticleFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // Clearing first keeps folders added by earlier tests from answering a lookup the build's
    // folder should answer.
    Vision::File.RemoveAllDataDirectories();
    Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR);
  }
  void TearDown() override {
    // Instances are removed before the purge, so their files are no longer in use when it runs.
    VisParticleGroupManager_cl::GlobalManager().RemoveAllInstances();
    VisParticleGroupManager_cl::GlobalManager().PurgeUnusedFiles();
    Vision::File.RemoveAllDataDirectories();
  }
};

// Seconds until the effect has played out; 0 when it must keep running.
struct Expectation {
  const char* name;
  // Also the length of the play-out loop below; running effects (0) get 8 seconds instead.
  float endsWithin;
};
// The names the game's components use, as they spell them, and the effects
// offered to the content.
const Expectation kEffects[] = {
    {"particles/explosion.xml", 4.0f},
    {"particles/trail_fire.xml", 6.0f},
    {"particles\\explosion_watersplash.xml", 3.0f},
    {"particles\\explosion_structure_wood.xml", 3.0f},
    {"particles\\impact_bullet_metal.xml", 1.0f},
    {"particles\\impact_bullet_dirt.xml", 1.5f},
    {"particles/explosion_small.xml", 3.0f},
    {"particles/dust_trail.xml", 0.0f},
    {"particles/muzzle_flash.xml", 1.0f},
    {"particles/bullet_trail.xml", 0.0f},
    {"particles/missile_trail.xml", 0.0f},
    {"particles/damage_smoke.xml", 0.0f},
    {"particles/boost_flame.xml", 0.0f},
    {"particles/stun_stars.xml", 5.0f},
    {"particles/collectable_sparkle.xml", 0.0f},
    {"particles/damage_over_time.xml", 0.0f},
    {"particles/ray_charge.xml", 1.0f},
    {"particles/pulse_miss.xml", 1.0f},
    {"particles/water_splash.xml", 0.0f},
    {"particles/mud_spray.xml", 0.0f},
    {"particles/ice_frost.xml", 0.0f},
    {"particles/zone_acid.xml", 0.0f},
    {"particles/zone_fire.xml", 0.0f},
    {"particles/repair_sparks.xml", 1.5f},
    {"particles/drone_thruster.xml", 0.0f},
    {"particles/explosion_nuke.xml", 5.0f},
    {"particles/blastwave_ring.xml", 1.5f},
    {"particles/exhaust_smoke.xml", 0.0f},
};
} // namespace

TEST_F(ParticleFiles, EveryEffectReadsCleanlyFindsItsTexturesAndPlaysAsMeant) {
  VisParticleGroupManager_cl& manager = VisParticleGroupManager_cl::GlobalManager();
  for (const Expectation& x : kEffects) {
    VMessageCapture log;
    // Names are loaded as spelled, so both separators must resolve.
    VisParticleEffectFile_cl* file = manager.LoadFromFile(x.name);
    ASSERT_TRUE(file) << x.name;
    EXPECT_FALSE(file->IsStandIn()) << x.name;
    // The log is created just before the load, so it holds only this effect's warnings; front() is
    // streamed only when the check fails.
    EXPECT_TRUE(log.warnings.empty()) << x.name << ": " << log.warnings.front();
    for (int i = 0; i < int(file->GetDescriptor().emitters.size()); ++i) {
      VTextureObject* t = file->GetEmitterTexture(i);
      ASSERT_TRUE(t) << x.name << " emitter " << i << " has no texture";
      EXPECT_TRUE(t->IsLoaded()) << x.name << ": " << t->GetFilename();
    }
    VSmartPtr<VisParticleEffect_cl> fx = file->CreateParticleEffectInstance(hkvVec3(), hkvVec3(), 1.0f, 5);
    // Keeps the instance after it finishes, so IsDead and the particle count can still be read
    // after the loop.
    fx->SetRemoveWhenFinished(false);
    int most = 0;
    float limit = x.endsWithin > 0.0f ? x.endsWithin : 8.0f;
    // 1/64 adds up exactly in float: a 1.0 s one-shot gets 64 ticks, a running effect 512.
    for (float t = 0.0f; t < limit; t += 1.0f / 64) {
      manager.Tick(1.0f / 64);
      // The peak, not the final count, shows emission, since a one-shot may be empty again by the
      // end.
      most = std::max(most, fx->GetParticleCount());
    }
    EXPECT_GT(most, 0) << x.name;
    if (x.endsWithin > 0.0f)
      EXPECT_TRUE(fx->IsDead()) << x.name << " still has " << fx->GetParticleCount() << " particles";
    else
      EXPECT_GT(fx->GetParticleCount(), 0) << x.name << " should keep running";
    // Disposed by hand because removal on finish was turned off above.
    fx->DisposeObject();
  }
}

// Each .xml in the particle source folder must appear in kEffects, so a new effect cannot avoid
// the checks above.
TEST_F(ParticleFiles, EveryFileInTheSourceFolderIsListedAbove) {
  for (const auto& entry : std::filesystem::directory_iterator(TORVALEN_PARTICLE_SOURCES)) {
    if (entry.path().extension() != ".xml")
      continue;
    std::string name = entry.path().stem().string();
    bool listed = false;
    for (const Expectation& x : kEffects)
      listed = listed || std::string(x.name).find(name + ".xml") != std::string::npos;
    EXPECT_TRUE(listed) << entry.path().filename() << " is not checked";
  }
}
