/*
 * Keeps a Lua function callable later: andThen stores it and a fresh Lua thread as registry
 * references, fire runs the function on that thread in a protected call, and release, which the
 * destructor also runs, drops both references.
 */
#include "scripting/VantelLUAEvent.h"

#include <lua.hpp>

#include "engine/Vision.h"

VantelLUAEvent::~VantelLUAEvent() {
  release();
}

void VantelLUAEvent::release() {
  if (m_state) {
    if (m_functionRef != -1)
      luaL_unref(m_state, LUA_REGISTRYINDEX, m_functionRef);
    if (m_threadRef != -1)
      luaL_unref(m_state, LUA_REGISTRYINDEX, m_threadRef);
  }
  m_state = nullptr;
  m_functionRef = -1;
  m_threadRef = -1;
}

void VantelLUAEvent::andThen(lua_State* L) {
  release();
  if (!L || lua_gettop(L) < 1 || !lua_isfunction(L, -1)) {
    Vision::Error.Warning(
        "VantelLUAEvent hat einen LuaState mit einem nicht-Functionobject bekommen! Wird keine "
        "Funktion ausführen...");
    return;
  }
  lua_State* thread = lua_newthread(L);           // ... f thread
  // The registry reference keeps the new thread from being collected while m_state still points at
  // it.
  m_threadRef = luaL_ref(L, LUA_REGISTRYINDEX);   // ... f
  lua_pushvalue(L, -1);                           // ... f f
  m_functionRef = luaL_ref(L, LUA_REGISTRYINDEX); // ... f
  m_state = thread;
}

void VantelLUAEvent::fire() {
  if (!m_state || m_functionRef == -1)
    return;
  const int top = lua_gettop(m_state);
  lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_functionRef);
  if (lua_pcall(m_state, 0, 0, 0) != 0)
    lua_settop(m_state, top); // the error message is dropped
}
