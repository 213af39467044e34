/*
 * Registers VantelDamageInfoProperty as a typed object of the plugin module.
 */
#include "combat/VantelDamageInfoProperty.h"

#include "framework/TorvalenEnginePlugin.h"

VTYPE_IMPLEMENT(VantelDamageInfoProperty, VTypedObject, &gTorvalenModule)
