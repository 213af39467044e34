#pragma once

// Listener: the weapons of a slot are pressed or released.
class VantelTriggerShotInterface {
public:
  virtual ~VantelTriggerShotInterface() = default;
  virtual void triggerShot(int weaponSlot) = 0;
  virtual void releaseShot(int) {}
};
