#pragma once
#include "engine/core/IVisCallbackDataObject_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/world/VisBaseEntity_cl.h"

// Callback data naming one entity; holds a counted reference to it while the
// callback runs.
class VantelBaseEntityDataObject : public IVisCallbackDataObject_cl {
public:
  VantelBaseEntityDataObject(VisCallback_cl* sender, VisBaseEntity_cl* entity)
      : IVisCallbackDataObject_cl(sender), mEntity(entity) {}

  VSmartPtr<VisBaseEntity_cl> mEntity;
};
