#pragma once
#include <span>

struct VScriptClassInfo;
class VScriptType;

// A type that a script module hands to scripts (a class, a value type or a
// plain pointer type), as the module declares it. Modules keep these records
// as static data and pass them to the runtime's conversion and push helpers.
// When a module is joined, every record is resolved to the one shared type of
// its name, so that all modules of a process share one type list: a type
// declared by two modules is one type, with the class record and the casts
// that either module gives it.
struct VScriptTypeInfo {
  using ConvertFn = void* (*)(void* object);

  // Objects of `from` are accepted where this type is wanted; `convert`
  // adjusts the pointer (null: the pointer is used as it is).
  struct Cast {
    VScriptTypeInfo* from;
    ConvertFn convert = nullptr;
  };

  // The C spelling that messages print and the key under which modules
  // share the type, e.g. "hkvVec3 *".
  const char* name;
  // Class record of the type; null for plain pointer types.
  const VScriptClassInfo* classInfo = nullptr;
  std::span<const Cast> casts = {};

  // The shared type; set by the runtime on first use.
  VScriptType* resolved = nullptr;
};
