#pragma once
#include "engine/core/VRefCounter.h"

class VisParticleGroup_cl;

// Something that acts on the particles of an effect at every simulation step
// (after they moved and new ones were emitted). Subclasses override
// HandleParticles; an effect holds a reference to each of its constraints
// (VisParticleEffect_cl::AddConstraint), so one constraint may serve several
// effects.
class VisParticleConstraint_cl : public VRefCounter {
public:
  VisParticleConstraint_cl() = default;
  ~VisParticleConstraint_cl() override = default;

  // Called once per group of the effect and step; `timeDelta` is the step in
  // seconds. The group's live particles are GetParticles()[0 ..
  // GetParticleCount() - 1]. The base does nothing.
  virtual void HandleParticles(VisParticleGroup_cl* group, float timeDelta);

  // A switched-off constraint is skipped.
  void SetActive(bool active) { m_bActive = active; }
  bool IsActive() const { return m_bActive; }

private:
  bool m_bActive = true;
};
