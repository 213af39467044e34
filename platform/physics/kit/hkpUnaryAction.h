#pragma once
#include "physics/kit/hkpAction.h"

// An action on one body. It holds a reference to the body; when the body is
// removed from the world the action removes itself from the world and lets
// the body go.
class hkpUnaryAction : public hkpAction {
public:
  explicit hkpUnaryAction(hkpEntity* body, hkUlong userData = 0);
  ~hkpUnaryAction() override;

  hkpEntity* getEntity() const { return m_entity; }

  void getEntities(std::vector<hkpEntity*>& entitiesOut) override;
  void entityRemovedCallback(hkpEntity* entity) override;

protected:
  hkpEntity* m_entity;
};
