/*
 * Forwards damage and healing to every non-null listener slot, walking by index so the list length
 * is read again on each step.
 */
#include "framework/VantelTakeDamageInterfaceCaller.h"

#include "framework/TorvalenEnginePlugin.h"

VTYPE_IMPLEMENT(VantelTakeDamageInterfaceCaller, VTypedObject, &gTorvalenModule)

void VantelTakeDamageInterfaceCaller::callTakeDamage(float amount, int damageType, int source) {
  for (int i = 0; i < listeners.GetLength(); ++i) {
    if (VantelTakeDamageInterface* l = listeners.Get(i))
      l->takeDamage(amount, damageType, source);
  }
}

void VantelTakeDamageInterfaceCaller::callHeal(float amount) {
  for (int i = 0; i < listeners.GetLength(); ++i) {
    if (VantelTakeDamageInterface* l = listeners.Get(i))
      l->heal(amount);
  }
}
