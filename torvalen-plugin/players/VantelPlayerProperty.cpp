/*
 * Registers the player-property type with the Torvalen module.
 */
#include "players/VantelPlayerProperty.h"

#include "framework/TorvalenEnginePlugin.h"

VTYPE_IMPLEMENT(VantelPlayerProperty, VTypedObject, &gTorvalenModule)
