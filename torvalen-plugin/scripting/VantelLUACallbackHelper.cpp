/*
 * Connects the game's Lua bindings to the engine's script manager. Constructing the helper
 * registers it on two script-manager events, and destroying it deregisters it. OnHandleCallback
 * tells the two events apart by sender. The register-functions event opens the Vantel module in
 * the master Lua state. The proxy-creation event asks the module to cast an engine object of a
 * game class to its script class, and marks the proxy as processed.
 */
#include "scripting/VantelLUACallbackHelper.h"

#include "engine/Vision.h"
#include "engine/script/IVScriptManager.h"
#include "engine/script/VScriptLuaApi.h"
#include "engine/script/VScriptProxyCreationDataObject.h"
#include "scripting/VantelLUAGameClassIncludes.h"
#include "scripting/VantelLUAModule.h"
#include "scripting/VantelLUAModuleInternal.h"

// Null until createGlobalManager runs.
VantelLUACallbackHelper* VantelLUACallbackHelper::sGlobalManager = nullptr;

void VantelLUACallbackHelper::createGlobalManager() {
  sGlobalManager = new VantelLUACallbackHelper();
}

VantelLUACallbackHelper::VantelLUACallbackHelper() {
  IVScriptManager::OnRegisterScriptFunctions.RegisterCallback(this);
  IVScriptManager::OnScriptProxyCreation.RegisterCallback(this);
}

VantelLUACallbackHelper::~VantelLUACallbackHelper() {
  IVScriptManager::OnRegisterScriptFunctions.DeregisterCallback(this);
  IVScriptManager::OnScriptProxyCreation.DeregisterCallback(this);
}

namespace {

// Without a script manager nothing happens and no warning is given; a missing master state warns
// and skips the module.
void registerModule() {
  IVScriptManager* scripts = Vision::GetScriptManager();
  if (!scripts)
    return;
  lua_State* L = scripts->GetMasterState();
  if (!L) {
    Vision::Error.Warning("Unable to create Vantel Lua Module, lua_State is NULL!");
    return;
  }
  luaopen_Vantel(L);
}

// The game-class face of an engine object: the first listed class the
// object is (subclasses included), through the module's cast of that class.
const char* gameClassOf(VTypedObject* object) {
// Expands to one IsOfType test per listed class. The first class in list order that matches wins,
// so a derived class must come before its base to get its own name.
#define VLUA_MATCH(Class)                                                                                        \
  if (object->IsOfType(Class::GetClassTypeId()))                                                                 \
    return #Class;
  VANTEL_SCRIPT_COMPONENT_CLASSES(VLUA_MATCH)
#undef VLUA_MATCH
  return nullptr;
}

void castProxy(VScriptProxyCreationDataObject* data) {
  // Without an object or a Lua state, the proxy is left to the engine's default handling.
  if (!data->m_pObject || !data->m_pLuaState)
    return;
  const char* className = gameClassOf(data->m_pObject);
  if (!className)
    return;
  lua_State* L = data->m_pLuaState;
  // Rigid bodies are cast with a different format string from the other game classes.
  const char* format = data->m_pObject->IsOfType(VantelHavokRigidBody::GetClassTypeId()) ? "E>E" : "C>C";
  int results = LUA_CallStaticFunction(L, "Vantel", className, "Cast", format, data->m_pObject);
  // Only the last result is kept. With 3 results [a,b,c], lua_insert moves c below a and popping 2
  // leaves c. Zero results or a nil result pops everything and leaves m_bProcessed false.
  if (results >= 1 && !lua_isnil(L, -1)) {
    if (results > 1) {
      lua_insert(L, -results);
      lua_pop(L, results - 1);
    }
    data->m_bProcessed = true;
    return;
  }
  lua_pop(L, results);
}

} // namespace

void VantelLUACallbackHelper::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  // The sender's address identifies which event fired; events from any other sender are ignored.
  if (data->m_pSender == &IVScriptManager::OnRegisterScriptFunctions)
    registerModule();
  else if (data->m_pSender == &IVScriptManager::OnScriptProxyCreation)
    castProxy(static_cast<VScriptProxyCreationDataObject*>(data));
}
