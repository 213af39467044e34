/*
 * Registers VantelChassisInfoProperty's runtime type as a VTypedObject in the Torvalen module.
 */
#include "vehicles/VantelChassisInfoProperty.h"

#include "framework/TorvalenEnginePlugin.h"

VTYPE_IMPLEMENT(VantelChassisInfoProperty, VTypedObject, &gTorvalenModule)
