#pragma once
#include <lua.hpp>

#include "engine/core/IVisCallbackDataObject_cl.h"

class VTypedObject;
class VisTypedEngineObject_cl;

// Data of IVScriptManager::OnScriptProxyCreation: the engine wants a script
// object for `m_pObject` on `m_pLuaState`. A handler that pushes one value
// (the proxy) sets m_bProcessed; otherwise the engine pushes its own proxy.
class VScriptProxyCreationDataObject : public IVisCallbackDataObject_cl {
public:
  VScriptProxyCreationDataObject(VisCallback_cl* sender, lua_State* L, VTypedObject* object,
                                 VisTypedEngineObject_cl* owner)
      : IVisCallbackDataObject_cl(sender), m_pLuaState(L), m_pObject(object), m_pOwner(owner) {}

  lua_State* m_pLuaState;
  VTypedObject* m_pObject;
  // The object's owner when the caller gave one (a component's owner).
  VisTypedEngineObject_cl* m_pOwner;
  bool m_bProcessed = false;
};
