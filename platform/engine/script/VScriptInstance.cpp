/*
 * Runs one script resource on the manager's master Lua state and calls its functions by name.
 * start compiles the file inside a protected call, runs it in a new environment table whose
 * metatable's __index reads the globals, and keeps that table through a registry reference in
 * m_env; until that succeeds HasFunction and callFunction return false. callFunction checks a
 * format string against typed arguments, then callProtected pushes the arguments, calls the
 * function and writes results back through output arguments. The constructor registers with the
 * manager and the destructor unregisters and frees the reference, unless detach has already cut
 * the instance loose.
 */
#include "engine/script/VScriptInstance.h"

#include <cstring>

#include "engine/Vision.h"
#include "engine/core/VString.h"
#include "engine/math/hkvVec3.h"
#include "engine/script/VScriptEngineModule.h"
#include "engine/script/VScriptLuaApi.h"
#include "engine/script/VScriptManager.h"
#include "engine/script/VScriptRuntime.h"
#include "engine/world/VisTypedEngineObject_cl.h"

// Handed to callProtected as a light userdata; found becomes true only once the named function
// exists, so a missing function is told apart from a failed call.
struct VScriptInstance::Call {
  VScriptInstance* self;
  const char* name;
  const char* format;
  std::span<const VScriptArg> args;
  bool found = false;
};

VScriptInstance::VScriptInstance(VScriptManager& manager, VScriptResource* resource,
                                 VisTypedEngineObject_cl* owner)
    : m_manager(&manager), m_resource(resource), m_owner(owner) {
  // Registers with the manager, which can later detach the instance when it shuts down.
  m_manager->addInstance(this);
}

VScriptInstance::~VScriptInstance() {
  // A detached instance has no manager and m_env is LUA_NOREF, so the registry is left alone.
  if (m_manager) {
    if (lua_State* L = m_manager->GetMasterState())
      luaL_unref(L, LUA_REGISTRYINDEX, m_env);
    m_manager->removeInstance(this);
  }
}

void VScriptInstance::detach() {
  // With the manager cleared every later call returns false at once and the destructor skips the
  // registry.
  m_manager = nullptr;
  m_env = LUA_NOREF;
}

namespace {
// Creates the environment table (index 1 on return) and runs the compiled
// chunk (the light userdata at 2) in it.
int startProtected(lua_State* L) {
  auto* resource = static_cast<VScriptResource*>(lua_touserdata(L, 1));
  // Stack after this: the name "@file" at 1, then the compiled chunk at 2; a syntax error is
  // raised again with Lua's message, which start reports.
  lua_settop(L, 0);
  lua_pushfstring(L, "@%s", resource->GetFilename());
  const std::string& source = resource->getSource();
  if (luaL_loadbuffer(L, source.data(), source.size(), lua_tostring(L, 1)) != 0)
    return lua_error(L);
  lua_remove(L, 1);
  lua_newtable(L); // env
  lua_newtable(L); // its metatable: reads fall through to the globals
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_setfenv(L, -3);
  // Before: chunk, env; after: env, chunk, so the call consumes the chunk and the environment
  // stays as the single result.
  lua_insert(L, 1); // env, chunk
  lua_call(L, 0, 0);
  return 1; // env
}
} // namespace

bool VScriptInstance::start() {
  lua_State* L = m_manager ? m_manager->GetMasterState() : nullptr;
  if (!L || !m_resource)
    return false;
  int top = lua_gettop(L);
  lua_pushcfunction(L, VScriptManager::messageHandler);
  lua_pushcfunction(L, startProtected);
  lua_pushlightuserdata(L, m_resource.GetPtr());
  // The message handler sits below the function at top + 1; on success the single result is the
  // environment table.
  if (lua_pcall(L, 1, 1, top + 1) != 0) {
    const char* msg = lua_tostring(L, -1);
    Vision::Error.Warning("Script '%s' failed to load: %s", m_resource->GetFilename(),
                          msg ? msg : "(no message)");
    lua_settop(L, top);
    return false;
  }
  // luaL_ref pops the table and keeps it reachable from the registry until the destructor releases
  // it.
  m_env = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_settop(L, top);
  return m_env != LUA_REFNIL && m_env != LUA_NOREF;
}

bool VScriptInstance::HasFunction(const char* name) const {
  lua_State* L = m_manager ? m_manager->GetMasterState() : nullptr;
  if (!L || !name || m_env == LUA_NOREF)
    return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_env);
  lua_pushstring(L, name);
  // rawget skips the __index fallback, so only functions the script defined in its own environment
  // count, not globals such as print.
  lua_rawget(L, -2);
  bool found = lua_isfunction(L, -1);
  lua_pop(L, 2);
  return found;
}

