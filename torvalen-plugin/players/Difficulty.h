#pragma once

// Difficulty of the game; the player manager starts with Normal.
struct Difficulty {
  enum Enum : int {
    Easy = 0,
    Normal = 1,
    Hard = 2,
  };
};
