#pragma once

class VScriptType;

// The script-side value of every object that a script module hands out: a
// full userdata of three words, with the class's metatable when the type has
// a class registered in the state.
struct VScriptObject {
  VScriptType* type;
  // 1: the script side owns the object and frees it (through the class's
  // destructor) when the userdata is collected; 0: not owned; 2: not owned,
  // but the userdata holds a reference (the class's release when collected).
  int owned;
  void* object;
};
