#pragma once
#include "physics/kit/hkpAction.h"

// An action on two bodies (A and B). It holds a reference to each; when either
// is removed from the world the action removes itself from the world and lets
// both go.
class hkpBinaryAction : public hkpAction {
public:
  hkpBinaryAction(hkpEntity* entityA, hkpEntity* entityB, hkUlong userData = 0);
  ~hkpBinaryAction() override;

  hkpEntity* getEntityA() const { return m_entityA; }
  hkpEntity* getEntityB() const { return m_entityB; }

  void getEntities(std::vector<hkpEntity*>& entitiesOut) override;
  void entityRemovedCallback(hkpEntity* entity) override;

protected:
  hkpEntity* m_entityA;
  hkpEntity* m_entityB;
};
