#pragma once
#include <span>

#include "engine/core/VRefCounter.h"
#include "engine/script/VScriptArg.h"

class VScriptResource;
class VisTypedEngineObject_cl;

// A script running for one object (an entity's script component): the
// script file's functions live in an environment of their own, so every
// entity has its own "OnInit" and its own script globals.
class IVScriptInstance : public VRefCounter {
public:
  // Calls the script's function `name`. The format names the arguments, then
  // after '>' the results:
  //   '*' the instance's owner object (takes no C++ argument)
  //   'o' an engine object (a VTypedObject pointer; null gives nil)
  //   'f' a number, 'i' an integer, 's' a string (null gives nil),
  //   'b' a bool, 'v' an hkvVec3 (the script gets its own copy)
  //   results: 'f' float*, 'i' int*, 'b' bool*, 's' VString*; a result the
  //   script does not give (or gives as another type) leaves its variable alone
  // e.g. CallFunction("OnImpact", "*offf", other, a, b, c). Returns true when
  // the function ran. A missing function gives false quietly; arguments that
  // do not fit the format and errors inside the script are reported as
  // warnings (the script's file and line) and give false; the game goes on.
  template <class... Args> bool CallFunction(const char* name, const char* format, Args&&... args) {
    const VScriptArg list[] = {VScriptArg(std::forward<Args>(args))..., VScriptArg()};
    return callFunction(name, format, std::span<const VScriptArg>(list, sizeof...(Args)));
  }
  // Whether the script defines the function.
  virtual bool HasFunction(const char* name) const = 0;
  // The script file the instance runs.
  virtual VScriptResource* GetResource() const = 0;
  // The object the script runs for; null once it left it.
  virtual VisTypedEngineObject_cl* GetOwner() const = 0;

  virtual bool callFunction(const char* name, const char* format, std::span<const VScriptArg> args) = 0;
};
