// Feeds arbitrary bytes to the particle effect reader: a refusal must say
// why and keep nothing; whatever it accepts must keep to the file's limits,
// and an effect of it must simulate and draw without trouble.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/particles/VParticleEffectDesc.h"
#include "engine/particles/VisParticleGroup_cl.h"

namespace {
void check(bool ok) {
  if (!ok)
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VParticleEffectDesc desc;
  std::string error;
  std::vector<std::string> notes;
  if (!desc.parse(reinterpret_cast<const char*>(data), size, error, &notes)) {
    check(!error.empty() && desc.emitters.empty());
    return 0;
  }
  check(!desc.emitters.empty() && int(desc.emitters.size()) <= VParticleEffectDesc::MAX_EMITTERS);
  VRandom random(1);
  for (const VParticleEmitterDesc& e : desc.emitters) {
    check(e.maxParticles >= 1 && e.maxParticles <= VParticleEffectDesc::MAX_PARTICLES_PER_EMITTER);
    check(e.lifetime.min >= VParticleEffectDesc::MIN_LIFETIME && e.lifetime.min <= e.lifetime.max);
    check(e.direction.isFinite() && std::fabs(e.direction.getLength() - 1.0f) < 1e-3f);
    for (float t : {0.0f, 0.5f, 1.0f})
      check(std::isfinite(e.sizeAt(t)));
    // A few steps of a group: the counts stay within the limit.
    VisParticleGroup_cl group(e, nullptr);
    VisParticleGroup_cl::Step step;
    step.toPosition.set(1, 2, 3);
    for (int i = 0; i < 4; ++i) {
      group.simulate(0.05f, step, random);
      check(group.GetParticleCount() <= e.maxParticles);
    }
    hkvVec3 lo, hi;
    if (group.getBoundingBox(lo, hi))
      check(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z);
  }
  return 0;
}
