/*
 * Runs the script modules built from table descriptors. openModule first joins a module's type and
 * class records to a process-wide registry. Then, in a protected call, it builds the module's
 * global table, with commands and constants as fields and variables behind a metatable, and the
 * class metatables kept in the registry's CLASS_TABLE, refilling every open class from its bases.
 * Engine objects reach scripts as VScriptObject userdata with that metatable. Fields that scripts
 * add to them live in globals named after the userdata and are cleared at __gc. Installed C
 * functions run through guardedCall, so C++ exceptions become script errors.
 */
#include "engine/script/VScriptRuntime.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>

#include "engine/Vision.h"
#include "engine/core/VType.h"
#include "engine/core/VTypedObject.h"

namespace {

// Process-wide lists of shared types and class records.
struct Registry {
  // Owns each shared type by name; the unique_ptr keeps its address fixed, so it can be cached in
  // VScriptTypeInfo::resolved.
  std::map<std::string, std::unique_ptr<VScriptType>> types;
  // Every type address handed out, so getObject can check a userdata's first word.
  std::unordered_set<const VScriptType*> typeSet;
  // The first record registered under a name wins, since emplace keeps an existing entry.
  std::map<std::string, const VScriptClassInfo*> classes;
  // Modules already joined, by address; each joins once per process, however many states open it.
  std::set<const VScriptModuleInfo*> joined;
};
Registry& registry() {
  static Registry r;
  return r;
}

// Metatable keys of the getter, setter and method tables and of the class name.
constexpr const char* kGet = ".get";
constexpr const char* kSet = ".set";
constexpr const char* kFn = ".fn";
constexpr const char* kType = ".type";

VScriptType* findOrCreateType(const char* name) {
  Registry& r = registry();
  auto it = r.types.find(name);
  if (it != r.types.end())
    return it->second.get();
  auto type = std::make_unique<VScriptType>(name);
  VScriptType* raw = type.get();
  r.typeSet.insert(raw);
  r.types.emplace(name, std::move(type));
  return raw;
}

// Joins a module's records to the process lists; may throw bad_alloc.
void joinModule(const VScriptModuleInfo& module) {
  Registry& r = registry();
  if (r.joined.count(&module))
    return;
  // Caches the shared type in the info so later lookups skip the map.
  auto resolveThrowing = [](VScriptTypeInfo& info) {
    if (!info.resolved)
      info.resolved = findOrCreateType(info.name);
    return info.resolved;
  };
  for (VScriptTypeInfo* info : module.types) {
    VScriptType* shared = resolveThrowing(*info);
    if (info->classInfo)
      shared->adoptClass(info->classInfo);
    for (const VScriptTypeInfo::Cast& cast : info->casts)
      shared->addCast(resolveThrowing(*cast.from), cast.convert);
  }
  for (const VScriptClassInfo* cls : module.classes) {
    r.classes.emplace(cls->name, cls);
    resolveThrowing(*cls->type)->adoptClass(cls);
  }
  // Marked only after every record is in, so a module that threw is joined again on the next open;
  // records added before the throw remain.
  r.joined.insert(&module);
}

// Calls a module's C function so that a C++ exception it throws ends as a
// script error instead of crossing Lua's frames.
int guardedCall(lua_State* L) {
  // pushFunction stores the wrapped function as this closure's only upvalue.
  auto fn = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)));
  char message[256];
  try {
    return fn(L);
  } catch (const std::exception& e) {
    std::snprintf(message, sizeof(message), "C++ exception in a script function: %s", e.what());
  } catch (...) {
    std::snprintf(message, sizeof(message), "C++ exception in a script function");
  }
  // lua_error runs after the catch blocks have finished, so Lua's unwind does not start inside a
  // handler; the message is cut to 255 characters.
  lua_pushstring(L, message);
  return lua_error(L);
}

// --- Metamethods of module tables and class metatables -------------------

// Module table __index: a variable's getter, else nil.
int moduleIndex(lua_State* L) {
  // Only reached for keys absent from the table itself, since commands, constructors and constants
  // are raw fields. The key is looked up raw in the metatable's ".get"; the getter gets no
  // arguments and gives one result, and anything else reads as nil.
  if (!lua_getmetatable(L, 1))
    return 0;
  lua_getfield(L, -1, kGet);
  if (!lua_istable(L, -1))
    return 0;
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (!lua_isfunction(L, -1))
    return 0;
  lua_call(L, 0, 1);
  return 1;
}

