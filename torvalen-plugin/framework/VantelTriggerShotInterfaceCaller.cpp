/*
 * Both broadcasts walk the listener list by index, skip null slots and pass the slot number on.
 * Only the press checks the block flag, so a release still reaches listeners while pressing is
 * blocked.
 */
#include "framework/VantelTriggerShotInterfaceCaller.h"

#include "framework/TorvalenEnginePlugin.h"

VTYPE_IMPLEMENT(VantelTriggerShotInterfaceCaller, VTypedObject, &gTorvalenModule)

void VantelTriggerShotInterfaceCaller::callTriggerShot(int weaponSlot) {
  if (block)
    return;
  for (int i = 0; i < listeners.GetLength(); ++i) {
    if (VantelTriggerShotInterface* l = listeners.Get(i))
      l->triggerShot(weaponSlot);
  }
}

void VantelTriggerShotInterfaceCaller::callReleaseShot(int weaponSlot) {
  for (int i = 0; i < listeners.GetLength(); ++i) {
    if (VantelTriggerShotInterface* l = listeners.Get(i))
      l->releaseShot(weaponSlot);
  }
}
