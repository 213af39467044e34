/*
 * Defines the script manager's two static callbacks and the helpers that set, clear and test the
 * scripts-blocked flag on an engine object; the setter ignores a null object, and a null object
 * reads as not blocked.
 */
#include "engine/script/IVScriptManager.h"

#include "engine/world/VisTypedEngineObject_cl.h"

VisCallback_cl IVScriptManager::OnRegisterScriptFunctions;
VisCallback_cl IVScriptManager::OnScriptProxyCreation;

void IVScriptManager::SetScriptsBlocked(VisTypedEngineObject_cl* object, bool blocked) {
  if (!object)
    return;
  if (blocked)
    object->SetObjectFlag(OBJECTFLAG_SCRIPTS_BLOCKED);
  else
    object->RemoveObjectFlag(OBJECTFLAG_SCRIPTS_BLOCKED);
}

bool IVScriptManager::AreScriptsBlocked(const VisTypedEngineObject_cl* object) {
  return object && object->IsObjectFlagSet(OBJECTFLAG_SCRIPTS_BLOCKED);
}
