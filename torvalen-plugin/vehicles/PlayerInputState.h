#pragma once

// One input block: 34 floats in this order. A field's index is an
// InputActions::Enum value.
struct PlayerInputState {
  float throttle = 0.0f;
  float steering = 0.0f;
  float fire = 0.0f;
  float secondaryFire = 0.0f;
  float boost = 0.0f;
  float shareRequest = 0.0f;
  float upOrRight = 0.0f;
  float downOrLeft = 0.0f;
  float up = 0.0f;
  float down = 0.0f;
  float left = 0.0f;
  float right = 0.0f;
  float acceptPressed = 0.0f;
  float backPressed = 0.0f;
  float downPressed = 0.0f;
  float upPressed = 0.0f;
  float nextPage = 0.0f;
  float previousPage = 0.0f;
  float boostPressed = 0.0f;
  float trigger13Pressed = 0.0f;
  float trigger7Pressed = 0.0f;
  float trigger14Pressed = 0.0f;
  float trigger12Pressed = 0.0f;
  float dropIn = 0.0f;
  float pad0Trigger6Or18 = 0.0f;
  float pad0Trigger7 = 0.0f;
  float trigger15Pressed = 0.0f;
  float trigger16Pressed = 0.0f;
  float trigger17Pressed = 0.0f;
  float leftMousePressed = 0.0f;
  float middleMousePressed = 0.0f;
  float rightMousePressed = 0.0f;
  float leftPressed = 0.0f;
  float rightPressed = 0.0f;

  static constexpr int FieldCount = 34;
  // Field by index (0..33); 0 for any other index.
  float getValue(int index) const {
    return index >= 0 && index < FieldCount ? (&throttle)[index] : 0.0f;
  }
};
static_assert(sizeof(PlayerInputState) == 34 * sizeof(float));
