#pragma once
// The scripting host's functions for script modules: reading script values,
// pushing engine objects, calling module functions.
#include <lua.hpp>

class VColorRef;
class VTypedObject;
class VisTypedEngineObject_cl;
class hkvVec3;

// Reads the value at stack position idx; true when it could, else false and
// `out` keeps its value (so optional parameters can be pre-set). Numbers are
// read as 32-bit floats (integers truncated toward zero; what lua_isnumber
// accepts, numeric strings included); bools only from booleans; strings
// from strings or numbers; vectors, colours and objects from script objects
// of the types "hkvVec3 *", "VColorRef *" and "VisTypedEngineObject_cl *"
// (or types that convert to them); nil is no object.
bool LUA_GetValue(lua_State* L, int idx, int& out);
bool LUA_GetValue(lua_State* L, int idx, float& out);
bool LUA_GetValue(lua_State* L, int idx, double& out);
bool LUA_GetValue(lua_State* L, int idx, bool& out);
bool LUA_GetValue(lua_State* L, int idx, const char*& out);
bool LUA_GetValue(lua_State* L, int idx, hkvVec3& out);
bool LUA_GetValue(lua_State* L, int idx, VColorRef& out);
bool LUA_GetValue(lua_State* L, int idx, VisTypedEngineObject_cl*& out);

// Pushes one script object for an engine object (nil for null): first the
// handlers of IVScriptManager::OnScriptProxyCreation may push their own (a
// handler that pushed exactly one value and set the processed flag wins);
// otherwise the engine's proxy (the nearest script class of the object's
// engine type chain). `owner` is handed on to the handlers.
void LUA_PushObjectProxy(lua_State* L, VTypedObject* object, VisTypedEngineObject_cl* owner = nullptr);

// Calls the function "<className>_<functionName>" of the module table
// `moduleName` in protected mode. The format lists the arguments, then
// after '>' the results: every argument letter ('C', 'E', 'O', '*', 'o')
// pushes `object` through the engine's own proxy (no proxy-creation
// callback); every result letter asks for one result. Returns the number of
// results left on the stack; 0 (nothing left, a warning) when the module or
// function is missing, the format is bad or the call fails.
int LUA_CallStaticFunction(lua_State* L, const char* moduleName, const char* className,
                           const char* functionName, const char* format, VTypedObject* object);