// Module table __newindex: a variable's setter; a variable without setter
// refuses; any other key is stored in the module table itself.
int moduleNewIndex(lua_State* L) {
  // Example: assigning to a variable that has only a getter raises "Variable 'x' is read-only"; an
  // unknown key such as M.foo = 1 is stored raw, and from then on reads and writes of it bypass
  // both metamethods.
  if (lua_getmetatable(L, 1)) {
    lua_getfield(L, -1, kSet);
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, 2);
      lua_rawget(L, -2);
      if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, 3);
        lua_call(L, 1, 0);
        return 0;
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_getfield(L, -1, kGet);
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, 2);
      lua_rawget(L, -2);
      if (lua_isfunction(L, -1) && lua_type(L, 2) == LUA_TSTRING)
        VScriptRuntime::raise(L, "Variable '%s' is read-only", lua_tostring(L, 2));
    }
  }
  // Drops whatever the lookups left, so the raw set takes key 2 and value 3.
  lua_settop(L, 3);
  lua_rawset(L, 1);
  return 0;
}

// Pushes the name of the global that carries a script-made field of the
// object at index 1; false (nothing pushed) for keys that are neither strings
// nor numbers.
bool pushNodeName(lua_State* L, int keyIdx) {
  // The key is converted on a copy, because lua_tostring changes a number in place, which would
  // upset the lua_next walk in dropFields. Example: key "hp" on a userdata at address p gives
  // "$node-p-hp$", with p printed as %p prints it.
  int t = lua_type(L, keyIdx);
  if (t != LUA_TSTRING && t != LUA_TNUMBER)
    return false;
  lua_pushvalue(L, keyIdx);
  const char* key = lua_tostring(L, -1);
  lua_pushfstring(L, "$node-%p-%s$", lua_topointer(L, 1), key);
  lua_remove(L, -2);
  return true;
}

// Class __index: getter, method, "__getitem", else the object's field global.
int classIndex(lua_State* L) {
  // The stack is cut to object and key, so the metatable lands at 3 and each lookup table at 4.
  // Methods are returned, not called, so obj:m() passes the object itself.
  lua_settop(L, 2);
  if (lua_getmetatable(L, 1)) { // 3
    lua_getfield(L, 3, kGet);   // 4
    if (lua_istable(L, 4)) {
      lua_pushvalue(L, 2);
      lua_rawget(L, 4);
      if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
      }
    }
    lua_settop(L, 3);
    lua_getfield(L, 3, kFn);
    if (lua_istable(L, 4)) {
      lua_pushvalue(L, 2);
      lua_rawget(L, 4);
      if (!lua_isnil(L, -1))
        return 1;
    }
    lua_settop(L, 3);
    lua_getfield(L, 3, "__getitem");
    // Only a C function counts; class methods installed by fillClass are guardedCall closures,
    // which are C functions.
    if (lua_iscfunction(L, -1)) {
      lua_pushvalue(L, 1);
      lua_pushvalue(L, 2);
      lua_call(L, 2, 1);
      return 1;
    }
    lua_settop(L, 2);
  }
  if (!pushNodeName(L, 2))
    return 0;
  lua_gettable(L, LUA_GLOBALSINDEX);
  return 1;
}

// Registry table: for every script object that carries script-made fields
// (keyed by the object's address as a light userdata) the set of its keys,
// so the fields go with the object and a later object at the same address
// starts without them.
constexpr const char* kFieldIndex = "swig_object_fields";

// Makes the index table on first use and the object's key set on its first field; the value true
// only marks the key. The stack is left as it was found.
void noteField(lua_State* L, int keyIdx) {
  lua_getfield(L, LUA_REGISTRYINDEX, kFieldIndex);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kFieldIndex);
  }
  lua_pushlightuserdata(L, lua_touserdata(L, 1));
  lua_rawget(L, -2);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, lua_touserdata(L, 1));
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  lua_pushvalue(L, keyIdx);
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

