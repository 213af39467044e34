/*
 * Moves each particle by the base velocity times the step's time: velocity (10, 0, 0) over 0.02 s
 * adds 0.2 to x.
 */
#include "presentation/VantelParticleBaseVelocityConstraint.h"

#include "engine/particles/VisParticleGroup_cl.h"

void VantelParticleBaseVelocityConstraint::HandleParticles(VisParticleGroup_cl* group, float timeDelta) {
  if (!group)
    return;
  VisParticle_t* particles = group->GetParticles();
  const hkvVec3 step = m_baseVelocity * timeDelta;
  for (int i = 0; i < group->GetParticleCount(); ++i)
    particles[i].position += step;
}
