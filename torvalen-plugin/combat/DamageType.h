#pragma once

// The kind of damage passed to VantelTakeDamageInterface::takeDamage and, as
// the die type, to VantelOnDieInterface::onDie. A damageable filters Ram,
// Shot and Zone by the bits 0 to 2 of its mask; Any always passes.
struct DamageType {
  enum Enum : int {
    Ram = 0,
    Shot = 1,
    Zone = 2,
    TorvalenEmpty = 3, // die type only: the player's torvalen ran out
    DeathByZ = 4,      // die type only: the player fell below the death height
    Any = 5,
  };
  // The source of damage caused by no player.
  static constexpr int NoPlayerSource = 2;
};
