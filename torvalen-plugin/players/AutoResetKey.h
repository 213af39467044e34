#pragma once

// Fall values that hold from a track position on (placed by level designers
// with auto-reset key nodes; the player manager keeps them sorted).
struct AutoResetKey {
  float position = 0.0f;      // track progress from which the values hold
  float deathHeight = -25.0f; // a buggy below this z falls out of the level
  float respawnHeight = 3.0f; // z of a fall respawn
  float fallPenalty = 100.0f; // damage added to a buggy that falls out
};
