#pragma once

// Listener: the unit dies (die type: DamageType values; source: the player
// who caused it, 0 or 1, or 2 for nobody).
class VantelOnDieInterface {
public:
  virtual ~VantelOnDieInterface() = default;
  virtual void onDie(int dieType, int source) = 0;
};
