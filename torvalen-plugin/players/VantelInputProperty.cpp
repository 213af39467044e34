/*
 * Registers VantelInputProperty with the engine's type system under gTorvalenModule.
 */
#include "players/VantelInputProperty.h"

#include "framework/TorvalenEnginePlugin.h"

VTYPE_IMPLEMENT(VantelInputProperty, VTypedObject, &gTorvalenModule)