// Clears the field globals of the object at index 1 (being collected).
void dropFields(lua_State* L) {
  // Each lua_next step leaves key and value. The value is popped and the name pushed above the
  // key, and raw-setting the name to nil pops both extras, so the key is on top again for the next
  // step.
  int top = lua_gettop(L);
  lua_getfield(L, LUA_REGISTRYINDEX, kFieldIndex);
  if (lua_istable(L, -1)) {
    int index = lua_gettop(L);
    lua_pushlightuserdata(L, lua_touserdata(L, 1));
    lua_rawget(L, index);
    if (lua_istable(L, -1)) {
      int keys = lua_gettop(L);
      lua_pushnil(L);
      while (lua_next(L, keys)) {
        lua_pop(L, 1);
        if (pushNodeName(L, lua_gettop(L))) {
          lua_pushnil(L);
          lua_rawset(L, LUA_GLOBALSINDEX);
        }
      }
      lua_pushlightuserdata(L, lua_touserdata(L, 1));
      lua_pushnil(L);
      lua_rawset(L, index);
    }
  }
  lua_settop(L, top);
}

// Class __newindex: setter, "__setitem", else the object's field global.
int classNewIndex(lua_State* L) {
  // A setter gets object and value; "__setitem" gets object, key and value. Otherwise the value
  // goes to the field global, and a key that is neither string nor number, such as a table, raises
  // an error.
  lua_settop(L, 3);
  if (lua_getmetatable(L, 1)) { // 4
    lua_getfield(L, 4, kSet);   // 5
    if (lua_istable(L, 5)) {
      lua_pushvalue(L, 2);
      lua_rawget(L, 5);
      if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
      }
    }
    lua_settop(L, 4);
    lua_getfield(L, 4, "__setitem");
    if (lua_iscfunction(L, -1)) {
      lua_pushvalue(L, 1);
      lua_pushvalue(L, 2);
      lua_pushvalue(L, 3);
      lua_call(L, 3, 0);
      return 0;
    }
    lua_settop(L, 3);
  }
  if (!pushNodeName(L, 2))
    VScriptRuntime::raise(L, "Cannot store a field with a %s key on a script object", luaL_typename(L, 2));
  lua_pushvalue(L, 3);
  lua_settable(L, LUA_GLOBALSINDEX);
  noteField(L, 2);
  return 0;
}

// Class __gc: drops the object's script-made fields and frees an owned
// object through its class's destructor.
int classGc(lua_State* L) {
  // Fields are dropped for every userdata, owned or not. The flags and pointer are cleared before
  // the destructor or release runs, so the userdata no longer refers to a freed object; without
  // class info the object is only forgotten.
  if (lua_type(L, 1) == LUA_TUSERDATA)
    dropFields(L);
  VScriptObject* obj = VScriptRuntime::getObject(L, 1);
  if (!obj || !obj->owned || !obj->object)
    return 0;
  const VScriptClassInfo* cls = obj->type->getClassInfo();
  void* object = obj->object;
  int owned = obj->owned;
  obj->object = nullptr;
  obj->owned = 0;
  if (!cls)
    return 0;
  if (owned == 1 && cls->destructor)
    cls->destructor(object);
  else if (owned == 2 && cls->release)
    cls->release(object);
  return 0;
}

int swigType(lua_State* L) {
  lua_pushstring(L, VScriptRuntime::typeName(L, 1));
  return 1;
}

// Compares wrapped addresses, so two userdata for one object are equal; returns nothing (nil)
// unless both are userdata, and false when either is not a runtime object.
int swigEquals(lua_State* L) {
  if (lua_type(L, 1) != LUA_TUSERDATA || lua_type(L, 2) != LUA_TUSERDATA)
    return 0;
  VScriptObject* a = VScriptRuntime::getObject(L, 1);
  VScriptObject* b = VScriptRuntime::getObject(L, 2);
  lua_pushboolean(L, a && b && a->object == b->object);
  return 1;
}

// --- Per-state set-up ---------------------------------------------------

// Pushes the state's "SWIG" table, creating it (and the type list key) on
// first use.
void pushClassTable(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, VScriptRuntime::CLASS_TABLE);
  if (lua_istable(L, -1))
    return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, VScriptRuntime::CLASS_TABLE);
}

// A class is open in a state once some module there has created its metatable under its name.
bool classOpenInState(lua_State* L, int classTable, const char* name) {
  lua_getfield(L, classTable, name);
  bool open = lua_istable(L, -1);
  lua_pop(L, 1);
  return open;
}

