/*
 * Registers the torvalen property type with the plug-in's module.
 */
#include "players/VantelTorvalenProperty.h"

#include "framework/TorvalenEnginePlugin.h"

VTYPE_IMPLEMENT(VantelTorvalenProperty, VTypedObject, &gTorvalenModule)
