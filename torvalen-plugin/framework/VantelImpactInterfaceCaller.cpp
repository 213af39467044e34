/*
 * Registers this listener list's runtime type with the engine under the plug-in's module.
 */
#include "framework/VantelImpactInterfaceCaller.h"

#include "framework/TorvalenEnginePlugin.h"

VTYPE_IMPLEMENT(VantelImpactInterfaceCaller, VTypedObject, &gTorvalenModule)
