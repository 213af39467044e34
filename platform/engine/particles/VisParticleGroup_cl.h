#pragma once
#include <vector>

#include "engine/core/VRandom.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvVec3.h"
#include "engine/particles/VParticleEffectDesc.h"
#include "engine/particles/VisParticle_t.h"
#include "engine/render/VTextureObject.h"

// The live particles of one emitter of an effect instance, with the
// emitter's clock. The effect steps its groups on the engine timer.
class VisParticleGroup_cl {
public:
  // Where and how the effect sits during one step: its position at the start
  // and at the end (new particles are spread along the way, so a fast effect
  // leaves an unbroken trail), its rotation, scaling and intensity, and
  // whether it may emit.
  struct Step {
    hkvVec3 fromPosition;
    hkvVec3 toPosition;
    hkvMat3 rotation;
    float scaling = 1.0f;
    float intensity = 1.0f;
    bool emitting = true;
  };

  VisParticleGroup_cl(const VParticleEmitterDesc& desc, VTextureObject* texture);

  const VParticleEmitterDesc& GetDescriptor() const { return *m_pDesc; }
  VTextureObject* GetTexture() const { return m_spTexture; }
  int GetParticleCount() const { return int(m_particles.size()); }
  // Writable particles (constraints move them): the box is worked out anew.
  VisParticle_t* GetParticles() {
    m_boxValid = false;
    return m_particles.data();
  }
  const VisParticle_t* GetParticles() const { return m_particles.data(); }
  // Particles emitted since the group was made or reset.
  int GetEmittedCount() const { return m_emitted; }

  // Back to the state at the effect's start: no particles, clock at 0.
  void reset();
  // Ages, moves and removes particles, then emits for the step (when
  // `step.emitting`; the emitter's clock only runs while it may emit).
  void simulate(float dt, const Step& step, VRandom& random);
  // Whether the emitter will still emit (ignoring a finish of the effect).
  bool hasEmissionLeft() const;
  // World box around the particles as drawn; false when there are none.
  // Kept until the particles change (culling asks for it every frame).
  bool getBoundingBox(hkvVec3& min, hkvVec3& max) const;

private:
  void emit(int count, float windowStart, float windowEnd, float t0, float dt, const Step& step,
            VRandom& random);
  // Moves a particle on by dt; `dragFactor` is dragFactorOver(dt), worked
  // out once for all the particles that move on by the same time.
  void integrate(VisParticle_t& p, float dt, float dragFactor) const;
  // The share of a particle's velocity the drag leaves after dt (1 without
  // drag).
  float dragFactorOver(float dt) const;

  const VParticleEmitterDesc* m_pDesc;
  VSmartPtr<VTextureObject> m_spTexture;
  std::vector<VisParticle_t> m_particles;
  float m_time = 0.0f;        // emitter clock, seconds
  float m_accumulated = 0.0f; // fraction of a particle owed by the rate
  bool m_burstDone = false;
  int m_emitted = 0;
  float m_maxSizeFactor = 1.0f; // largest value of the size curve
  float m_scaling = 1.0f;
  mutable bool m_boxValid = false;
  mutable hkvVec3 m_boxMin, m_boxMax;
};
