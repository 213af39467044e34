/*
 * An action on up to two bodies that holds a reference to each for its lifetime. When either body
 * is removed, the action takes itself out of its world and releases both references.
 */
#include "physics/kit/hkpBinaryAction.h"

#include "physics/kit/hkpWorld.h"

hkpBinaryAction::hkpBinaryAction(hkpEntity* entityA, hkpEntity* entityB, hkUlong userData)
    : hkpAction(userData), m_entityA(entityA), m_entityB(entityB) {
  if (m_entityA)
    m_entityA->addReference();
  if (m_entityB)
    m_entityB->addReference();
}

hkpBinaryAction::~hkpBinaryAction() {
  if (m_entityA)
    m_entityA->removeReference();
  if (m_entityB)
    m_entityB->removeReference();
}

void hkpBinaryAction::getEntities(std::vector<hkpEntity*>& entitiesOut) {
  if (m_entityA)
    entitiesOut.push_back(m_entityA);
  if (m_entityB)
    entitiesOut.push_back(m_entityB);
}

void hkpBinaryAction::entityRemovedCallback(hkpEntity* entity) {
  if (!entity || (entity != m_entityA && entity != m_entityB))
    return;
  if (getWorld())
    getWorld()->removeAction(this);
  // Both pointers are cleared before the references are released, so the destructor finds nothing
  // left to release.
  hkpEntity* a = m_entityA;
  hkpEntity* b = m_entityB;
  m_entityA = m_entityB = nullptr;
  if (a)
    a->removeReference();
  if (b)
    b->removeReference();
}
