#pragma once
#include <lua.hpp>
#include <span>

struct VScriptTypeInfo;
class VTypedObject;

// Class record of a script module: what scripts can do with objects of one
// class. Every class gets a metatable in the state's registry table "SWIG"
// under its name, holding ".type" (the name), ".get" and ".set" (attributes),
// ".fn" (methods), "__index", "__newindex", "__gc" and every method whose
// name starts with "__" (metamethods). ".get", ".set" and ".fn" hold the
// entries of the base classes first (a base's base before the base), then
// the class's own, so a class overrides what it inherits.
struct VScriptClassInfo {
  struct Method {
    const char* name;
    lua_CFunction fn;
  };
  // Getter called with the object; setter with the object and the value.
  struct Attribute {
    const char* name;
    lua_CFunction get;
    lua_CFunction set = nullptr;
  };
  using DestructorFn = void (*)(void* object);
  using FromTypedObjectFn = void* (*)(VTypedObject* object);
  using ReferenceFn = void (*)(void* object);

  const char* name;
  VScriptTypeInfo* type;
  // Installed as the module entry under the class name; null: scripts cannot
  // construct the class.
  lua_CFunction constructor = nullptr;
  // Frees an object that the script side owns when its script object is
  // collected; null: owned objects are not freed.
  DestructorFn destructor = nullptr;
  std::span<const Method> methods = {};
  std::span<const Attribute> attributes = {};
  // Base classes by class name; they may belong to another module.
  std::span<const char* const> baseNames = {};
  // For engine object classes: turns a typed object of this class into the
  // pointer the class's wrappers expect. The engine's object proxies use it.
  FromTypedObjectFn fromTypedObject = nullptr;
  // For reference-counted engine objects: the engine's own proxies hold a
  // reference (retain when pushed, release when collected), so a script that
  // keeps an object never reaches freed memory.
  ReferenceFn retain = nullptr;
  ReferenceFn release = nullptr;
};
