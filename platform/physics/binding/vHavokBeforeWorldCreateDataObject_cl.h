#pragma once
#include "engine/core/IVisCallbackDataObject_cl.h"
#include "physics/kit/hkpWorldCinfo.h"

// Data of vHavokPhysicsModule::OnBeforeWorldCreated: the construction info
// of the world about to be created; handlers may change it.
class vHavokBeforeWorldCreateDataObject_cl : public IVisCallbackDataObject_cl {
public:
  vHavokBeforeWorldCreateDataObject_cl(VisCallback_cl* sender, hkpWorldCinfo& info)
      : IVisCallbackDataObject_cl(sender), m_worldCinfo(info) {}
  hkpWorldCinfo& m_worldCinfo;
};
