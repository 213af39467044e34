/*
 * Hosts Lua scripting: init builds one master state with a few standard libraries and the engine
 * module, hooks scene-update and scene-unload callbacks, and fires OnRegisterScriptFunctions.
 * Instances join m_instances through addInstance and removeInstance, and think calls their OnThink
 * once per scene update. Script text is cached per resolved path in m_scripts until the scene
 * unloads.
 */
#include "engine/script/VScriptManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/script/VScriptComponent.h"
#include "engine/script/VScriptEngineModule.h"
#include "engine/script/VScriptInstance.h"
#include "engine/script/VScriptResource.h"
#include "engine/world/VisBaseEntity_cl.h"

namespace {
// Set by a successful init; deInit clears it only while it still points to that manager.
VScriptManager* g_running = nullptr;

// Runs under lua_cpcall so a failing opener yields a status instead of a panic; each opener is
// called through Lua with its library name as the single argument.
int openLibraries(lua_State* L) {
  const luaL_Reg libraries[] = {
      {"", luaopen_base},
      {LUA_TABLIBNAME, luaopen_table},
      {LUA_STRLIBNAME, luaopen_string},
      {LUA_MATHLIBNAME, luaopen_math},
  };
  for (const luaL_Reg& lib : libraries) {
    lua_pushcfunction(L, lib.func);
    lua_pushstring(L, lib.name);
    lua_call(L, 1, 0);
  }
  return 0;
}

int panic(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  Vision::Error.FatalError("Lua panic: %s", msg ? msg : "(no message)");
  return 0;
}
} // namespace

IVScriptManager* Vision::GetScriptManager() {
  return g_running;
}

VScriptManager::~VScriptManager() {
  deInit();
}

// A call on a live state returns true at once. On library failure the state is closed and m_L
// reset, so init can be tried again.
bool VScriptManager::init() {
  if (m_L)
    return true;
  m_L = luaL_newstate();
  if (!m_L) {
    Vision::Error.Warning("Unable to create the Lua state");
    return false;
  }
  // Installed before anything else can raise, so an error outside a protected call ends in a fatal
  // engine error.
  lua_atpanic(m_L, panic);
  if (lua_cpcall(m_L, openLibraries, nullptr) != 0) {
    Vision::Error.Warning("Unable to open the Lua libraries: %s", lua_tostring(m_L, -1));
    lua_close(m_L);
    m_L = nullptr;
    return false;
  }
  VScriptEngineModule::open(m_L);
  g_running = this;
  m_paused = false;
  Vision::Callbacks.OnUpdateSceneFinished.RegisterCallback(this);
  Vision::Callbacks.OnAfterSceneUnloaded.RegisterCallback(this);
  IVisCallbackDataObject_cl data(&OnRegisterScriptFunctions);
  // A std::exception from a handler only produces a warning; init still returns true.
  try {
    OnRegisterScriptFunctions.TriggerCallbacks(&data);
  } catch (const std::exception& e) {
    Vision::Error.Warning("Registering script functions failed: %s", e.what());
  }
  return true;
}

// Callbacks are removed first so think cannot run on a closing state. m_L is reset before
// lua_close, so code reached from __gc metamethods during the close finds no state.
void VScriptManager::deInit() {
  if (!m_L)
    return;
  Vision::Callbacks.OnUpdateSceneFinished.DeregisterCallback(this);
  Vision::Callbacks.OnAfterSceneUnloaded.DeregisterCallback(this);
  m_scripts.clear();
  for (VScriptInstance* instance : m_instances) {
    if (instance)
      instance->detach();
  }
  m_instances.clear();
  if (g_running == this)
    g_running = nullptr;
  lua_State* L = m_L;
  m_L = nullptr;
  lua_close(L);
}

IVScriptInstance* VScriptManager::GetScriptInstance(VisTypedEngineObject_cl* object) const {
  VScriptComponent* component = VScriptComponent::GetScriptComponent(object);
  return component ? component->GetScriptInstance() : nullptr;
}

