#pragma once
#include "engine/core/VPListT.h"
#include "engine/core/VTypedObject.h"
#include "framework/InterfaceCallerBase.h"
#include "framework/VantelTriggerShotInterface.h"

// The listeners of one unit for VantelTriggerShotInterface, in joining order. Listeners
// join once (AppendOnce) and leave by clearing their slot (Remove); a
// broadcast walks the list by index up to its current length, skipping empty
// slots, so a listener added during a broadcast is called in it and a removed
// one is not called any more.
class VantelTriggerShotInterfaceCaller : public VTypedObject, public InterfaceCallerBase {
  VTYPE_DECLARE(VantelTriggerShotInterfaceCaller)
public:
  VantelTriggerShotInterfaceCaller() = default;
  ~VantelTriggerShotInterfaceCaller() override = default;

  const char* getTypeName() const override { return GetTypeName(); }

  // Nothing while the block flag is set.
  void callTriggerShot(int weaponSlot);
  // Reaches every listener whatever the block flag.
  void callReleaseShot(int weaponSlot);

  // While set, triggerShot reaches nobody. A unit's AI driver (stunned) and
  // its weapon turret (target out of view) block it for their own reasons
  // through the two setters, so neither lifts the other's block: the flag is
  // set while either reason holds.
  bool block = false;
  void setBlockedByStun(bool blocked) {
    m_blockedByStun = blocked;
    block = m_blockedByStun || m_blockedOutOfView;
  }
  void setBlockedOutOfView(bool blocked) {
    m_blockedOutOfView = blocked;
    block = m_blockedByStun || m_blockedOutOfView;
  }

  VPListT<VantelTriggerShotInterface> listeners;

private:
  bool m_blockedByStun = false;
  bool m_blockedOutOfView = false;
};
