#pragma once
#include "engine/core/VPListT.h"
#include "engine/core/VTypedObject.h"
#include "framework/InterfaceCallerBase.h"
#include "framework/VantelOnDieInterface.h"

// The listeners of one unit for VantelOnDieInterface, in joining order. Listeners
// join once (AppendOnce) and leave by clearing their slot (Remove); a
// broadcast walks the list by index up to its current length, skipping empty
// slots, so a listener added during a broadcast is called in it and a removed
// one is not called any more.
class VantelOnDieInterfaceCaller : public VTypedObject, public InterfaceCallerBase {
  VTYPE_DECLARE(VantelOnDieInterfaceCaller)
public:
  VantelOnDieInterfaceCaller() = default;
  ~VantelOnDieInterfaceCaller() override = default;

  const char* getTypeName() const override { return GetTypeName(); }

  void callOnDie(int dieType, int source);

  VPListT<VantelOnDieInterface> listeners;
};
