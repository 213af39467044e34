#include "physics/kit/BulletWorld.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpWorld.h"

void BulletWorld::performDiscreteCollisionDetection() {
  btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
  m_owner.afterCollisionDetection();
}

void BulletWorld::integrateTransforms(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    auto* object = static_cast<hkpWorldObject*>(m_nonStaticRigidBodies[i]->getUserPointer());
    static_cast<hkpRigidBody*>(object)->applyStepLimits(timeStep);
  }
  btDiscreteDynamicsWorld::integrateTransforms(timeStep);
}
