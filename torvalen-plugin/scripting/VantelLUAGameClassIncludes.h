#pragma once
// The game component classes that have a script face (see
// VANTEL_SCRIPT_COMPONENT_CLASSES in VantelLUAModuleInternal.h).
#include "combat/VantelCollectable.h"
#include "combat/VantelDamageable.h"
#include "combat/VantelDieOnImpact.h"
#include "combat/VantelShot.h"
#include "framework/VantelDespawnComponent.h"
#include "players/VantelAddScoreOnDie.h"
#include "players/VantelPlayer.h"
#include "presentation/audio/VantelFMODEventInstanceComponent.h"
#include "presentation/camera/VantelCamera.h"
#include "scripting/VantelStageScripts.h"
#include "vehicles/VantelEasyTransform.h"
#include "vehicles/VantelHavokBuoyancy.h"
#include "vehicles/VantelHavokImpactSensor.h"
#include "vehicles/VantelHavokRigidBody.h"
#include "vehicles/VantelKIInputScriptable.h"
#include "vehicles/VantelPathFollower.h"