// Adds `cls` and its bases open in the state to `order`, bases first (a
// base's base before the base); each class once, cycles of base names cut.
struct Linearization {
  // order is the result; visiting holds the current path and is used to cut cycles. Entries past
  // MAX_CLASS_DEPTH are dropped without notice.
  const VScriptClassInfo* order[VScriptRuntime::MAX_CLASS_DEPTH];
  int count = 0;
  const VScriptClassInfo* visiting[VScriptRuntime::MAX_CLASS_DEPTH];
  int depth = 0;
};

// Bases are found by name in the process registry but followed only when open in this state.
// Example: C derives from B and B from A, all open: order becomes A, B, C, and a class reached
// twice, as in a diamond, is placed once.
void linearize(lua_State* L, int classTable, const VScriptClassInfo* cls, Linearization& lin) {
  for (int i = 0; i < lin.count; ++i) {
    if (lin.order[i] == cls)
      return;
  }
  for (int i = 0; i < lin.depth; ++i) {
    if (lin.visiting[i] == cls)
      return;
  }
  if (lin.depth >= VScriptRuntime::MAX_CLASS_DEPTH || lin.count >= VScriptRuntime::MAX_CLASS_DEPTH)
    return;
  lin.visiting[lin.depth++] = cls;
  for (const char* baseName : cls->baseNames) {
    const VScriptClassInfo* base = VScriptRuntime::findClass(baseName);
    if (base && classOpenInState(L, classTable, base->name))
      linearize(L, classTable, base, lin);
  }
  --lin.depth;
  if (lin.count < VScriptRuntime::MAX_CLASS_DEPTH)
    lin.order[lin.count++] = cls;
}

// openModuleProtected installs these three itself; a class's own methods of these names stay in
// ".fn" only.
bool isRuntimeMetamethod(const char* name) {
  return !std::strcmp(name, "__index") || !std::strcmp(name, "__newindex") || !std::strcmp(name, "__gc");
}

// Rebuilds ".get", ".set", ".fn" and the metamethods of one class's
// metatable (at index mt) from its record and the bases open in the state.
void fillClass(lua_State* L, int classTable, int mt, const VScriptClassInfo* cls) {
  // Fresh tables on each rebuild drop stale entries. Because bases come first, a derived class's
  // attribute or method overwrites a base's one of the same name. Methods named "__..." other than
  // the runtime's three also become metamethods, e.g. "__eq" or "__tostring". The stack ends at
  // its height on entry.
  Linearization lin;
  linearize(L, classTable, cls, lin);
  lua_newtable(L);
  int get = lua_gettop(L);
  lua_newtable(L);
  int set = lua_gettop(L);
  lua_newtable(L);
  int fn = lua_gettop(L);
  for (int i = 0; i < lin.count; ++i) {
    for (const VScriptClassInfo::Attribute& a : lin.order[i]->attributes) {
      if (a.get) {
        VScriptRuntime::pushFunction(L, a.get);
        lua_setfield(L, get, a.name);
      }
      if (a.set) {
        VScriptRuntime::pushFunction(L, a.set);
        lua_setfield(L, set, a.name);
      }
    }
    for (const VScriptClassInfo::Method& m : lin.order[i]->methods) {
      VScriptRuntime::pushFunction(L, m.fn);
      lua_setfield(L, fn, m.name);
      if (!std::strncmp(m.name, "__", 2) && !isRuntimeMetamethod(m.name)) {
        VScriptRuntime::pushFunction(L, m.fn);
        lua_setfield(L, mt, m.name);
      }
    }
  }
  lua_pushvalue(L, get);
  lua_setfield(L, mt, kGet);
  lua_pushvalue(L, set);
  lua_setfield(L, mt, kSet);
  lua_pushvalue(L, fn);
  lua_setfield(L, mt, kFn);
  lua_settop(L, get - 1);
}

struct OpenArgs {
  const VScriptModuleInfo* module;
};

