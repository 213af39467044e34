#pragma once
#include "engine/core/VRefCounter.h"

struct lua_State;

// A script callback: a Lua function that a script attached (andThen) and
// that the game runs later (fire) on a Lua thread of its own. Counted; the
// last release deletes it, which drops its registry references.
class VantelLUAEvent : public VRefCounter {
public:
  VantelLUAEvent() = default;
  ~VantelLUAEvent() override;
  VantelLUAEvent(const VantelLUAEvent&) = delete;
  VantelLUAEvent& operator=(const VantelLUAEvent&) = delete;

  // Attaches the function on top of L's stack (the stack is left as it is).
  // A function attached before is released first. Anything but a function
  // gives a warning and leaves the event without function.
  void andThen(lua_State* L);
  // Runs the attached function without arguments and results in a protected
  // call; an error in it is not reported. Without function nothing happens.
  void fire();

  bool hasFunction() const { return m_functionRef != -1; }
  lua_State* getLuaState() const { return m_state; }

private:
  void release();

  lua_State* m_state = nullptr; // the event's own thread; null until a function is attached
  int m_functionRef = -1;
  int m_threadRef = -1;
};
