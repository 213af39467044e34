#pragma once
// Game-wide service functions of the Vantel namespace: spawning prefabs (and
// replicating them to the network client), explosions, pausing, cut-scenes
// and the intro, damaging the level's enemies, respawning the players and
// depth of field.
// Level scripts, the main program's menus, the network listeners and
// components call them.
#include "engine/math/hkvVec3.h"

class VPrefabInstanceInfo;
class VisTypedEngineObject_cl;

namespace Vantel {

// The in-editor-still-loading flag: while it is set, entities created at run
// time do not start (the editor is still loading the played scene).
void setInEditorPlayingAndStillLoading(bool loading);
bool isInEditorPlayingAndStillLoading();

// Spawns a prefab at a position with an orientation (Euler angles, degrees)
// and returns its first object, or null. A non-zero speed moves the first
// object with a rigid body along its direction; a non-zero angular velocity
// spins it. With `replicate` the host sends the spawn to the client, and a
// client spawns it only when `force` is set (otherwise the host's copy comes
// over the network).
VisTypedEngineObject_cl* SpawnPrefab(const hkvVec3& position, const hkvVec3& orientation,
                                     const char* prefabFile, float speed, const hkvVec3& angularVelocity,
                                     bool replicate, bool force);
// On the host: makes a spawned entity (not a player's buggy) a networked one
// driven by the host and tells the client to spawn the same prefab.
void replicateSpawnedPrefab(VisTypedEngineObject_cl* object, const char* prefabFile, float speed);
// Instantiates a prefab with the instance info's position and orientation;
// the created objects are listed in it. False (with a warning) when the file
// is missing or damaged; an empty name does nothing.
bool spawnPrefabFile(VPrefabInstanceInfo& info, const char* prefabFile);

// Pushes every movable body within `radius` away from `position` with
// `impulse` and damages the units within `damageRadius` (damage type Any,
// from `source`: the player whose blast it is, 2 for none).
// `collisionFilterInfo` selects what the blast sees.
void spawnExplosion(hkvVec3 position, float radius, float impulse, float damageRadius, float damage,
                    int collisionFilterInfo, bool debugDraw, int source = 2);
// Make an entity a damage zone: a trigger box (a sphere of the radius, or a
// box of the three sizes) seeing the layer's collision group, and beside it
// a VantelDamageZone with its defaults (30 damage on entering and then
// every second while inside; scripts change them with setDamage and
// setDamageInterval). False, with a warning, when the entity is no game
// entity or the zone cannot be attached.
bool createSphereDamageZone(VisTypedEngineObject_cl* entity, float radius, bool debug, const char* collisionLayer);
bool createBoxDamageZone(VisTypedEngineObject_cl* entity, float sizeX, float sizeY, float sizeZ, bool debug,
                         const char* collisionLayer);
// A blue debug sphere for one frame.
void drawDebugSphere(hkvVec3 position, float radius);

// Freezes or resumes the game timer, physics and scripts and fires
// Vantel::VantelOnPause / Vantel::VantelOnUnPause.
void pauseGame();
void unpauseGame();

// Registers a network spawn point in the first free slot of
// gNetworkSpawnpoints.
void addToNetworkSpawnpoints(VisTypedEngineObject_cl* object);

// Cut-scenes and the intro (state changes; the network side tells the other
// machine).
void enableCutscene();
void endOfCutscene();
void finishCutscene();
void endOfIntro();

// Damages every live enemy of the level (type Any, no source).
void damageActiveEnemies(float amount);
// Stuns the nearest `maxCount` live enemies within `radius` of the position
// that have an AI driver for `stunTime` seconds; with an effect file, the
// effect plays on each of them.
void stunEnemies(hkvVec3 position, int maxCount, float radius, float stunTime, const char* particleFile);
// Respawns the players on the track at the progress of the position's x and
// y, at the position's height; a position off the sectors is refused with a
// warning.
void resetPlayers(hkvVec3 position);
// Flies the camera from its current pose (the fixed camera's, or the camera
// parent's) to the target's, which it keeps following, at `speed` units per
// second (presentation/camera/VantelCameraMoves.cpp).
void interpolateCameraTo(VisTypedEngineObject_cl* target, float speed);

// Depth of field on the renderer's first node: switched on (made when
// missing) or off (removed); the setters change the existing effect only.
void setDOFEnabled(bool enabled);
void setDOFUseQuarterSize(bool quarterSize);
void setDOFFocusPoint(float value);
void setDOFFocusDepth(float value);
void setDOFBlurRadius(float value);

} // namespace Vantel