// Runs protected, so a Lua error such as a memory failure becomes openModule's status. Clearing
// the stack removes the argument and fixes the class table at 1, the module table at 2 and its
// metatable at 3.
int openModuleProtected(lua_State* L) {
  const VScriptModuleInfo& module = *static_cast<OpenArgs*>(lua_touserdata(L, 1))->module;
  lua_settop(L, 0);

  // Registry entries of the runtime.
  lua_getfield(L, LUA_REGISTRYINDEX, VScriptRuntime::TYPE_LIST_KEY);
  if (lua_isnil(L, -1)) {
    lua_pushlightuserdata(L, &registry());
    lua_setfield(L, LUA_REGISTRYINDEX, VScriptRuntime::TYPE_LIST_KEY);
  }
  lua_pop(L, 1);
  pushClassTable(L); // 1
  int classTable = 1;

  lua_pushcfunction(L, swigType);
  lua_setfield(L, LUA_GLOBALSINDEX, "swig_type");
  lua_pushcfunction(L, swigEquals);
  lua_setfield(L, LUA_GLOBALSINDEX, "swig_equals");

  // The module table, anew, with its variable metatable.
  lua_newtable(L); // 2
  int table = 2;
  lua_newtable(L); // 3
  int meta = 3;
  lua_newtable(L);
  lua_setfield(L, meta, kGet);
  lua_newtable(L);
  lua_setfield(L, meta, kSet);
  lua_pushcfunction(L, moduleIndex);
  lua_setfield(L, meta, "__index");
  lua_pushcfunction(L, moduleNewIndex);
  lua_setfield(L, meta, "__newindex");
  lua_pushvalue(L, meta);
  lua_setmetatable(L, table);
  lua_pushvalue(L, table);
  lua_setfield(L, LUA_GLOBALSINDEX, module.name);

  for (const VScriptModuleInfo::Command& c : module.commands) {
    VScriptRuntime::pushFunction(L, c.fn);
    lua_setfield(L, table, c.name);
  }
  lua_getfield(L, meta, kGet); // 4
  lua_getfield(L, meta, kSet); // 5
  for (const VScriptModuleInfo::Variable& v : module.variables) {
    VScriptRuntime::pushFunction(L, v.get);
    lua_setfield(L, 4, v.name);
    if (v.set) {
      VScriptRuntime::pushFunction(L, v.set);
      lua_setfield(L, 5, v.name);
    }
  }
  lua_settop(L, meta);

  // Class metatables: created for this module's classes, then every class
  // open in the state is filled again, so that bases from other modules are
  // picked up whichever module opened first.
  for (const VScriptClassInfo* cls : module.classes) {
    // An existing metatable is reused, so userdata pushed earlier keep the table that is refilled
    // below.
    lua_getfield(L, classTable, cls->name);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setfield(L, classTable, cls->name);
    }
    lua_pushstring(L, cls->name);
    lua_setfield(L, -2, kType);
    lua_pushcfunction(L, classIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, classNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, classGc);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
    if (cls->constructor) {
      VScriptRuntime::pushFunction(L, cls->constructor);
      lua_setfield(L, table, cls->name);
    }
  }
  lua_pushnil(L);
  // fillClass leaves the stack and the class table's keys as they were, which lua_next needs.
  while (lua_next(L, classTable)) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
      const VScriptClassInfo* cls = VScriptRuntime::findClass(lua_tostring(L, -2));
      if (cls)
        fillClass(L, classTable, lua_gettop(L), cls);
    }
    lua_pop(L, 1);
  }

  for (const VScriptModuleInfo::Constant& c : module.constants) {
    // Narrowed to 32-bit float: e.g. 1e300 becomes infinity.
    VScriptRuntime::pushFloat(L, VScriptRuntime::narrow(c.value));
    lua_setfield(L, table, c.name);
  }
  return 0;
}

} // namespace

// --- Process level ---------------------------------------------------------

VScriptType* VScriptRuntime::resolve(VScriptTypeInfo& type) noexcept {
  // Caches the shared type in the info; returns null only when creating it throws.
  if (!type.resolved) {
    try {
      type.resolved = findOrCreateType(type.name);
    } catch (...) {
      return nullptr;
    }
  }
  return type.resolved;
}

VScriptType* VScriptRuntime::findType(const char* name) noexcept {
  if (!name)
    return nullptr;
  const Registry& r = registry();
  auto it = r.types.find(name);
  return it == r.types.end() ? nullptr : it->second.get();
}

const VScriptClassInfo* VScriptRuntime::findClass(const char* name) noexcept {
  if (!name)
    return nullptr;
  const Registry& r = registry();
  auto it = r.classes.find(name);
  return it == r.classes.end() ? nullptr : it->second;
}