VSmartPtr<IVScriptInstance> VScriptManager::CreateScriptInstance(const char* filename,
                                                                 VisTypedEngineObject_cl* owner) {
  if (!m_L || !filename || !*filename)
    return nullptr;
  std::string error;
  bool refusedBefore = false;
  VSmartPtr<VScriptResource> resource = loadScript(filename, error, &refusedBefore);
  // A missing file warns every time; a refused file warns only on the first attempt in the loaded
  // scene, as later calls hit the cached failure with refusedBefore set.
  if (!resource) {
    if (error == VisFile_cl::NotFound)
      Vision::Error.Warning("Script file '%s' not found", filename);
    else if (!refusedBefore)
      Vision::Error.Warning("Script file '%s' cannot be read (%s)", filename, error.c_str());
    return nullptr;
  }
  // An empty script runs, but nothing its objects ask of it happens: a
  // damaged or truncated file, worth a word (once per file).
  const std::string& text = resource->getSource();
  // Whitespace-only text counts as empty. m_emptyScripts is keyed by the name as given, and
  // neither deInit nor a scene unload clears it.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos && m_emptyScripts.insert(filename).second)
    Vision::Error.Warning("Script file '%s' is empty: the objects that run it do nothing", filename);
  VSmartPtr<VScriptInstance> instance = new VScriptInstance(*this, resource, owner);
  if (!instance->start())
    return nullptr;
  return VSmartPtr<IVScriptInstance>(instance.GetPtr());
}

// The disk path lets two spellings of one file share an entry; an unresolvable name is not cached.
// Failures are cached with their reason, so a refused file is not read again before the scene
// unloads.
VScriptResource* VScriptManager::loadScript(const char* filename, std::string& error, bool* refusedBefore) {
  if (refusedBefore)
    *refusedBefore = false;
  VString path;
  if (!filename || !Vision::File.ResolvePath(filename, path)) {
    error = VisFile_cl::NotFound;
    return nullptr;
  }
  auto it = m_scripts.find(path.AsChar());
  if (it == m_scripts.end()) {
    LoadedScript loaded;
    loaded.resource = VScriptResource::load(filename, loaded.error);
    it = m_scripts.emplace(path.AsChar(), std::move(loaded)).first;
  } else if (refusedBefore) {
    *refusedBefore = !it->second.resource;
  }
  error = it->second.error;
  return it->second.resource;
}

// Only instances present on entry run; ones added meanwhile wait for the next frame. While
// m_thinking is above zero, removeInstance nulls slots instead of erasing, which keeps indices
// valid, and the outermost call compacts the list. Pausing inside an OnThink stops the remaining
// instances.
void VScriptManager::think() {
  if (!m_L || m_paused)
    return;
  ++m_thinking;
  std::size_t count = m_instances.size(); // instances made while thinking start next frame
  for (std::size_t i = 0; i < count && !m_paused; ++i) {
    VScriptInstance* instance = m_instances[i];
    if (!instance)
      continue;
    VisTypedEngineObject_cl* owner = instance->GetOwner();
    if (!owner || AreScriptsBlocked(owner) ||
        owner->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
      continue;
    if (instance->HasFunction("OnThink"))
      instance->CallFunction("OnThink", "*");
  }
  if (--m_thinking == 0)
    m_instances.erase(std::remove(m_instances.begin(), m_instances.end(), nullptr), m_instances.end());
}

// A scene unload drops the cached script text; the other registered callback runs the script step.
void VScriptManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vision::Callbacks.OnAfterSceneUnloaded)
    m_scripts.clear();
  else
    think();
}

void VScriptManager::addInstance(VScriptInstance* instance) {
  m_instances.push_back(instance);
}

void VScriptManager::removeInstance(VScriptInstance* instance) {
  auto it = std::find(m_instances.begin(), m_instances.end(), instance);
  if (it == m_instances.end())
    return;
  if (m_thinking > 0)
    *it = nullptr;
  else
    m_instances.erase(it);
}

int VScriptManager::messageHandler(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg)
    msg = "(error object is not a string)";
  lua_Debug ar;
  for (int level = 1; lua_getstack(L, level, &ar); ++level) {
    lua_getinfo(L, "Sl", &ar);
    if (ar.currentline <= 0)
      continue;
    char prefix[LUA_IDSIZE + 24];
    std::snprintf(prefix, sizeof(prefix), "%s:%d:", ar.short_src, ar.currentline);
    if (std::strncmp(msg, prefix, std::strlen(prefix)) != 0) {
      lua_pushfstring(L, "%s %s", prefix, msg);
      return 1;
    }
    break;
  }
  lua_pushstring(L, msg);
  return 1;
}
