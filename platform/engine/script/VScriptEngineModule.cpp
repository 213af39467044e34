/*
 * Registers the script module "Vision" with VScriptRuntime: a vector class whose values are heap
 * copies of hkvVec3 owned by the script, entity and path classes that wrap engine objects and hold
 * a reference while a proxy lives, and the commands Log, Include, GetTimeDifference and
 * SearchPath. Each binding reads its arguments through VScriptRuntime helpers, which report a
 * wrong type or count through the runtime's error functions. The static tables at the end tie
 * names to functions, classes to type infos and everything to kModule, which open passes to
 * VScriptRuntime::openModule. The public accessors give other files the vector pusher and the
 * shared type infos.
 */
#include "engine/script/VScriptEngineModule.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/core/VSmartPtr.h"
#include "engine/file/VisFile_cl.h"
#include "engine/math/hkvVec3.h"
#include "engine/scene/VisPath_cl.h"
#include "engine/script/VScriptManager.h"
#include "engine/script/VScriptResource.h"
#include "engine/script/VScriptRuntime.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisGame_cl.h"
#include "engine/world/VisBaseEntity_cl.h"

namespace {

// Declared ahead so the converters and class tables above their definitions can name the five type
// infos defined near the end of the namespace.
extern VScriptTypeInfo tVec3, tEntity, tEngineObject, tTypedObject, tPath;

// --- hkvVec3 -----------------------------------------------------------------

hkvVec3* toVec(lua_State* L, int idx, const char* function) {
  // Reads argument idx as a vector proxy; any other value goes to argError with the Lua-side
  // function name and the expected C type "hkvVec3 *".
  void* p = nullptr;
  if (!VScriptRuntime::toObject(L, idx, tVec3, &p, false))
    VScriptRuntime::argError(L, function, idx, "hkvVec3 *");
  return static_cast<hkvVec3*>(p);
}

void pushNewVec(lua_State* L, const hkvVec3& v) {
  // Each result is a fresh heap copy pushed with ownership (the last argument true), so the script
  // side frees it through deleteVec, the deleter named in cVec3; a failed allocation becomes a Lua
  // error instead of a C++ exception.
  auto* copy = new (std::nothrow) hkvVec3(v);
  if (!copy)
    VScriptRuntime::raise(L, "Out of memory for an hkvVec3");
  VScriptRuntime::pushObject(L, copy, tVec3, true);
}

void deleteVec(void* p) {
  delete static_cast<hkvVec3*>(p);
}

float number(lua_State* L, int idx, const char* function) {
  // lua_isnumber also accepts numeric strings, so "2.5" reads as 2.5.
  if (!lua_isnumber(L, idx))
    VScriptRuntime::argError(L, function, idx, "float");
  return VScriptRuntime::toFloat(L, idx);
}

int vecNew(lua_State* L) {
  // The overload is chosen by argument count: 1 copies a vector, 3 reads x, y and z, 0 pushes a
  // default-constructed hkvVec3, and any other count such as 2 or 4 raises the listed prototypes.
  int n = lua_gettop(L);
  hkvVec3 v;
  if (n == 1) {
    v = *toVec(L, 1, "new_hkvVec3");
  } else if (n == 3) {
    v.set(number(L, 1, "new_hkvVec3"), number(L, 2, "new_hkvVec3"), number(L, 3, "new_hkvVec3"));
  } else if (n != 0) {
    VScriptRuntime::raise(L, "Wrong arguments for overloaded function 'new_hkvVec3'\n"
                             "  Possible C/C++ prototypes are:\n"
                             "    hkvVec3()\n"
                             "    hkvVec3(float,float,float)\n"
                             "    hkvVec3(hkvVec3 const &)\n");
  }
  pushNewVec(L, v);
  return 1;
}

// Axis is the index 0, 1 or 2 that kVecAttributes binds to x, y and z.
template <int Axis> int vecGet(lua_State* L) {
  VScriptRuntime::pushFloat(L, (*toVec(L, 1, "hkvVec3_get"))[Axis]);
  return 1;
}

template <int Axis> int vecSet(lua_State* L) {
  hkvVec3* v = toVec(L, 1, "hkvVec3_set");
  (*v)[Axis] = number(L, 2, "hkvVec3_set");
  return 0;
}

int vecAdd(lua_State* L) {
  // Both operands must be vectors; the sum is a new owned vector, so a + b leaves a and b
  // unchanged.
  pushNewVec(L, *toVec(L, 1, "hkvVec3___add") + *toVec(L, 2, "hkvVec3___add"));
  return 1;
}

int vecSub(lua_State* L) {
  pushNewVec(L, *toVec(L, 1, "hkvVec3___sub") - *toVec(L, 2, "hkvVec3___sub"));
  return 1;
}

// v * n and n * v.
int vecMul(lua_State* L) {
  // Lua calls __mul for 2 * v as well as for v * 2, so a number in slot 1 selects the vector in
  // slot 2; otherwise slot 1 must be the vector and slot 2 the number.
  if (lua_isnumber(L, 1)) {
    float f = VScriptRuntime::toFloat(L, 1);
    pushNewVec(L, *toVec(L, 2, "hkvVec3___mul") * f);
  } else {
    hkvVec3* v = toVec(L, 1, "hkvVec3___mul");
    pushNewVec(L, *v * number(L, 2, "hkvVec3___mul"));
  }
  return 1;
}

int vecDiv(lua_State* L) {
  hkvVec3* v = toVec(L, 1, "hkvVec3___div");
  // Only vector by number: 2 / v fails in toVec because slot 1 is not a vector.
  pushNewVec(L, *v / number(L, 2, "hkvVec3___div"));
  return 1;
}

int vecUnm(lua_State* L) {
  pushNewVec(L, -*toVec(L, 1, "hkvVec3___unm"));
  return 1;
}

int vecEq(lua_State* L) {
  void* a = nullptr;
  void* b = nullptr;
  // Unlike the other operators, a non-vector operand gives false instead of an argument error; &&
  // skips the second conversion once the first fails.
  bool both =
      VScriptRuntime::toObject(L, 1, tVec3, &a, false) && VScriptRuntime::toObject(L, 2, tVec3, &b, false);
  lua_pushboolean(L, both && *static_cast<hkvVec3*>(a) == *static_cast<hkvVec3*>(b));
  return 1;
}

int vecToString(lua_State* L) {
  const hkvVec3* v = toVec(L, 1, "hkvVec3___tostring");
  char text[128];
  // snprintf cuts text that would pass 127 characters; a vector (1, 0.5, -2) prints as "hkvVec3(1,
  // 0.5, -2)".
  std::snprintf(text, sizeof(text), "hkvVec3(%g, %g, %g)", v->x, v->y, v->z);
  lua_pushstring(L, text);
  return 1;
}

// --- Entities ------------------------------------------------------------------

VisBaseEntity_cl* self(lua_State* L, const char* method, const char* function, int args) {
  // The count includes the entity itself, so GetPosition passes 1 and SetPosition 2; method names
  // the call in a count error, function the binding in a type error.
  VScriptRuntime::checkArgCount(L, method, args, args);
  void* p = nullptr;
  if (!VScriptRuntime::toObject(L, 1, tEntity, &p, false))
    VScriptRuntime::argError(L, function, 1, "VisBaseEntity_cl *");
  return static_cast<VisBaseEntity_cl*>(p);
}

int entityGetPosition(lua_State* L) {
  pushNewVec(L, self(L, "GetPosition", "VisBaseEntity_cl_GetPosition", 1)->GetPosition());
  return 1;
}

int entitySetPosition(lua_State* L) {
  VisBaseEntity_cl* e = self(L, "SetPosition", "VisBaseEntity_cl_SetPosition", 2);
  e->SetPosition(*toVec(L, 2, "VisBaseEntity_cl_SetPosition"));
  return 0;
}

int entityGetOrientation(lua_State* L) {
  pushNewVec(L, self(L, "GetOrientation", "VisBaseEntity_cl_GetOrientation", 1)->GetOrientation());
  return 1;
}

int entitySetOrientation(lua_State* L) {
  VisBaseEntity_cl* e = self(L, "SetOrientation", "VisBaseEntity_cl_SetOrientation", 2);
  e->SetOrientation(*toVec(L, 2, "VisBaseEntity_cl_SetOrientation"));
  return 0;
}

int entityGetKey(lua_State* L) {
  lua_pushstring(L, self(L, "GetKey", "VisBaseEntity_cl_GetKey", 1)->GetEntityKey());
  return 1;
}

int entityRemove(lua_State* L) {
  self(L, "Remove", "VisBaseEntity_cl_Remove", 1)->Remove();
  return 0;
}

void* entityFromTypedObject(VTypedObject* o) {
  // The class table uses this to turn a generic typed object into the entity pointer the methods
  // expect; static_cast applies the base offset, so the object must really be an entity.
  return static_cast<VisBaseEntity_cl*>(o);
}
void entityRetain(void* p) {
  // Called when a proxy takes hold of an entity; paired with entityRelease.
  static_cast<VisBaseEntity_cl*>(p)->AddRef();
}
// The proxy's reference goes through a smart pointer, which frees the entity
// when it was the last (a bare Release here draws a false gcc warning).
void entityRelease(void* p) {
  VSmartPtr<VisBaseEntity_cl> last(static_cast<VisBaseEntity_cl*>(p));
  last->Release();
}
void* entityToEngineObject(void* p) {
  // Cast functions of tEngineObject and tTypedObject: an entity value is turned into the base
  // pointer a function asks for, with static_cast applying any base offset.
  return static_cast<VisTypedEngineObject_cl*>(static_cast<VisBaseEntity_cl*>(p));
}
void* entityToTypedObject(void* p) {
  return static_cast<VTypedObject*>(static_cast<VisBaseEntity_cl*>(p));
}

// --- Paths -------------------------------------------------------------------

// Vision.SearchPath(key): the scene's path with that object key (ignoring
// case; the first loaded of several), or nil. Scripts hand it on to what
// follows paths.
int searchPath(lua_State* L) {
  // Exactly one argument; lua_isstring also accepts a number, which lua_tostring turns into its
  // text.
  VScriptRuntime::checkArgCount(L, "SearchPath", 1, 1);
  if (!lua_isstring(L, 1))
    VScriptRuntime::argError(L, "SearchPath", 1, "char const *");
  // The engine's proxy: it holds a reference to the path (nil for none).
  VScriptRuntime::pushTypedObject(L, Vision::Game.SearchPath(lua_tostring(L, 1)));
  return 1;
}

VisPath_cl* pathSelf(lua_State* L, const char* method, const char* function) {
  // Same scheme as self for entities: exactly one argument, the path itself.
  VScriptRuntime::checkArgCount(L, method, 1, 1);
  void* p = nullptr;
  if (!VScriptRuntime::toObject(L, 1, tPath, &p, false))
    VScriptRuntime::argError(L, function, 1, "VisPath_cl *");
  return static_cast<VisPath_cl*>(p);
}

int pathGetKey(lua_State* L) {
  lua_pushstring(L, pathSelf(L, "GetKey", "VisPath_cl_GetKey")->GetObjectKey());
  return 1;
}

int pathGetLength(lua_State* L) {
  VScriptRuntime::pushFloat(L, pathSelf(L, "GetLength", "VisPath_cl_GetLength")->GetLength());
  return 1;
}

// A path's script object holds a reference, so a script that keeps one never
// reaches a path its scene has dropped.
void pathRetain(void* p) {
  static_cast<VisPath_cl*>(p)->AddRef();
}
void pathRelease(void* p) {
  // Same scheme as entityRelease, for the reference pathRetain took.
  VSmartPtr<VisPath_cl> last(static_cast<VisPath_cl*>(p));
  last->Release();
}
void* pathFromTypedObject(VTypedObject* o) {
  return static_cast<VisPath_cl*>(o);
}

// --- GetTimeDifference ---------------------------------------------------------

// The seconds the frame clock moved since the last frame: what a script
// counts its own waits with (a fixed 1/60 s in headless runs).
int timeDifference(lua_State* L) {
  IVTimer* timer = Vision::GetTimer();
  // Without a timer the result is 0, so a script's wait counters do not advance.
  lua_pushnumber(L, timer ? timer->GetTimeDifference() : 0.0f);
  return 1;
}

// --- Log -----------------------------------------------------------------------

int logMessage(lua_State* L) {
  // Stack layout: the n arguments at 1..n, tostring at n+1, then the text pieces above it; the
  // check reserves room for n texts, n - 1 tabs and the temporary function and argument copies.
  int n = lua_gettop(L);
  luaL_checkstack(L, 2 * n + 2, "too many arguments to 'Log'");
  lua_getglobal(L, "tostring"); // n + 1
  int pieces = 0;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) {
      lua_pushliteral(L, "\t");
      ++pieces;
    }
    lua_pushvalue(L, n + 1);
    lua_pushvalue(L, i);
    // Each value goes through the global tostring, so a __tostring metamethod, such as the
    // vector's, chooses its text.
    lua_call(L, 1, 1);
    if (!lua_isstring(L, -1))
      VScriptRuntime::raise(L, "'tostring' must return a string to 'Log'");
    ++pieces;
  }
  // Log("a", 1) leaves "a", "\t" and "1", three pieces joined to "a\t1"; with no arguments the
  // count is 0 and lua_concat pushes the empty string.
  lua_concat(L, pieces);
  Vision::Error.SystemMessage("%s", lua_tostring(L, -1));
  return 0;
}

