/*
 * Callback data that carries the sender event and a raw pointer to the entity being destroyed;
 * this object never deletes that entity.
 */
#pragma once
#include "engine/core/IVisCallbackDataObject_cl.h"

class VantelBaseEntity;

// Data of VantelBaseEntity::OnEntityDestroyed: the entity that stops.
class VantelEntityDestroyCallbackData : public IVisCallbackDataObject_cl {
public:
  VantelEntityDestroyCallbackData(VisCallback_cl* sender, VantelBaseEntity* entity)
      : IVisCallbackDataObject_cl(sender), mEntity(entity) {}

  VantelBaseEntity* mEntity;
};
