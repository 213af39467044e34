/*
 * Bridges engine code and Lua values. The LUA_GetValue overloads read one stack slot into a C++
 * value and return false, leaving the output unchanged, when the slot has the wrong type.
 * LUA_PushObjectProxy lets OnScriptProxyCreation callbacks push a proxy for an engine object and
 * falls back to VScriptRuntime's generic typed-object proxy. LUA_CallStaticFunction calls
 * module.Class_Function in a protected call with the given object for every argument and leaves
 * its results on the stack for the caller.
 */
#include "engine/script/VScriptLuaApi.h"

#include <cstring>

#include "engine/Vision.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"
#include "engine/script/IVScriptManager.h"
#include "engine/script/VScriptEngineModule.h"
#include "engine/script/VScriptManager.h"
#include "engine/script/VScriptProxyCreationDataObject.h"
#include "engine/script/VScriptRuntime.h"
#include "engine/world/VisTypedEngineObject_cl.h"

namespace {
VScriptTypeInfo gColorType{"VColorRef *"};

bool readObject(lua_State* L, int idx, VScriptTypeInfo& type, void** out) {
  // nil and a proxy holding a null pointer both count as no value, so out stays unchanged.
  return !lua_isnil(L, idx) && VScriptRuntime::toObject(L, idx, type, out, false) && *out;
}
} // namespace

bool LUA_GetValue(lua_State* L, int idx, int& out) {
  // Numeric strings pass lua_isnumber, so "3" reads as 3.
  if (!lua_isnumber(L, idx))
    return false;
  out = VScriptRuntime::toInt(L, idx);
  return true;
}

bool LUA_GetValue(lua_State* L, int idx, float& out) {
  if (!lua_isnumber(L, idx))
    return false;
  out = VScriptRuntime::toFloat(L, idx);
  return true;
}

bool LUA_GetValue(lua_State* L, int idx, double& out) {
  if (!lua_isnumber(L, idx))
    return false;
  out = VScriptRuntime::toFloat(L, idx);
  return true;
}

bool LUA_GetValue(lua_State* L, int idx, bool& out) {
  // Only real booleans count; nil returns false and leaves out unchanged.
  if (!lua_isboolean(L, idx))
    return false;
  out = lua_toboolean(L, idx) != 0;
  return true;
}

bool LUA_GetValue(lua_State* L, int idx, const char*& out) {
  if (!lua_isstring(L, idx))
    return false;
  // Numbers pass lua_isstring, and lua_tostring turns that stack slot into a string; the pointer
  // stays valid while the value stays on the stack.
  out = lua_tostring(L, idx);
  return true;
}

bool LUA_GetValue(lua_State* L, int idx, hkvVec3& out) {
  void* p = nullptr;
  if (!readObject(L, idx, VScriptEngineModule::vectorType(), &p))
    return false;
  out = *static_cast<hkvVec3*>(p);
  return true;
}

bool LUA_GetValue(lua_State* L, int idx, VColorRef& out) {
  void* p = nullptr;
  if (!readObject(L, idx, gColorType, &p))
    return false;
  out = *static_cast<VColorRef*>(p);
  return true;
}

bool LUA_GetValue(lua_State* L, int idx, VisTypedEngineObject_cl*& out) {
  void* p = nullptr;
  if (!readObject(L, idx, VScriptEngineModule::engineObjectType(), &p))
    return false;
  out = static_cast<VisTypedEngineObject_cl*>(p);
  return true;
}

