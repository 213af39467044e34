/*
 * Holds one reference on the action's body, from construction until the body leaves the world or
 * the action is destroyed, whichever comes first.
 */
#include "physics/kit/hkpUnaryAction.h"

#include "physics/kit/hkpWorld.h"

hkpUnaryAction::hkpUnaryAction(hkpEntity* body, hkUlong userData) : hkpAction(userData), m_entity(body) {
  if (m_entity)
    m_entity->addReference();
}

hkpUnaryAction::~hkpUnaryAction() {
  if (m_entity)
    m_entity->removeReference();
}

void hkpUnaryAction::getEntities(std::vector<hkpEntity*>& entitiesOut) {
  if (m_entity)
    entitiesOut.push_back(m_entity);
}

// Calls for other bodies, and repeated calls, do nothing; the reference is released last, through
// `entity`, after m_entity has been cleared.
void hkpUnaryAction::entityRemovedCallback(hkpEntity* entity) {
  if (entity != m_entity || !m_entity)
    return;
  if (getWorld())
    getWorld()->removeAction(this);
  m_entity = nullptr;
  entity->removeReference();
}
