#pragma once
#include "vehicles/InputActions.h"

// One input block: what a player (or, in the combined block, any player)
// does this frame. Held values are the trigger's current value (0..1, axes
// continuous); pressed values are non-zero only in the update in which the
// trigger became active. The field order is fixed: InputActions names each
// field by its index.
struct PlayerInputState {
  float throttle = 0.0f;        // accelerate minus brake, -1..1
  float steering = 0.0f;        // right minus left, -1..1
  float fire = 0.0f;            // primary fire held
  float secondaryFire = 0.0f;   // secondary fire held
  float boost = 0.0f;           // boost held
  float shareRequest = 0.0f;    // share torvalen held (two players, network)
  float upOrRight = 0.0f;       // largest of up and right held
  float downOrLeft = 0.0f;      // largest of down and left held
  float up = 0.0f;              // trigger 0 held
  float down = 0.0f;            // trigger 1 held
  float left = 0.0f;            // trigger 2 held
  float right = 0.0f;           // trigger 3 held
  float acceptPressed = 0.0f;   // trigger 4 pressed
  float backPressed = 0.0f;     // trigger 5 pressed
  float downPressed = 0.0f;     // trigger 1 pressed
  float upPressed = 0.0f;       // trigger 0 pressed
  float nextPage = 0.0f;        // triggers 8 and 10 held
  float previousPage = 0.0f;    // triggers 9 and 11 held
  float boostPressed = 0.0f;    // trigger 6 pressed
  float trigger13Pressed = 0.0f;
  float trigger7Pressed = 0.0f;
  float trigger14Pressed = 0.0f;
  float trigger12Pressed = 0.0f;
  float dropIn = 0.0f;          // drop-in request held (keyboard and pad 1)
  float pad0Trigger6Or18 = 0.0f;
  float pad0Trigger7 = 0.0f;    // pad 0's trigger 7 held
  float trigger15Pressed = 0.0f;
  float trigger16Pressed = 0.0f;
  float trigger17Pressed = 0.0f;
  float leftMousePressed = 0.0f;   // combined block only
  float middleMousePressed = 0.0f; // combined block only
  float rightMousePressed = 0.0f;  // combined block only
  float leftPressed = 0.0f;     // trigger 2 pressed
  float rightPressed = 0.0f;    // trigger 3 pressed

  static constexpr int FieldCount = 34;
  // The field of an InputActions value; 0 for None and values outside.
  float getValue(int action) const {
    return action >= 0 && action < FieldCount ? this->*fields()[action] : 0.0f;
  }
  // The field of an InputActions value in 0..33.
  float& at(int action) { return this->*fields()[action]; }

  using Field = float PlayerInputState::*;
  static const Field* fields() {
    static const Field table[FieldCount] = {&PlayerInputState::throttle, &PlayerInputState::steering, &PlayerInputState::fire, &PlayerInputState::secondaryFire, &PlayerInputState::boost, &PlayerInputState::shareRequest, &PlayerInputState::upOrRight, &PlayerInputState::downOrLeft, &PlayerInputState::up, &PlayerInputState::down, &PlayerInputState::left, &PlayerInputState::right, &PlayerInputState::acceptPressed, &PlayerInputState::backPressed, &PlayerInputState::downPressed, &PlayerInputState::upPressed, &PlayerInputState::nextPage, &PlayerInputState::previousPage, &PlayerInputState::boostPressed, &PlayerInputState::trigger13Pressed, &PlayerInputState::trigger7Pressed, &PlayerInputState::trigger14Pressed, &PlayerInputState::trigger12Pressed, &PlayerInputState::dropIn, &PlayerInputState::pad0Trigger6Or18, &PlayerInputState::pad0Trigger7, &PlayerInputState::trigger15Pressed, &PlayerInputState::trigger16Pressed, &PlayerInputState::trigger17Pressed, &PlayerInputState::leftMousePressed, &PlayerInputState::middleMousePressed, &PlayerInputState::rightMousePressed, &PlayerInputState::leftPressed, &PlayerInputState::rightPressed};
    return table;
  }
};
static_assert(sizeof(PlayerInputState) == PlayerInputState::FieldCount * sizeof(float),
              "PlayerInputState is 34 floats in a row");
