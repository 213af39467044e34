#pragma once
// Test helper: runs a chunk of Lua in a state.
#include <lua.hpp>

#include <string>

// Runs `code` in `L`; "" when it ran, else its error message. The stack is
// left as it was.
inline std::string runLuaChunk(lua_State* L, const std::string& code) {
  const int top = lua_gettop(L);
  std::string error;
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0)
    error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(error without message)";
  lua_settop(L, top);
  return error;
}
