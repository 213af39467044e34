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

  // Set and cleared directly by its users (the AI while stunned).
  bool block = false;

  VPListT<VantelTriggerShotInterface> listeners;
};
