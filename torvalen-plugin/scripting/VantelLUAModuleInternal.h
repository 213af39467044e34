#pragma once
// Shared pieces of the script module "Vantel": its types, the argument
// conventions of its functions and the object push that keeps a reference.
//
// Conventions (every function of the module follows one of them):
// - hand-written functions read parameters with LUA_GetValue and raise
//   luaL_argerror(position + 1, "Expected <kind>") for a missing or wrong
//   required parameter; an object in position 1 that is neither userdata nor
//   nil raises "Expected <Class>* as parameter <n>", one of another class
//   "Unable to convert self to <Class>*".
// - generated wrappers check the argument count ("Error in <method>
//   expected <min>..<max> args, got <n>"), then every argument's kind
//   ("Error in <method> (arg <i>), expected '<C type>' got '<type>'"), then
//   convert the objects (the same message naming "<Class>_<method>").
// Every error is raised before anything changes. A null object (nil), a nil
// string, vector or path never reaches the game: they are refused with the
// messages above.
//
// Errors are raised with longjmp (Lua is C): the functions of the module keep
// no C++ object with a destructor alive across a call that may raise.
#include <lua.hpp>

#include "engine/script/VScriptRuntime.h"

class VTypedObject;
class VisTypedEngineObject_cl;
class hkvVec3;
class VColorRef;

// Game component classes that have a script face, in the order in which an
// engine object is matched against them when a script proxy is made.
#define VANTEL_SCRIPT_COMPONENT_CLASSES(X)                                                               \
  X(VantelHavokRigidBody)                                                                                \
  X(VantelDamageable)                                                                                    \
  X(VantelHavokImpactSensor)                                                                             \
  X(VantelShot)                                                                                          \
  X(VantelCollectable)                                                                                   \
  X(VantelDespawnComponent)                                                                              \
  X(VantelEasyTransform)                                                                                 \
  X(VantelPathFollower)                                                                                  \
  X(VantelGUIScore)                                                                                      \
  X(VantelHavokBuoyancy)                                                                                 \
  X(VantelStageScripts)                                                                                  \
  X(VantelDieOnImpact)                                                                                   \
  X(VantelFMODEventInstanceComponent)                                                                    \
  X(VantelCamera)                                                                                        \
  X(VantelPlayer)                                                                                        \
  X(VantelAddScoreOnDie)                                                                                 \
  X(VantelKIInputScriptable)                                                                             \
  X(VantelDamageZone)                                                                                    \
  X(VantelDamageOverTime)                                                                                \
  X(VantelDamageNearest)                                                                                 \
  X(VantelPushNPullObjects)                                                                              \
  X(VantelShield)