// --- Include -----------------------------------------------------------------

// Vision.Include(file): runs the data-relative Lua file in the calling
// script's environment, so that what it defines belongs to that script (the
// level scripts share code this way). A missing or broken file is a script
// error in the caller.
int includeFile(lua_State* L) {
  VScriptRuntime::checkArgCount(L, "Include", 1, 1);
  if (!lua_isstring(L, 1))
    VScriptRuntime::argError(L, "Include", 1, "char const *");
  // No C++ object may live while an error is raised: read and compile in a
  // scope of their own. The running host reads a file once per scene.
  int status = 0;
  bool missing = false;
  {
    std::string error;
    VSmartPtr<VScriptResource> script;
    // With a running VScriptManager the file comes through its loadScript; otherwise
    // VScriptResource::load reads it directly.
    if (auto* manager = dynamic_cast<VScriptManager*>(Vision::GetScriptManager()))
      script = manager->loadScript(lua_tostring(L, 1), error);
    else
      script = VScriptResource::load(lua_tostring(L, 1), error);
    if (!script) {
      status = -1;
      // A not-found error is told apart from other read errors so the message names that case; the
      // loader's error text stays on the stack for the second message.
      missing = error == VisFile_cl::NotFound;
      lua_pushstring(L, error.c_str());
    } else {
      // The chunk is named "@file" so Lua error messages and tracebacks show the file name; the
      // name is then removed, leaving the chunk or the syntax message on top.
      lua_pushfstring(L, "@%s", lua_tostring(L, 1));
      const std::string& source = script->getSource();
      status = luaL_loadbuffer(L, source.data(), source.size(), lua_tostring(L, -1));
      lua_remove(L, -2);
    }
  }
  if (status == -1 && missing)
    VScriptRuntime::raise(L, "Include: the script file '%s' was not found", lua_tostring(L, 1));
  if (status == -1)
    VScriptRuntime::raise(L, "Include: the script file '%s' cannot be read (%s)", lua_tostring(L, 1),
                          lua_tostring(L, -1));
  // A compile failure keeps Lua's own message, which lua_error raises unchanged.
  if (status != 0)
    return lua_error(L);
  // The caller's environment (level 1: the Lua function that called this).
  lua_Debug caller;
  // Stack here: the argument, the chunk, then the caller's function; its environment is pushed and
  // set on the chunk at -3, and the caller's function is popped. Without a Lua caller the chunk
  // keeps the globals as its environment.
  if (lua_getstack(L, 1, &caller) && lua_getinfo(L, "f", &caller)) {
    lua_getfenv(L, -1);
    lua_setfenv(L, -3);
    lua_pop(L, 1);
  }
  // Errors raised by the included code pass straight to the caller's protected call.
  lua_call(L, 0, 0);
  return 0;
}

