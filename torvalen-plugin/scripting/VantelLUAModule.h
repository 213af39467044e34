#pragma once
#include <lua.hpp>

struct VScriptModuleInfo;

// The game's script module "Vantel": global functions, colour variables,
// integer constants and the classes through which scripts hold game and
// engine objects. It is built on the engine's binding runtime
// (engine/script/VScriptRuntime.h) and shares its type list with the
// engine's own module "Vision".
//
// Opens the module on L (a fresh "Vantel" table, replacing an earlier one);
// returns 1 on success, 0 (with a warning) when Lua failed.
int luaopen_Vantel(lua_State* L);

namespace VantelLUAModule {
const VScriptModuleInfo& info();
// The name of a global state ("ERR:NoStateName" outside 0..71).
const char* stateName(int state);
} // namespace VantelLUAModule
