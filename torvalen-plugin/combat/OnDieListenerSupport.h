#pragma once
// Joining and leaving a unit's on-die caller, shared by the components that
// give an entity its death.
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelOnDieInterfaceCaller.h"

namespace OnDieListenerSupport {

inline void join(VantelOnDieInterface* listener, VantelCompoundInterface* compound) {
  if (auto* caller =
          VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(compound))
    caller->listeners.AppendOnce(listener);
}

inline void leave(VantelOnDieInterface* listener, VantelCompoundInterface* compound) {
  VantelOnDieInterfaceCaller* caller = nullptr;
  if (VantelCompoundInterface::tryGetInterfaceCaller(compound, caller))
    caller->listeners.Remove(listener);
}

} // namespace OnDieListenerSupport
