#pragma once

// The kind of game the players chose (stored by the player manager, which
// maps it to the global states Storymode and Freeplay).
struct GameMode {
  enum Enum : int {
    Storymode = 1,
    Freeplay = 2,
  };
};