namespace vlua {

// --- types -------------------------------------------------------------------
extern VScriptTypeInfo tTypedObject;  // "VTypedObject *"
extern VScriptTypeInfo tEngineObject; // "VisTypedEngineObject_cl *"
extern VScriptTypeInfo tComponent;    // "IVObjectComponent *"
extern VScriptTypeInfo tRigidBody;    // "vHavokRigidBody *"
extern VScriptTypeInfo tColor;        // "VColorRef *"
extern VScriptTypeInfo tMesh;         // "VDynamicMesh *"
extern VScriptTypeInfo tPath;         // "VisPath_cl *"
extern VScriptTypeInfo tLuaEvent;     // "VantelLUAEvent *"
#define VLUA_DECLARE_TYPE(Class) extern VScriptTypeInfo t##Class;
VANTEL_SCRIPT_COMPONENT_CLASSES(VLUA_DECLARE_TYPE)
#undef VLUA_DECLARE_TYPE
extern VScriptTypeInfo tVector; // "hkvVec3 *", the engine module's vector
VScriptTypeInfo& vectorType();

extern const VScriptClassInfo cTypedObject, cEngineObject, cComponent, cRigidBody, cColor, cLuaEvent;
#define VLUA_DECLARE_CLASS(Class) extern const VScriptClassInfo c##Class;
VANTEL_SCRIPT_COMPONENT_CLASSES(VLUA_DECLARE_CLASS)
#undef VLUA_DECLARE_CLASS

// --- pointer conversions -----------------------------------------------------
template <class From, class To> void* upcast(void* p) {
  return static_cast<To*>(static_cast<From*>(p));
}
template <class To> void* fromTyped(VTypedObject* o) {
  return static_cast<To*>(o);
}
// Script objects of counted engine objects hold one reference.
template <class T> void retainRef(void* p) {
  static_cast<T*>(p)->AddRef();
}
void releaseEngineObject(VisTypedEngineObject_cl* object);
template <class T> void releaseRef(void* p) {
  releaseEngineObject(static_cast<T*>(p));
}

// --- pushing -----------------------------------------------------------------
// Pushes a counted engine object as a script object of `type` that holds a
// reference (nil for null).
// `pointer` points at an object of the type's class.
void pushHeldPointer(lua_State* L, void* pointer, VScriptTypeInfo& type);
template <class T> void pushHeld(lua_State* L, T* object, VScriptTypeInfo& type) {
  pushHeldPointer(L, static_cast<void*>(object), type);
}
// The engine's proxy of an object (game classes get their game-class face).
void pushProxy(lua_State* L, VTypedObject* object, VisTypedEngineObject_cl* owner = nullptr);
void pushVector(lua_State* L, const hkvVec3& v);
// A new colour that the script owns.
void pushColor(lua_State* L, const VColorRef& c);

// --- hand-written convention ---------------------------------------------------
// The object at idx as `type`; raises the hand-written messages (nil
// included) otherwise.
void* checkSelf(lua_State* L, int idx, VScriptTypeInfo& type, const char* className);
template <class T> T* self(lua_State* L, int idx, VScriptTypeInfo& type, const char* className) {
  return static_cast<T*>(checkSelf(L, idx, type, className));
}
// Required parameters: luaL_argerror(idx + 1, message) when missing or wrong.
float reqFloat(lua_State* L, int idx);
int reqInt(lua_State* L, int idx);
bool reqBool(lua_State* L, int idx);
const char* reqString(lua_State* L, int idx);
hkvVec3 reqVector(lua_State* L, int idx);
VisTypedEngineObject_cl* reqObject(lua_State* L, int idx);
// Optional parameters: the default when absent or of another kind.
float optFloat(lua_State* L, int idx, float def);
int optInt(lua_State* L, int idx, int def);
bool optBool(lua_State* L, int idx, bool def);
const char* optString(lua_State* L, int idx, const char* def);
hkvVec3 optVector(lua_State* L, int idx, const hkvVec3& def);

// --- generated-wrapper convention ----------------------------------------------
struct Wrap {
  lua_State* L;
  const char* method;   // name in the count and kind messages
  const char* function; // "<Class>_<method>" for conversion failures

  Wrap(lua_State* state, const char* methodName, const char* functionName, int minArgs, int maxArgs);
  void kindObject(int idx, const char* spelling) const; // userdata or nil
  void kindNumber(int idx, const char* spelling = "float") const;
  void kindBool(int idx) const;
  void kindString(int idx) const; // string, number or nil
  void kindUserdata(int idx, const char* spelling) const; // userdata (not nil)
  // Conversions after the kind checks; null refused unless allowNull.
  void* object(int idx, VScriptTypeInfo& type, const char* spelling, bool allowNull = false) const;
  template <class T> T* obj(int idx, VScriptTypeInfo& type, const char* spelling, bool allowNull = false) const {
    return static_cast<T*>(object(idx, type, spelling, allowNull));
  }
  // A string parameter; nil is refused.
  const char* string(int idx) const;
  float number(int idx) const { return VScriptRuntime::toFloat(L, idx); }
  int integer(int idx) const { return VScriptRuntime::toInt(L, idx); }
  bool boolean(int idx) const { return lua_toboolean(L, idx) != 0; }
};

// --- module parts ---------------------------------------------------------------
// The global functions (method form on the module table).
extern const VScriptModuleInfo::Command kGlobalCommands[48];
int stateToString(lua_State* L);
// Cast functions of the classes: "<Class>_Cast".
extern const VScriptModuleInfo::Command kCastCommands[];
extern const int kCastCommandCount;
extern const VScriptModuleInfo::Constant kConstants[];
extern const int kConstantCount;

} // namespace vlua

namespace vlua {
int rigidBodyCast(lua_State* L);
} // namespace vlua
