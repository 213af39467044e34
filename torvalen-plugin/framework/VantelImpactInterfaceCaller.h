#pragma once
#include "engine/core/VPListT.h"
#include "engine/core/VTypedObject.h"
#include "framework/InterfaceCallerBase.h"
#include "framework/VantelImpactInterface.h"

// The listeners of one unit for VantelImpactInterface, in joining order. Listeners
// join once (AppendOnce) and leave by clearing their slot (Remove); a
// broadcast walks the list by index up to its current length, skipping empty
// slots, so a listener added during a broadcast is called in it and a removed
// one is not called any more.
class VantelImpactInterfaceCaller : public VTypedObject, public InterfaceCallerBase {
  VTYPE_DECLARE(VantelImpactInterfaceCaller)
public:
  VantelImpactInterfaceCaller() = default;
  ~VantelImpactInterfaceCaller() override = default;

  const char* getTypeName() const override { return GetTypeName(); }

  // No call operation: the impact dispatch walks the listeners itself.

  VPListT<VantelImpactInterface> listeners;
};