// Joining runs outside Lua because it may throw; the per-state set-up runs in a protected call.
// Either way the stack returns to its height on entry, and a failure is warned about and returns
// false.
bool VScriptRuntime::openModule(lua_State* L, const VScriptModuleInfo& module) {
  if (!L || !module.name)
    return false;
  try {
    joinModule(module);
  } catch (const std::exception& e) {
    Vision::Error.Warning("Unable to open script module '%s': %s", module.name, e.what());
    return false;
  }
  OpenArgs args{&module};
  int top = lua_gettop(L);
  int status = lua_cpcall(L, openModuleProtected, &args);
  if (status != 0) {
    const char* msg = lua_tostring(L, -1);
    Vision::Error.Warning("Unable to open script module '%s': %s", module.name, msg ? msg : "(no message)");
  }
  lua_settop(L, top);
  return status == 0;
}

// --- Objects -----------------------------------------------------------------

void VScriptRuntime::pushObject(lua_State* L, void* object, VScriptTypeInfo& type, bool owned) {
  pushObject(L, object, resolve(type), owned);
}

// Always pushes exactly one value: nil for a null object or type, else a fresh userdata. The
// userdata gets the class metatable only when the type has a class opened in this state; otherwise
// it is bare, with no fields and no __gc.
void VScriptRuntime::pushObject(lua_State* L, void* object, VScriptType* type, bool owned) {
  if (!object || !type) {
    lua_pushnil(L);
    return;
  }
  auto* obj = static_cast<VScriptObject*>(lua_newuserdata(L, sizeof(VScriptObject)));
  obj->type = type;
  obj->owned = owned ? 1 : 0;
  obj->object = object;
  const VScriptClassInfo* cls = type->getClassInfo();
  if (!cls)
    return;
  lua_getfield(L, LUA_REGISTRYINDEX, CLASS_TABLE);
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, cls->name);
    if (lua_istable(L, -1))
      lua_setmetatable(L, -3);
    else
      lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

VScriptObject* VScriptRuntime::getObject(lua_State* L, int idx) {
  // Recognised by size and by a first word that is a registered type address; other userdata give
  // null.
  if (lua_type(L, idx) != LUA_TUSERDATA || lua_objlen(L, idx) != sizeof(VScriptObject))
    return nullptr;
  auto* obj = static_cast<VScriptObject*>(lua_touserdata(L, idx));
  return registry().typeSet.count(obj->type) ? obj : nullptr;
}

// nil counts only when allowNil and yields a null pointer. Anything else must be a runtime object
// whose type the wanted type converts from, through the casts joined from module records.
bool VScriptRuntime::toObject(lua_State* L, int idx, VScriptTypeInfo& type, void** out, bool allowNil) {
  if (lua_isnil(L, idx)) {
    if (!allowNil)
      return false;
    *out = nullptr;
    return true;
  }
  VScriptObject* obj = getObject(L, idx);
  VScriptType* wanted = resolve(type);
  if (!obj || !wanted)
    return false;
  return wanted->convertFrom(obj->type, obj->object, out);
}

const char* VScriptRuntime::typeName(lua_State* L, int idx) {
  if (VScriptObject* obj = getObject(L, idx))
    return obj->type->getName();
  if (lua_type(L, idx) == LUA_TUSERDATA)
    return "userdata (unknown type)";
  return luaL_typename(L, idx);
}

void VScriptRuntime::pushTypedObject(lua_State* L, VTypedObject* object) {
  if (!object) {
    lua_pushnil(L);
    return;
  }
  lua_getfield(L, LUA_REGISTRYINDEX, CLASS_TABLE);
  bool haveClasses = lua_istable(L, -1);
  // Walks from the object's engine type through its bases; the first type with an open class
  // record that has fromTypedObject wins. Example: a type X without a record whose base Y has one
  // is pushed as Y. The class table stays on top during the walk.
  for (VType* t = object->GetTypeId(); t && haveClasses; t = t->getBase()) {
    const VScriptClassInfo* cls = findClass(t->getName());
    if (!cls || !cls->fromTypedObject || !classOpenInState(L, lua_gettop(L), cls->name))
      continue;
    lua_pop(L, 1);
    void* pointer = cls->fromTypedObject(object);
    pushObject(L, pointer, *cls->type, false);
    // Classes with retain and release hold a reference, and owned 2 makes __gc release it.
    if (cls->retain && cls->release) {
      cls->retain(pointer);
      static_cast<VScriptObject*>(lua_touserdata(L, -1))->owned = 2;
    }
    return;
  }
  lua_pop(L, 1);
  // Fallback type; whether it has a metatable depends on a class being registered under that name.
  static VScriptTypeInfo plainType{"VTypedObject *"};
  pushObject(L, object, plainType, false);
}

