#pragma once
#include "engine/core/VPListT.h"
#include "engine/core/VTypedObject.h"
#include "framework/InterfaceCallerBase.h"
#include "framework/VantelTakeDamageInterface.h"

// The listeners of one unit for VantelTakeDamageInterface, in joining order. Listeners
// join once (AppendOnce) and leave by clearing their slot (Remove); a
// broadcast walks the list by index up to its current length, skipping empty
// slots, so a listener added during a broadcast is called in it and a removed
// one is not called any more.
class VantelTakeDamageInterfaceCaller : public VTypedObject, public InterfaceCallerBase {
  VTYPE_DECLARE(VantelTakeDamageInterfaceCaller)
public:
  VantelTakeDamageInterfaceCaller() = default;
  ~VantelTakeDamageInterfaceCaller() override = default;

  const char* getTypeName() const override { return GetTypeName(); }

  // Arguments are passed on unchanged.
  void callTakeDamage(float amount, int damageType, int source);
  void callHeal(float amount);

  VPListT<VantelTakeDamageInterface> listeners;
};
