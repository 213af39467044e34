#pragma once

// Which player an operation concerns. The value 4 (no name) stands for both
// players and is accepted only by the player manager's add operations.
struct PlayerNumber {
  enum Enum : int {
    Player1 = 0,
    Player2 = 1,
    // Never chosen by the game; kept so that old exported scenes still load.
    DUD = 2,
    NoPlayer = 3,
  };
};
