/*
 * Calls onDie with the same arguments on each listener still in the list, in list order.
 */
#include "framework/VantelOnDieInterfaceCaller.h"

#include "framework/TorvalenEnginePlugin.h"

VTYPE_IMPLEMENT(VantelOnDieInterfaceCaller, VTypedObject, &gTorvalenModule)

void VantelOnDieInterfaceCaller::callOnDie(int dieType, int source) {
  for (int i = 0; i < listeners.GetLength(); ++i) {
    if (VantelOnDieInterface* l = listeners.Get(i))
      l->onDie(dieType, source);
  }
}
