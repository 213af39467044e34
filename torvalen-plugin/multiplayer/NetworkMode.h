#pragma once

// Where sessions are found: on the local network or through online lobbies.
struct NetworkMode {
  enum Enum : int {
    LAN = 1,
    Internet = 2,
  };
};
