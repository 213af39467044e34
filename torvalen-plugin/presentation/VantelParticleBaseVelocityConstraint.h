#pragma once
#include "engine/math/hkvVec3.h"
#include "engine/particles/VisParticleConstraint_cl.h"

// Carries an effect's particles along with a moving shooter: every particle
// step moves each living particle by the base velocity.
class VantelParticleBaseVelocityConstraint : public VisParticleConstraint_cl {
public:
  explicit VantelParticleBaseVelocityConstraint(const hkvVec3& baseVelocity = hkvVec3(0.0f, 0.0f, 0.0f))
      : m_baseVelocity(baseVelocity) {}

  void HandleParticles(VisParticleGroup_cl* group, float timeDelta) override;

  const hkvVec3& getBaseVelocity() const { return m_baseVelocity; }
  void setBaseVelocity(const hkvVec3& velocity) { m_baseVelocity = velocity; }

private:
  hkvVec3 m_baseVelocity;
};
