/*
 * Describes the script module "Vantel" and supplies the helpers its binding functions use to read
 * arguments and push values. Hand-written functions use checkSelf with the req and opt readers.
 * Generated wrappers build a Wrap, whose constructor checks the argument count; they then run the
 * kind checks and only after those convert the objects. The push helpers decide who owns a value:
 * pushHeldPointer takes a reference through the class's retain hook, and pushColor hands the
 * script a heap copy. moduleInfo gathers types, commands, variables, classes and constants once,
 * and both luaopen_Vantel and VantelLUAModule::info read that single instance.
 */
#include "scripting/VantelLUAModule.h"

#include <iterator>
#include <new>
#include <vector>

#include "engine/Vision.h"
#include "engine/core/VSmartPtr.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"
#include "engine/script/VScriptEngineModule.h"
#include "engine/script/VScriptLuaApi.h"
#include "engine/world/VisTypedEngineObject_cl.h"
#include "scripting/VantelLUAModuleInternal.h"

namespace vlua {

// Shared by name with the engine module, which gives it its class.
VScriptTypeInfo tVector{"hkvVec3 *"};

VScriptTypeInfo& vectorType() {
  return tVector;
}

// Release hook of script objects that hold a reference; releaseRef in the internal header routes
// every counted class here. `last` is built before the explicit Release, so the object cannot be
// freed in the middle of that call.
void releaseEngineObject(VisTypedEngineObject_cl* object) {
  // Through a smart pointer, which frees the object when this was the last
  // reference.
  VSmartPtr<VisTypedEngineObject_cl> last(object);
  object->Release();
}

// A null pointer becomes nil and takes no reference.
void pushHeldPointer(lua_State* L, void* pointer, VScriptTypeInfo& type) {
  if (!pointer) {
    lua_pushnil(L);
    return;
  }
  // The object is first pushed as not owned. Ownership is switched on below only when the class
  // can count references.
  VScriptRuntime::pushObject(L, pointer, type, false);
  VScriptObject* pushed = VScriptRuntime::getObject(L, -1);
  // getObject may find no script object at the top, and the type may have no class info; in either
  // case the plain push stands.
  const VScriptClassInfo* cls = pushed ? pushed->type->getClassInfo() : nullptr;
  // Both hooks must exist: taking a reference that could never be released is avoided by leaving
  // `owned` untouched.
  if (cls && cls->retain && cls->release) {
    cls->retain(pointer);
    pushed->owned = 2;
  }
}

void pushProxy(lua_State* L, VTypedObject* object, VisTypedEngineObject_cl* owner) {
  LUA_PushObjectProxy(L, object, owner);
}

void pushVector(lua_State* L, const hkvVec3& v) {
  VScriptEngineModule::pushVector(L, v);
}

void pushColor(lua_State* L, const VColorRef& c) {
  // The colour is allocated with nothrow so that failure reaches the script as a Lua error instead
  // of a C++ exception.
  auto* copy = new (std::nothrow) VColorRef(c);
  if (!copy)
    VScriptRuntime::raise(L, "Out of memory for a VColorRef");
  // The last argument is true, so the script object owns the copy and the caller's colour is never
  // shared with the script.
  VScriptRuntime::pushObject(L, copy, tColor, true);
}

// --- hand-written convention ---------------------------------------------------

void* checkSelf(lua_State* L, int idx, VScriptTypeInfo& type, const char* className) {
  // Anything that is not userdata, nil included, fails here with the "Expected <Class>*" message.
  if (!lua_isuserdata(L, idx))
    luaL_error(L, "Expected %s* as parameter %d", className, idx);
  void* p = nullptr;
  // A userdata of another class, or one that converts to null, fails with the "Unable to convert"
  // message.
  if (!VScriptRuntime::toObject(L, idx, type, &p, false) || !p)
    luaL_error(L, "Unable to convert self to %s*", className);
  return p;
}

float reqFloat(lua_State* L, int idx) {
  float v = 0.0f;
  // The reported position is one past the stack index: a float at index 2 is reported as argument
  // 3.
  if (!LUA_GetValue(L, idx, v))
    luaL_argerror(L, idx + 1, "Expected float");
  return v;
}

int reqInt(lua_State* L, int idx) {
  int v = 0;
  if (!LUA_GetValue(L, idx, v))
    luaL_argerror(L, idx + 1, "Expected int");
  return v;
}

bool reqBool(lua_State* L, int idx) {
  bool v = false;
  if (!LUA_GetValue(L, idx, v))
    luaL_argerror(L, idx + 1, "Expected bool");
  return v;
}

const char* reqString(lua_State* L, int idx) {
  const char* v = nullptr;
  // A null string is refused just like a value of the wrong kind.
  if (!LUA_GetValue(L, idx, v) || !v)
    luaL_argerror(L, idx + 1, "Expected const char*");
  return v;
}

hkvVec3 reqVector(lua_State* L, int idx) {
  hkvVec3 v;
  if (!LUA_GetValue(L, idx, v))
    luaL_argerror(L, idx + 1, "Expected hkvVec3");
  return v;
}

VisTypedEngineObject_cl* reqObject(lua_State* L, int idx) {
  VisTypedEngineObject_cl* v = nullptr;
  if (!LUA_GetValue(L, idx, v) || !v)
    luaL_argerror(L, idx + 1, "Expected VisTypedEngineObject_cl*");
  return v;
}

// LUA_GetValue overwrites `def` only when it can read the value, so an absent or mismatched
// argument returns the caller's default unchanged.
float optFloat(lua_State* L, int idx, float def) {
  LUA_GetValue(L, idx, def);
  return def;
}

int optInt(lua_State* L, int idx, int def) {
  LUA_GetValue(L, idx, def);
  return def;
}

bool optBool(lua_State* L, int idx, bool def) {
  LUA_GetValue(L, idx, def);
  return def;
}

const char* optString(lua_State* L, int idx, const char* def) {
  LUA_GetValue(L, idx, def);
  return def;
}

// The default is copied first because it arrives as a const reference and LUA_GetValue needs a
// writable target.
hkvVec3 optVector(lua_State* L, int idx, const hkvVec3& def) {
  hkvVec3 v = def;
  LUA_GetValue(L, idx, v);
  return v;
}

// --- generated-wrapper convention ----------------------------------------------

Wrap::Wrap(lua_State* state, const char* methodName, const char* functionName, int minArgs, int maxArgs)
    : L(state), method(methodName), function(functionName) {
  // The count is checked in the constructor, so building the Wrap must be each wrapper's first
  // step, before any kind check.
  VScriptRuntime::checkArgCount(L, method, minArgs, maxArgs);
}

void Wrap::kindObject(int idx, const char* spelling) const {
  // Nil passes here on purpose; whether a null object is refused is decided later, by object() and
  // its allowNull flag.
  if (!lua_isuserdata(L, idx) && !lua_isnil(L, idx))
    VScriptRuntime::argError(L, method, idx, spelling);
}

void Wrap::kindNumber(int idx, const char* spelling) const {
  if (!lua_isnumber(L, idx))
    VScriptRuntime::argError(L, method, idx, spelling);
}

void Wrap::kindBool(int idx) const {
  if (!lua_isboolean(L, idx))
    VScriptRuntime::argError(L, method, idx, "bool");
}

void Wrap::kindString(int idx) const {
  // lua_isstring is also true for numbers, so 5 passes as a string here; nil passes too.
  if (!lua_isstring(L, idx) && !lua_isnil(L, idx))
    VScriptRuntime::argError(L, method, idx, "char const *");
}

void Wrap::kindUserdata(int idx, const char* spelling) const {
  if (!lua_isuserdata(L, idx))
    VScriptRuntime::argError(L, method, idx, spelling);
}

void* Wrap::object(int idx, VScriptTypeInfo& type, const char* spelling, bool allowNull) const {
  void* p = nullptr;
  // Conversion failures name `function` ("<Class>_<method>"), while the count and kind checks name
  // `method`.
  if (!VScriptRuntime::toObject(L, idx, type, &p, true) || (!p && !allowNull))
    VScriptRuntime::argError(L, function, idx, spelling);
  return p;
}

const char* Wrap::string(int idx) const {
  // Nil gets through kindString but is refused here, whenever a wrapper reads the string through
  // string().
  if (lua_isnil(L, idx))
    VScriptRuntime::argError(L, method, idx, "char const *");
  return lua_tostring(L, idx);
}

} // namespace vlua