// --- Wrapper helpers ---------------------------------------------------------

void VScriptRuntime::checkArgCount(lua_State* L, const char* function, int min, int max) {
  // Example: with min 1, max 2 and three arguments the call raises "Error in f expected 1..2 args,
  // got 3".
  int n = lua_gettop(L);
  if (n < min || n > max)
    raise(L, "Error in %s expected %d..%d args, got %d", function, min, max, n);
}

void VScriptRuntime::argError(lua_State* L, const char* function, int arg, const char* expected) {
  raise(L, "Error in %s (arg %d), expected '%s' got '%s'", function, arg, expected, typeName(L, arg));
}

// Never returns: lua_error unwinds out of the C function.
void VScriptRuntime::raise(lua_State* L, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  lua_pushvfstring(L, fmt, args);
  va_end(args);
  lua_error(L);
  __builtin_unreachable();
}

// Forms are tried in order and need an exact argument count; the first that fits runs, so order
// matters. A String parameter also accepts numbers, so a String form listed before a Number form
// takes numeric arguments. With no fit, the error lists every prototype after the header, one per
// line.
int VScriptRuntime::dispatch(lua_State* L, const VScriptOverload& family) {
  int n = lua_gettop(L);
  for (const VScriptOverload::Form& form : family.forms) {
    if (static_cast<int>(form.args.size()) != n)
      continue;
    bool fits = true;
    for (int i = 0; i < n && fits; ++i) {
      const VScriptOverload::Arg& arg = form.args[i];
      void* unused = nullptr;
      switch (arg.kind) {
      case VScriptOverload::Kind::Pointer:
        fits = toObject(L, i + 1, *arg.type, &unused, true);
        break;
      case VScriptOverload::Kind::Reference:
        fits = toObject(L, i + 1, *arg.type, &unused, false);
        break;
      case VScriptOverload::Kind::Number:
        fits = lua_isnumber(L, i + 1) != 0;
        break;
      case VScriptOverload::Kind::String:
        fits = lua_isstring(L, i + 1) || lua_isnil(L, i + 1);
        break;
      case VScriptOverload::Kind::Bool:
        fits = lua_isboolean(L, i + 1);
        break;
      }
    }
    if (fits)
      return form.fn(L);
  }
  lua_pushfstring(L, "Wrong arguments for overloaded function '%s'\n  Possible C/C++ prototypes are:\n",
                  family.wrapperName);
  int parts = 1;
  for (const VScriptOverload::Form& form : family.forms) {
    lua_pushfstring(L, "    %s\n", form.prototype);
    ++parts;
  }
  lua_concat(L, parts);
  return lua_error(L);
}

// Every function installed by the runtime passes through guardedCall.
void VScriptRuntime::pushFunction(lua_State* L, lua_CFunction fn) {
  lua_pushlightuserdata(L, reinterpret_cast<void*>(fn));
  lua_pushcclosure(L, guardedCall, 1);
}

// Values beyond float range become infinities explicitly, since converting them is undefined in
// C++; e.g. 1e39 gives +inf, while NaN passes through.
float VScriptRuntime::narrow(double value) {
  if (value > FLT_MAX)
    return INFINITY;
  if (value < -FLT_MAX)
    return -INFINITY;
  return static_cast<float>(value);
}

// NaN gives 0. 2147483648 is 2^31, the first float above INT_MAX, so 3e9 gives INT_MAX; 3.9 gives
// 3 and -3.9 gives -3.
int VScriptRuntime::truncate(float value) {
  if (std::isnan(value))
    return 0;
  if (value >= 2147483648.0f)
    return INT_MAX;
  if (value <= -2147483648.0f)
    return INT_MIN;
  return static_cast<int>(value);
}

// lua_tonumber gives 0 for values that are neither numbers nor numeric strings.
float VScriptRuntime::toFloat(lua_State* L, int idx) {
  return narrow(lua_tonumber(L, idx));
}

// Goes through float, so large integers lose precision: 16777217 reads as 16777216.
int VScriptRuntime::toInt(lua_State* L, int idx) {
  return truncate(toFloat(L, idx));
}
