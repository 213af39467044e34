#pragma once
#include <lua.hpp>
#include <span>

struct VScriptTypeInfo;

// A family of wrapper forms that share one script name; the runtime's
// dispatch calls the first form whose parameter kinds fit the arguments.
struct VScriptOverload {
  enum class Kind {
    Pointer,   // nil, or a script object that converts to `type`
    Reference, // a script object that converts to `type` (not nil)
    Number,    // what lua_isnumber accepts
    String,    // what lua_isstring accepts (a string or a number), or nil
    Bool,      // a boolean
  };
  struct Arg {
    Kind kind;
    VScriptTypeInfo* type = nullptr;
  };
  struct Form {
    // Listed in the mismatch message, e.g. "InitSphere(vHavokRigidBody *,float)".
    const char* prototype;
    lua_CFunction fn;
    std::span<const Arg> args; // the object of a method counts as argument 1
  };

  const char* wrapperName;
  std::span<const Form> forms;
};
