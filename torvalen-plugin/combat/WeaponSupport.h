#pragma once
// What the secondary weapons share: the shooter's source for damage, the
// cooldown gauge of a player's secondary weapon, the unit owning a physics
// body, and the placing of a beam between two points.
#include "engine/math/hkvVec3.h"

class VantelBaseEntity;
class VantelPlayerProperty;
class VantelTakeDamageInterfaceCaller;
class VantelTexturePlane3D;
class hkpCollidable;
class hkpWorld;

namespace WeaponSupport {

// The shot categories of the trigger-shot interface.
constexpr int Primary = 0;
constexpr int Secondary = 1;

// The player number of a player's unit (its record's belongs-to-player flag
// set), else 2 (nobody).
int damageSource(const VantelPlayerProperty* record);
// A player's secondary weapon shows its cooldown: remaining / cooldown,
// clamped to [0, 1] (1 for a cooldown of 0). Nothing for other weapons.
void writeGauge(VantelPlayerProperty* record, int category, float remaining, float coolDown);
// The end of the cooldown: the gauge shows the weapon ready (0).
void clearGauge(VantelPlayerProperty* record, int category);
// The game entity owning the body of a collidable, or null.
VantelBaseEntity* entityOf(const hkpCollidable* collidable);
// The unit's take-damage caller, without creating one.
VantelTakeDamageInterfaceCaller* takeDamageCaller(VantelBaseEntity* entity);
// The physics world, or null.
hkpWorld* physicsWorld();
// A beam from `from` along `d`, centred at `centre`: x scale `lengthScale`
// x |d|, y scale 3, rotated from the direction of d; the quad is rebuilt.
void placeBeam(VantelTexturePlane3D& beam, const hkvVec3& centre, const hkvVec3& d, float lengthScale);

} // namespace WeaponSupport
