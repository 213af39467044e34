#pragma once
#include <lua.hpp>

#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/testing/VLuaChunk.h"

// A bare Lua state for binding tests, with the base library, and a record of
// the engine warnings given while it lives.
class LuaTestState {
public:
  LuaTestState() : L(luaL_newstate()) {
    luaopen_base(L);
    lua_settop(L, 0);
    m_sink = Vision::Error.addSink([this](VisError_cl::Level level, const std::string& text) {
      if (level == VisError_cl::Level::Warning)
        warnings.push_back(text);
    });
  }
  ~LuaTestState() {
    Vision::Error.removeSink(m_sink);
    lua_close(L);
  }
  LuaTestState(const LuaTestState&) = delete;
  LuaTestState& operator=(const LuaTestState&) = delete;

  // Runs a chunk; "" on success, else the error message.
  std::string run(const std::string& code) { return runLuaChunk(L, code); }

  // Evaluates an expression and returns tostring() of its value, or
  // "error: <message>".
  std::string eval(const std::string& expr) {
    std::string err = run("__result = tostring(" + expr + ")");
    if (!err.empty())
      return "error: " + err;
    lua_getglobal(L, "__result");
    std::string value = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return value;
  }

  lua_State* L;
  std::vector<std::string> warnings;

private:
  int m_sink;
};