// --- the module -------------------------------------------------------------------

namespace {

// Stored colours; scripts get copies, so they stay what they are.
const VColorRef kWhite{255, 255, 255, 255}, kGrey{127, 127, 127, 255}, kBlack{0, 0, 0, 255},
    kRed{255, 0, 0, 255}, kYellow{255, 255, 0, 255}, kGreen{0, 255, 0, 255}, kCyan{0, 255, 255, 255},
    kBlue{0, 0, 255, 255}, kPurple{255, 0, 255, 255};

// Each instance is bound at compile time to one stored colour. Because pushColor pushes a fresh
// copy, a script that edits V_RGBA_RED changes only its own copy.
template <const VColorRef* C> int colorGetter(lua_State* L) {
  vlua::pushColor(L, *C);
  return 1;
}

// Shared setter of every colour variable, so assigning to any of them raises a Lua error.
int immutable(lua_State* L) {
  return luaL_error(L, "This variable is immutable");
}

const VScriptModuleInfo::Variable kVariables[] = {
    {"V_RGBA_WHITE", colorGetter<&kWhite>, immutable},   {"V_RGBA_GREY", colorGetter<&kGrey>, immutable},
    {"V_RGBA_BLACK", colorGetter<&kBlack>, immutable},   {"V_RGBA_RED", colorGetter<&kRed>, immutable},
    {"V_RGBA_YELLOW", colorGetter<&kYellow>, immutable}, {"V_RGBA_GREEN", colorGetter<&kGreen>, immutable},
    {"V_RGBA_CYAN", colorGetter<&kCyan>, immutable},     {"V_RGBA_BLUE", colorGetter<&kBlue>, immutable},
    {"V_RGBA_PURPLE", colorGetter<&kPurple>, immutable},
};

// Appends &vlua::t<Class> for each component class, in the order of
// VANTEL_SCRIPT_COMPONENT_CLASSES, after the eight fixed types.
#define VLUA_TYPE_PTR(Class) &vlua::t##Class,
VScriptTypeInfo* const kTypes[] = {
    &vlua::tTypedObject, &vlua::tEngineObject, &vlua::tComponent, &vlua::tRigidBody,
    &vlua::tColor,       &vlua::tMesh,         &vlua::tPath,      &vlua::tLuaEvent,
    VANTEL_SCRIPT_COMPONENT_CLASSES(VLUA_TYPE_PTR)};
#undef VLUA_TYPE_PTR

#define VLUA_CLASS_PTR(Class) &vlua::c##Class,
// tMesh and tPath are listed as types but have no class entry here; tVector is in neither list.
const VScriptClassInfo* const kClasses[] = {
    &vlua::cTypedObject, &vlua::cEngineObject, &vlua::cComponent, &vlua::cRigidBody, &vlua::cColor,
    &vlua::cLuaEvent,    VANTEL_SCRIPT_COMPONENT_CLASSES(VLUA_CLASS_PTR)};
#undef VLUA_CLASS_PTR

// Casts, the state-name function, then the global functions.
std::vector<VScriptModuleInfo::Command> buildCommands() {
  std::vector<VScriptModuleInfo::Command> commands(vlua::kCastCommands,
                                                   vlua::kCastCommands + vlua::kCastCommandCount);
  commands.push_back({"VantelStateToString", vlua::stateToString});
  commands.insert(commands.end(), std::begin(vlua::kGlobalCommands), std::end(vlua::kGlobalCommands));
  return commands;
}

const VScriptModuleInfo& moduleInfo() {
  // Function-local statics are built once, on the first call. `commands` is declared before
  // `module` because the module info refers to it.
  static const std::vector<VScriptModuleInfo::Command> commands = buildCommands();
  static const VScriptModuleInfo module{
      "Vantel",          kTypes, commands, kVariables, kClasses,
      std::span<const VScriptModuleInfo::Constant>(vlua::kConstants, vlua::kConstantCount)};
  return module;
}

} // namespace

const VScriptModuleInfo& VantelLUAModule::info() {
  return moduleInfo();
}

int luaopen_Vantel(lua_State* L) {
  // Returns the count of values left for Lua's require: 1 on success, otherwise 0.
  return VScriptRuntime::openModule(L, moduleInfo()) ? 1 : 0;
}