// --- Tables --------------------------------------------------------------------

const VScriptClassInfo::Attribute kVecAttributes[] = {
    {"x", vecGet<0>, vecSet<0>}, {"y", vecGet<1>, vecSet<1>}, {"z", vecGet<2>, vecSet<2>}};
// Lua metamethod names, so the operators +, -, *, /, unary -, == and tostring dispatch to these
// functions.
const VScriptClassInfo::Method kVecMethods[] = {
    {"__add", vecAdd}, {"__sub", vecSub}, {"__mul", vecMul},           {"__div", vecDiv},
    {"__unm", vecUnm}, {"__eq", vecEq},   {"__tostring", vecToString},
};
// vecNew serves Vision.hkvVec3(...) and deleteVec frees the vectors the script owns.
const VScriptClassInfo cVec3{"hkvVec3", &tVec3, vecNew, deleteVec, kVecMethods, kVecAttributes};

const VScriptClassInfo::Method kEntityMethods[] = {
    {"GetPosition", entityGetPosition},
    {"SetPosition", entitySetPosition},
    {"GetOrientation", entityGetOrientation},
    {"SetOrientation", entitySetOrientation},
    {"GetKey", entityGetKey},
    {"Remove", entityRemove},
};
const char* const kEntityBases[] = {"VisTypedEngineObject_cl"};
// No constructor or deleter: scripts cannot create entities, and proxies keep them alive through
// entityRetain and entityRelease; kEntityBases names the base class whose methods entities also
// get.
const VScriptClassInfo cEntity{"VisBaseEntity_cl", &tEntity,     nullptr,      nullptr,
                               kEntityMethods,     {},           kEntityBases, entityFromTypedObject,
                               entityRetain,       entityRelease};

