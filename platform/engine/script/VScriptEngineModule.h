#pragma once
#include <lua.hpp>

struct VScriptModuleInfo;
struct VScriptTypeInfo;
class hkvVec3;

// The engine's own script module "Vision", on the shared binding runtime:
//   Vision.hkvVec3()  Vision.hkvVec3(x, y, z)  Vision.hkvVec3(v)
//     vectors with x, y, z, + - (vectors), * / (by a number; n * v too),
//     unary -, ==, tostring; owned by the script
//   entities (VisBaseEntity_cl): GetPosition, SetPosition(v), GetOrientation
//     (yaw, pitch, roll in degrees), SetOrientation(v), GetKey, Remove
//   Vision.Log(...): the arguments' text forms, tab-separated, as an engine
//     system message
// Entities take the methods of the base class VisTypedEngineObject_cl from
// whichever module declares that class. The types "hkvVec3 *",
// "VisBaseEntity_cl *", "VisTypedEngineObject_cl *" and "VTypedObject *" are
// shared with every other module of the process.
class VScriptEngineModule {
public:
  static const VScriptModuleInfo& info();
  // Opens the module on the state; false (with a warning) when Lua fails.
  static bool open(lua_State* L);

  // Pushes a new vector that the script owns.
  static void pushVector(lua_State* L, const hkvVec3& v);

  static VScriptTypeInfo& vectorType();
  static VScriptTypeInfo& entityType();
  static VScriptTypeInfo& engineObjectType();
  static VScriptTypeInfo& typedObjectType();
};
