/*
 * The constructor takes a reference on each non-null body and on the data. The destructor drops
 * the Bullet constraint first and only then gives those references back.
 */
#include "physics/kit/hkpConstraintInstance.h"

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

#include "physics/kit/hkpConstraintData.h"

hkpConstraintInstance::hkpConstraintInstance(hkpEntity* entityA, hkpEntity* entityB, hkpConstraintData* data)
    : m_entityA(entityA), m_entityB(entityB), m_data(data) {
  if (m_entityA)
    m_entityA->addReference();
  if (m_entityB)
    m_entityB->addReference();
  if (m_data)
    m_data->addReference();
}

hkpConstraintInstance::~hkpConstraintInstance() {
  // The Bullet constraint refers to the two bodies' Bullet bodies, so it goes before the
  // references whose release may free those bodies.
  m_constraint.reset();
  if (m_entityA)
    m_entityA->removeReference();
  if (m_entityB)
    m_entityB->removeReference();
  if (m_data)
    m_data->removeReference();
}