const VScriptClassInfo::Method kPathMethods[] = {{"GetKey", pathGetKey}, {"GetLength", pathGetLength}};
// Same shape as cEntity, without base classes.
const VScriptClassInfo cPath{"VisPath_cl", &tPath,      nullptr,     nullptr,   kPathMethods, {}, {},
                             pathFromTypedObject, pathRetain, pathRelease};

const VScriptTypeInfo::Cast kEngineObjectCasts[] = {{&tEntity, entityToEngineObject}};
const VScriptTypeInfo::Cast kTypedObjectCasts[] = {{&tEntity, entityToTypedObject}};

VScriptTypeInfo tVec3{"hkvVec3 *", &cVec3};
VScriptTypeInfo tEntity{"VisBaseEntity_cl *", &cEntity};
// These two types have no class of their own; they only list how an entity pointer converts to
// them.
VScriptTypeInfo tEngineObject{"VisTypedEngineObject_cl *", nullptr, kEngineObjectCasts};
VScriptTypeInfo tTypedObject{"VTypedObject *", nullptr, kTypedObjectCasts};
VScriptTypeInfo tPath{"VisPath_cl *", &cPath};

// The five type infos the module registers, shared by name with the other modules.
VScriptTypeInfo* const kTypes[] = {&tVec3, &tEntity, &tEngineObject, &tTypedObject, &tPath};
const VScriptModuleInfo::Command kCommands[] = {{"Log", logMessage},
                                                {"Include", includeFile},
                                                {"GetTimeDifference", timeDifference},
                                                {"SearchPath", searchPath}};
const VScriptClassInfo* const kClasses[] = {&cVec3, &cEntity, &cPath};
// "Vision" is the global table through which scripts reach the commands and classes, as in
// Vision.Log.
const VScriptModuleInfo kModule{"Vision", kTypes, kCommands, {}, kClasses};

} // namespace

const VScriptModuleInfo& VScriptEngineModule::info() {
  return kModule;
}

bool VScriptEngineModule::open(lua_State* L) {
  // Registration itself is VScriptRuntime's work; this only hands over the table.
  return VScriptRuntime::openModule(L, kModule);
}

void VScriptEngineModule::pushVector(lua_State* L, const hkvVec3& v) {
  // Lets other files, such as script instances passing 'v' arguments, push an owned vector copy.
  pushNewVec(L, v);
}

// The shared type infos, for code that reads these values from the stack with
// VScriptRuntime::toObject.
VScriptTypeInfo& VScriptEngineModule::vectorType() {
  return tVec3;
}
VScriptTypeInfo& VScriptEngineModule::entityType() {
  return tEntity;
}
VScriptTypeInfo& VScriptEngineModule::engineObjectType() {
  return tEngineObject;
}
VScriptTypeInfo& VScriptEngineModule::typedObjectType() {
  return tTypedObject;
}
