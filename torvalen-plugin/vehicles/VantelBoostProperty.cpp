/*
 * Registers VantelBoostProperty's runtime type as a VTypedObject in the Torvalen module.
 */
#include "vehicles/VantelBoostProperty.h"

#include "framework/TorvalenEnginePlugin.h"

VTYPE_IMPLEMENT(VantelBoostProperty, VTypedObject, &gTorvalenModule)
