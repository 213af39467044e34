#pragma once
#include <lua.hpp>

#include "engine/script/VScriptClassInfo.h"
#include "engine/script/VScriptModuleInfo.h"
#include "engine/script/VScriptObject.h"
#include "engine/script/VScriptOverload.h"
#include "engine/script/VScriptType.h"
#include "engine/script/VScriptTypeInfo.h"

class VTypedObject;

// The binding runtime that every table-driven script module (the engine's
// own and the game's) is built on.
//
// Process level: one list of shared types (VScriptType), keyed by name, and
// one list of class records, keyed by class name; a module's records join
// them the first time the module is opened.
//
// State level: the registry holds the key "swig_runtime_data_type_pointer4"
// (a light userdata naming the process's type list) and the table "SWIG"
// with one metatable per class; the globals "swig_type" and "swig_equals"
// are set. A class whose base lives in another module gets the base's
// entries once both are open in the state.
//
// Scripts see every number as a 32-bit float; the helpers below convert at
// the boundary. Errors are raised with lua_error; a wrapper must not hold C++
// objects with destructors when it calls a helper that can raise. Every C
// function a module installs runs behind a guard that turns a C++ exception
// into a script error, so exceptions never cross a Lua frame.
class VScriptRuntime {
public:
  static constexpr const char* TYPE_LIST_KEY = "swig_runtime_data_type_pointer4";
  static constexpr const char* CLASS_TABLE = "SWIG";
  // Classes considered per base chain when a class's entries are flattened.
  static constexpr int MAX_CLASS_DEPTH = 32;

  // --- Modules ---------------------------------------------------------

  // Opens the module on the state: joins its records to the process lists
  // (first time only), prepares the state's registry, creates the module
  // table (replacing an earlier one) and fills it. The stack is left as it
  // was. False, with a warning, when Lua fails (for example out of memory or
  // a script-made metatable on the globals raising an error).
  static bool openModule(lua_State* L, const VScriptModuleInfo& module);

  // The shared type of a module's type record (created on first use); null
  // only when memory runs out.
  static VScriptType* resolve(VScriptTypeInfo& type) noexcept;
  static VScriptType* findType(const char* name) noexcept;
  static const VScriptClassInfo* findClass(const char* name) noexcept;

  // --- Objects ---------------------------------------------------------

  // Pushes a script object for `object` (nil for null); it gets the class
  // metatable of its type when the class is open in the state.
  static void pushObject(lua_State* L, void* object, VScriptTypeInfo& type, bool owned);
  static void pushObject(lua_State* L, void* object, VScriptType* type, bool owned);

  // Reads an object argument: nil gives null (when allowNil); a script object
  // converts when its type is the wanted one or in the wanted type's cast
  // list. False otherwise (out untouched).
  static bool toObject(lua_State* L, int idx, VScriptTypeInfo& type, void** out, bool allowNil = true);

  // The script object at idx, or null when the value is not one (other
  // userdata included).
  static VScriptObject* getObject(lua_State* L, int idx);

  // The type name that messages print: a script object's C spelling,
  // "userdata (unknown type)" for other userdata, else Lua's type name.
  static const char* typeName(lua_State* L, int idx);

  // The engine's own proxy of a typed object: the nearest class along the
  // object's engine type chain that is open in the state and knows how to
  // take a typed object; without one, a plain "VTypedObject *" object with no
  // metatable. Not owned; it holds a reference when the class says how. Nil
  // for null.
  static void pushTypedObject(lua_State* L, VTypedObject* object);

  // --- Wrapper helpers -------------------------------------------------

  // Pushes a C function behind the exception guard (what modules install).
  static void pushFunction(lua_State* L, lua_CFunction fn);

  // "Error in %s expected %d..%d args, got %d" unless min <= count <= max.
  static void checkArgCount(lua_State* L, const char* function, int min, int max);
  // "Error in %s (arg %d), expected '%s' got '%s'".
  [[noreturn]] static void argError(lua_State* L, const char* function, int arg, const char* expected);
  // lua_pushfstring formatting (%s, %d with int, %f with double, %p), then
  // lua_error.
  [[noreturn]] static void raise(lua_State* L, const char* fmt, ...);

  // Calls the first form of the family that fits the arguments, else raises
  // "Wrong arguments for overloaded function '<name>'" with the prototypes.
  static int dispatch(lua_State* L, const VScriptOverload& family);

  // Number conversions at the boundary: a script number read as a 32-bit
  // float; an integer read by truncating that float toward zero (saturating,
  // NaN gives 0).
  static float toFloat(lua_State* L, int idx);
  static int toInt(lua_State* L, int idx);
  static void pushFloat(lua_State* L, float value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
  static float narrow(double value);
  static int truncate(float value);
};
