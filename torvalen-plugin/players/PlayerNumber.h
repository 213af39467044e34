#pragma once
#include <cstdint>

// Which player an operation concerns. The value 4 (both players) has no name
// and is accepted only by the player manager's add operations.
struct PlayerNumber {
  enum Enum : std::int32_t {
    Player1 = 0,
    Player2 = 1,
    DUD = 2, // never chosen; kept so that old exported scenes still load
    NoPlayer = 3,
  };
};
