#pragma once

// Which player an operation concerns.
struct PlayerNumber {
  enum Enum : int {
    Player1 = 0,
    Player2 = 1,
    DUD = 2,      // never chosen; kept for old scenes
    NoPlayer = 3, // no player
    Both = 4,     // both players (the manager's add operations only)
  };
};
