#pragma once

// Index of a PlayerInputState field; 34 stands for none.
struct InputActions {
  enum Enum : int {
    Up = 8,
    Down = 9,
    Left = 10,
    Right = 11,
    AcceptPressed = 12,
    LeftMousePressed = 29,
    None = 34,
  };
};