void LUA_PushObjectProxy(lua_State* L, VTypedObject* object, VisTypedEngineObject_cl* owner) {
  if (!object) {
    lua_pushnil(L);
    return;
  }
  int top = lua_gettop(L);
  // Callbacks registered on OnScriptProxyCreation get the state and object, may push their own
  // proxy and mark the data as processed.
  VScriptProxyCreationDataObject data(&IVScriptManager::OnScriptProxyCreation, L, object, owner);
  bool failed = false;
  // Exceptions are caught here so none crosses Lua's frames.
  try {
    IVScriptManager::OnScriptProxyCreation.TriggerCallbacks(&data);
  } catch (const std::exception& e) {
    Vision::Error.Warning("Script proxy creation for %s failed: %s", object->GetTypeName(), e.what());
    failed = true;
  } catch (...) {
    Vision::Error.Warning("Script proxy creation for %s failed", object->GetTypeName());
    failed = true;
  }
  // A processed callback's result is kept only when it pushed exactly one value; anything else is
  // cut back to top and replaced by the generic typed-object proxy.
  if (!failed && data.m_bProcessed && lua_gettop(L) == top + 1)
    return;
  if (!failed && data.m_bProcessed)
    Vision::Error.Warning("Script proxy creation for %s left %d values instead of one", object->GetTypeName(),
                          lua_gettop(L) - top);
  lua_settop(L, top);
  VScriptRuntime::pushTypedObject(L, object);
}

namespace {
struct StaticCall {
  const char* moduleName;
  // Points into the string LUA_CallStaticFunction keeps at top + 2, which lives until the call
  // returns.
  const char* functionName; // "<class>_<function>"
  const char* format;
  VTypedObject* object;
  int results = 0;
  const char* problem = nullptr;
};

bool isObjectLetter(char c) {
  // The only argument letters accepted; each one pushes the same object.
  return std::strchr("CEO*o", c) != nullptr;
}

int staticCallProtected(lua_State* L) {
  auto* call = static_cast<StaticCall*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  lua_getglobal(L, call->moduleName);
  if (!lua_istable(L, -1)) {
    // A missing module or function is no Lua error: the protected call succeeds with no results
    // and the caller reads problem.
    call->problem = "no such module";
    return 0;
  }
  lua_getfield(L, -1, call->functionName);
  if (!lua_isfunction(L, -1)) {
    call->problem = "no such function";
    return 0;
  }
  lua_remove(L, 1);
  const char* f = call->format ? call->format : "";
  int args = 0;
  for (; *f && *f != '>'; ++f, ++args)
    VScriptRuntime::pushTypedObject(L, call->object);
  int results = 0;
  // "oo>ss" pushes the object twice and asks for two results.
  if (*f == '>')
    results = static_cast<int>(std::strlen(f + 1));
  lua_call(L, args, results);
  call->results = results;
  return results;
}
} // namespace

int LUA_CallStaticFunction(lua_State* L, const char* moduleName, const char* className,
                           const char* functionName, const char* format, VTypedObject* object) {
  if (!L || !moduleName || !className || !functionName)
    return 0;
  const char* f = format ? format : "";
  for (const char* p = f; *p && *p != '>'; ++p) {
    // The format is checked before the stack is touched, so a bad letter returns 0 with nothing
    // pushed.
    if (!isObjectLetter(*p)) {
      Vision::Error.Warning("LUA_CallStaticFunction %s.%s_%s: unknown argument '%c' in format '%s'",
                            moduleName, className, functionName, *p, f);
      return 0;
    }
  }
  int top = lua_gettop(L);
  lua_pushcfunction(L, VScriptManager::messageHandler); // top + 1
  lua_pushfstring(L, "%s_%s", className, functionName); // top + 2, kept while the call runs
  StaticCall call{moduleName, lua_tostring(L, -1), f, object};
  lua_pushcfunction(L, staticCallProtected);
  lua_pushlightuserdata(L, &call);
  // LUA_MULTRET keeps whatever staticCallProtected returns above the name string.
  int status = lua_pcall(L, 1, LUA_MULTRET, top + 1);
  if (status != 0 || call.problem) {
    const char* message = status != 0 ? lua_tostring(L, -1) : call.problem;
    Vision::Error.Warning("LUA_CallStaticFunction %s.%s_%s: %s", moduleName, className, functionName,
                          message ? message : "(no message)");
    lua_settop(L, top);
    return 0;
  }
  // The higher slot goes first so top + 1 still names the handler; the results then start at top +
  // 1 for the caller to pop. With top 5 and two results the stack goes from 9 to 7 and 2 is
  // returned.
  lua_remove(L, top + 2);
  lua_remove(L, top + 1);
  return lua_gettop(L) - top;
}
