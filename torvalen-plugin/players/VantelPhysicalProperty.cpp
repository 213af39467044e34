/*
 * Registers VantelPhysicalProperty's runtime type, derived from VTypedObject, with the Torvalen
 * module.
 */
#include "players/VantelPhysicalProperty.h"

#include "framework/TorvalenEnginePlugin.h"

VTYPE_IMPLEMENT(VantelPhysicalProperty, VTypedObject, &gTorvalenModule)
