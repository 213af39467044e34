#pragma once
#include "framework/VantelGlobals.h"

// The menu clock's time step of this frame: GUI animation runs on it, so
// menus and fades move while the game is paused.
inline float menuTimeDifference() {
  return Vantel::MenuTimer ? Vantel::MenuTimer->GetTimeDifference() : 0.0f;
}
