#pragma once
#include <lua.hpp>
#include <span>

struct VScriptTypeInfo;
struct VScriptClassInfo;

// A table-driven script module: opening it on a Lua state creates the global
// module table `name` (anew each time) and fills it from these tables.
struct VScriptModuleInfo {
  struct Command {
    const char* name;
    lua_CFunction fn;
  };
  // Read through the module table's ".get" (the getter is called without
  // arguments); written through ".set" (the setter gets the value). A
  // variable without setter refuses writes.
  struct Variable {
    const char* name;
    lua_CFunction get;
    lua_CFunction set = nullptr;
  };
  // Installed as a number (scripts see 32-bit floats).
  struct Constant {
    const char* name;
    double value;
  };

  const char* name;
  std::span<VScriptTypeInfo* const> types = {};
  std::span<const Command> commands = {};
  std::span<const Variable> variables = {};
  std::span<const VScriptClassInfo* const> classes = {};
  std::span<const Constant> constants = {};
};