bool VScriptInstance::checkFormat(const char* name, const char* format,
                                  std::span<const VScriptArg> args) const {
  using Kind = VScriptArg::Kind;
  std::size_t next = 0;
  bool results = false;
  // Example: format "*fo>b" with arguments Number, Object, BoolResult: '*' uses no argument, 'f'
  // takes Number, 'o' Object, '>' switches to results and 'b' takes BoolResult; next ends at 3,
  // equal to the count, so the call passes.
  for (const char* f = format; *f; ++f) {
    // Only the first '>' switches; a second one, or a '*' after it, is checked as a result letter
    // and fails, as do letters missing from both switches.
    if (*f == '>' && !results) {
      results = true;
      continue;
    }
    if (*f == '*' && !results)
      continue;
    Kind kind = next < args.size() ? args[next].kind() : Kind::None;
    bool fits = false;
    if (!results) {
      switch (*f) {
      case 'o':
        fits = kind == Kind::Object;
        break;
      case 'f':
        // An Int fits 'f', but a Number does not fit 'i'.
        fits = kind == Kind::Number || kind == Kind::Int;
        break;
      case 'i':
        fits = kind == Kind::Int;
        break;
      case 's':
        fits = kind == Kind::String;
        break;
      case 'b':
        fits = kind == Kind::Bool;
        break;
      case 'v':
        fits = kind == Kind::Vector;
        break;
      }
    } else {
      switch (*f) {
      case 'f':
        fits = kind == Kind::FloatResult;
        break;
      case 'i':
        fits = kind == Kind::IntResult;
        break;
      case 's':
        fits = kind == Kind::StringResult;
        break;
      case 'b':
        fits = kind == Kind::BoolResult;
        break;
      }
    }
    if (!fits) {
      Vision::Error.Warning("Script call '%s' in '%s': argument %d does not fit '%c' of the format '%s'",
                            name, m_resource ? m_resource->GetFilename() : "", static_cast<int>(next) + 1, *f,
                            format);
      return false;
    }
    ++next;
  }
  // Extra arguments beyond the format are refused, as well as missing ones.
  if (next != args.size()) {
    Vision::Error.Warning("Script call '%s' in '%s': %d arguments for the format '%s'", name,
                          m_resource ? m_resource->GetFilename() : "", static_cast<int>(args.size()), format);
    return false;
  }
  return true;
}

namespace {
// Copies a result without letting an exception into Lua's frames.
bool assignString(VString& out, const char* text) {
  try {
    out = text;
    return true;
  } catch (...) {
    return false;
  }
}
} // namespace

int VScriptInstance::callProtected(lua_State* L) {
  Call* call = static_cast<Call*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  // Stack: environment at 1, the name, then the raw value replacing the name at 2.
  lua_rawgeti(L, LUA_REGISTRYINDEX, call->self->m_env);
  lua_pushstring(L, call->name);
  lua_rawget(L, 1);
  if (!lua_isfunction(L, -1))
    return 0;
  call->found = true;
  lua_remove(L, 1);
  std::size_t next = 0;
  int nargs = 0;
  const char* f = call->format;
  // checkFormat ran first, so args[next] stays inside the span for each letter that takes an
  // argument.
  for (; *f && *f != '>'; ++f, ++nargs) {
    luaL_checkstack(L, 2, "too many script arguments");
    if (*f == '*') {
      // '*' passes the instance's owner in place of a caller-supplied argument.
      LUA_PushObjectProxy(L, call->self->m_owner);
      continue;
    }
    const VScriptArg& a = call->args[next++];
    switch (*f) {
    case 'o':
      LUA_PushObjectProxy(L, a.asObject());
      break;
    case 'f':
    case 'i':
      // 'f' and 'i' both reach Lua as numbers through narrow and pushFloat.
      VScriptRuntime::pushFloat(L, VScriptRuntime::narrow(a.asNumber()));
      break;
    case 's':
      if (a.asString())
        lua_pushstring(L, a.asString());
      else
        lua_pushnil(L);
      break;
    case 'b':
      lua_pushboolean(L, a.asBool());
      break;
    case 'v':
      VScriptEngineModule::pushVector(L, *a.asVector());
      break;
    }
  }
  // A format such as "of>fi" expects two results, written to the output arguments that follow the
  // two inputs.
  int nresults = *f == '>' ? static_cast<int>(std::strlen(f + 1)) : 0;
  lua_call(L, nargs, nresults);
  for (int i = 0; i < nresults; ++i) {
    const VScriptArg& out = call->args[next++];
    int idx = i + 1;
    switch (out.kind()) {
    case VScriptArg::Kind::FloatResult:
      // A non-number result leaves the output unchanged, since LUA_GetValue writes only on
      // success.
      LUA_GetValue(L, idx, *out.floatOut());
      break;
    case VScriptArg::Kind::IntResult:
      LUA_GetValue(L, idx, *out.intOut());
      break;
    case VScriptArg::Kind::BoolResult:
      // nil reads as false; any other non-boolean leaves the output unchanged.
      if (lua_isboolean(L, idx) || lua_isnil(L, idx))
        *out.boolOut() = lua_toboolean(L, idx) != 0;
      break;
    case VScriptArg::Kind::StringResult:
      // lua_isstring accepts numbers too, so a numeric result arrives as its text.
      if (lua_isstring(L, idx) && !assignString(*out.stringOut(), lua_tostring(L, idx)))
        return luaL_error(L, "out of memory for a script result");
      break;
    default:
      break;
    }
  }
  return 0;
}

bool VScriptInstance::callFunction(const char* name, const char* format, std::span<const VScriptArg> args) {
  lua_State* L = m_manager ? m_manager->GetMasterState() : nullptr;
  if (!L || !name || m_env == LUA_NOREF)
    return false;
  if (!format)
    format = "";
  // The check runs before Lua is touched, so a mismatched format gives a warning and no call.
  if (!checkFormat(name, format, args))
    return false;
  VSmartPtr<IVScriptInstance> keepAlive(this); // the script may remove its own component
  Call call{this, name, format, args};
  int top = lua_gettop(L);
  lua_pushcfunction(L, VScriptManager::messageHandler);
  lua_pushcfunction(L, callProtected);
  lua_pushlightuserdata(L, &call);
  // No results stay on the stack: callProtected writes them through the argument pointers, and
  // settop then drops the handler and any error message.
  int status = lua_pcall(L, 1, 0, top + 1);
  if (status != 0) {
    const char* msg = lua_tostring(L, -1);
    Vision::Error.Warning("Script error in '%s' calling '%s': %s",
                          m_resource ? m_resource->GetFilename() : "", name, msg ? msg : "(no message)");
  }
  lua_settop(L, top);
  // True only when the call ran without error and the function was found.
  return status == 0 && call.found;
}
