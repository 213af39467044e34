#pragma once
#include "engine/actions/VArgList.h"
#include "engine/core/VBaseTypes.h"
#include "engine/core/VTypedObject.h"

// A console command. Subclasses are typed engine classes that a module
// offers with VModule::RegisterScriptAction.
class VAction : public VTypedObject {
  VTYPE_DECLARE(VAction)
public:
  // Runs the command; returns 1 on success, 0 on failure.
  virtual VBool execute(VArgList& args);
  // Prints to the engine's action console.
  void Print(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};
