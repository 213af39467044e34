#pragma once

// Which player an operation concerns. Both (4) is accepted only by the player
// manager's add operations and the input manager's combined block.
struct PlayerNumber {
  enum Enum : int {
    Player1 = 0,
    Player2 = 1,
    // Never chosen by the game; kept so that old exported scenes still load.
    DUD = 2,
    NoPlayer = 3,
    Both = 4,
  };
};
