#pragma once
#include <lua.hpp>

#include "engine/core/VSmartPtr.h"
#include "engine/core/VisCallback_cl.h"
#include "engine/script/IVScriptInstance.h"

class VisTypedEngineObject_cl;

// The engine's scripting host (Vision::GetScriptManager): one master Lua 5.1
// state, the engine's own script module, and a script instance for every
// entity that has a script component.
class IVScriptManager {
public:
  // Fired for every Lua state the engine builds, after the engine's own
  // module is open, so that modules register into it; the data object only
  // names this callback as its sender. Handlers reach the state through
  // Vision::GetScriptManager()->GetMasterState().
  static VisCallback_cl OnRegisterScriptFunctions;
  // Fired before the engine pushes its own script object for an engine
  // object (LUA_PushObjectProxy); data: VScriptProxyCreationDataObject.
  static VisCallback_cl OnScriptProxyCreation;

  // The entity flag that game code tests before it calls an entity's script
  // (VisTypedEngineObject_cl::SetObjectFlag); the engine's own calls do not
  // look at it.
  static constexpr unsigned OBJECTFLAG_SCRIPTS_BLOCKED = 0x100;
  static void SetScriptsBlocked(VisTypedEngineObject_cl* object, bool blocked);
  static bool AreScriptsBlocked(const VisTypedEngineObject_cl* object);

  virtual ~IVScriptManager() = default;

  virtual lua_State* GetMasterState() const = 0;
  // The script instance of an entity (through its VScriptComponent); null
  // when it has none.
  virtual IVScriptInstance* GetScriptInstance(VisTypedEngineObject_cl* object) const = 0;
  // Loads a script file and runs it in a new instance for `owner`. Null, with
  // a warning naming the file (and line), when the file is missing, does not
  // compile or fails while it runs.
  virtual VSmartPtr<IVScriptInstance> CreateScriptInstance(const char* filename,
                                                           VisTypedEngineObject_cl* owner) = 0;

  // While paused, the per-frame script step ("OnThink" of every instance
  // that defines it) does not run; calls made by the game still do.
  virtual void SetPaused(bool paused) = 0;
  virtual bool IsPaused() const = 0;
};

namespace Vision {
// The running script manager; null while the engine is down.
IVScriptManager* GetScriptManager();
} // namespace Vision
