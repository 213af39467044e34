/*
 * Supplies the base constraint's step, which leaves every particle group untouched.
 */
#include "engine/particles/VisParticleConstraint_cl.h"

void VisParticleConstraint_cl::HandleParticles(VisParticleGroup_cl*, float) {}
