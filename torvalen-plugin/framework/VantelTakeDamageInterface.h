#pragma once

// Listener: the unit takes damage or is healed.
class VantelTakeDamageInterface {
public:
  virtual ~VantelTakeDamageInterface() = default;
  virtual void takeDamage(float amount, int damageType, int source) = 0;
  virtual void heal(float amount) = 0;
};
