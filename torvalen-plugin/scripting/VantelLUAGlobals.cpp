// The module's global functions: the level scripts' handle on sound and
// music, the global states, the HUD, prefabs, explosions, rumble, players,
// the track model, cut-scenes, depth of field and the level endings. Each is
// called in the method form on the module table (Vantel:SetState(3)), so its
// parameters start at stack position 2.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Vision.h"
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvVec2.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/VisTypedEngineObject_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "framework/VantelLocalizedStrings.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/audio/VantelStateMusic.h"
#include "presentation/VantelWallmarkManager.h"
#include "presentation/camera/VantelCameraManager.h"
#include "presentation/camera/VantelRumbleManager.h"
#include "presentation/gui/VantelInGameGUI.h"
#include "scripting/VantelLUAModule.h"
#include "scripting/VantelLUAModuleInternal.h"
#include "vehicles/HavokManager.h"

namespace vlua {
namespace {

// Each use below tests this result for null first, so the player functions do nothing, or push a
// default value, when no player manager exists.
VantelPlayerManager* players() {
  return VantelPlayerManager::sGlobalManager;
}

// Range checks of the numbers scripts pass as enumeration values.
int checkRange(lua_State* L, const char* function, const char* what, int value, int min, int max) {
  // luaL_error raises a Lua error and does not return, so the value comes back only when it lies
  // in [min, max] with both ends included. For example, with min 0 and max 2 the values 0, 1 and 2
  // pass, and 3 fails with a message that names the function and the field.
  if (value < min || value > max)
    luaL_error(L, "%s: %s %d is out of range (%d to %d)", function, what, value, min, max);
  return value;
}

VantelStates::Enum checkState(lua_State* L, const char* function, int state) {
  // The upper bound is StateCount - 1, so StateCount itself is rejected and the cast is reached
  // only for a valid enumerator.
  return static_cast<VantelStates::Enum>(checkRange(L, function, "state", state, 0, VantelStates::StateCount - 1));
}

VantelLocalizedStrings::Enum checkStringId(lua_State* L, const char* function, int id) {
  // Localized string ids follow the same bounds rule: 0 to StringCount - 1.
  return static_cast<VantelLocalizedStrings::Enum>(
      checkRange(L, function, "string id", id, 0, VantelLocalizedStrings::StringCount - 1));
}

// Players 0 and 1, or 4 for both.
PlayerNumber::Enum checkPlayerOrBoth(lua_State* L, const char* function, int player) {
  // Any other value, including 2 or 3, raises a script error here. AddHealth differs: it maps 2 to
  // both players and silently ignores other values.
  if (player != 0 && player != 1 && player != PlayerNumber::Both)
    luaL_error(L, "%s: player %d is not 0, 1 or 4 (both)", function, player);
  return static_cast<PlayerNumber::Enum>(player);
}

// --- sound and music ------------------------------------------------------------------

int triggerSound(lua_State* L) {
  // All arguments are read and checked before the manager test, so a bad argument still raises an
  // error when no sound manager exists.
  const char* event = reqString(L, 2);
  hkvVec3 position = optVector(L, 3, hkvVec3(0.0f, 0.0f, 0.0f));
  float volume = optFloat(L, 4, 1.0f);
  // The position is passed as the address of this local, so it points to valid data only for the
  // duration of the call.
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->triggerSound(event, volume, &position);
  return 0;
}

int triggerMusicCue(lua_State* L) {
  const char* cue = reqString(L, 2);
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->triggerMusicCue(cue);
  return 0;
}

int setMusicParameter(lua_State* L) {
  // The parameter index must lie in 0 to parameterCount - 1 before it is cast to the enum.
  int parameter = checkRange(L, "SetMusicParameter", "music parameter", reqInt(L, 2), 0,
                             TorvalenFMODMusicParameters::parameterCount - 1);
  float value = reqFloat(L, 3);
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->setMusicParameterValue(
        static_cast<TorvalenFMODMusicParameters::Enum>(parameter), value);
  return 0;
}

int setCurrentLevelMusic(lua_State* L) {
  const char* cue = reqString(L, 2);
  if (VantelStateMusic::sGlobalManager)
    VantelStateMusic::sGlobalManager->setCurrentLevelMusic(cue);
  return 0;
}

// --- HUD ----------------------------------------------------------------------------------

int setBossHUDStage(lua_State* L) {
  // Accepts five stages, 0 to 4 inclusive.
  int stage = checkRange(L, "SetBossHUDStage", "stage", reqInt(L, 2), 0, 4);
  if (VantelInGameGUI::sGlobalManager)
    VantelInGameGUI::sGlobalManager->setBossHUDStage(stage);
  return 0;
}

int addPlayerMessage(lua_State* L) {
  // Only player 0 or 1 is accepted here; the both-players value 4 is rejected. The manager call
  // takes the string id before the player, which is the reverse of the script order.
  int player = checkRange(L, "AddPlayerMessage", "player", reqInt(L, 2), 0, 1);
  VantelLocalizedStrings::Enum id = checkStringId(L, "AddPlayerMessage", reqInt(L, 3));
  float duration = optFloat(L, 4, 0.0f);
  if (VantelInGameGUI::sGlobalManager)
    VantelInGameGUI::sGlobalManager->addPlayerMessage(id, player, duration);
  return 0;
}

int setSubtitle(lua_State* L) {
  VantelLocalizedStrings::Enum id = checkStringId(L, "SetSubtitle", reqInt(L, 2));
  float duration = optFloat(L, 3, 0.0f);
  if (VantelInGameGUI::sGlobalManager)
    VantelInGameGUI::sGlobalManager->setSubtitle(id, duration);
  return 0;
}

int addSlide(lua_State* L) {
  const char* texture = reqString(L, 2);
  float duration = reqFloat(L, 3);
  // Each fade is on unless the script passes it explicitly.
  bool fadeIn = optBool(L, 4, true);
  bool fadeOut = optBool(L, 5, true);
  if (VantelInGameGUI::sGlobalManager)
    VantelInGameGUI::sGlobalManager->addSlide(texture, duration, fadeIn, fadeOut);
  return 0;
}

// --- prefabs, states -------------------------------------------------------------------

int spawnPrefab(lua_State* L) {
  const char* file = reqString(L, 2);
  hkvVec3 position = reqVector(L, 3);
  hkvVec3 orientation = optVector(L, 4, hkvVec3(0.0f, 0.0f, 0.0f));
  float speed = optFloat(L, 5, 0.0f);
  hkvVec3 angular = optVector(L, 6, hkvVec3(0.0f, 0.0f, 0.0f));
  bool replicate = optBool(L, 7, true);
  bool force = optBool(L, 8, false);
  // The C++ call takes position and orientation first and the file third, an order unlike the
  // script's. Replicate defaults to true and force to false.
  VisTypedEngineObject_cl* spawned = Vantel::SpawnPrefab(position, orientation, file, speed, angular, replicate, force);
  // Always returns exactly one value, a proxy built from whatever SpawnPrefab returned.
  pushProxy(L, spawned);
  return 1;
}

int setState(lua_State* L) {
  // SetState and UnSetState both go through checkState, so an out-of-range number raises an error
  // even when no state machine exists.
  VantelStates::Enum state = checkState(L, "SetState", reqInt(L, 2));
  if (VantelStateMachine::sGlobalManager)
    VantelStateMachine::sGlobalManager->setState(state);
  return 0;
}

int unSetState(lua_State* L) {
  VantelStates::Enum state = checkState(L, "UnSetState", reqInt(L, 2));
  if (VantelStateMachine::sGlobalManager)
    VantelStateMachine::sGlobalManager->unSetState(state);
  return 0;
}

// --- players ------------------------------------------------------------------------

int addGold(lua_State* L) {
  PlayerNumber::Enum player = checkPlayerOrBoth(L, "AddGold", reqInt(L, 2));
  // The amount is passed as a float with no sign or range check here.
  float amount = reqFloat(L, 3);
  if (players())
    players()->addToGold(player, amount);
  return 0;
}

int addScore(lua_State* L) {
  PlayerNumber::Enum player = checkPlayerOrBoth(L, "AddScore", reqInt(L, 2));
  float amount = reqFloat(L, 3);
  if (players())
    players()->addToScore(player, amount);
  return 0;
}

// Players 0 and 1; 2 and 4 heal both; other values do nothing.
int addHealth(lua_State* L) {
  int player = reqInt(L, 2);
  float amount = reqFloat(L, 3);
  // 2 is folded into Both before the test, so 2 and 4 behave alike. A value such as 3 fails the
  // test, and the call is dropped without a script error.
  if (player == 2)
    player = PlayerNumber::Both;
  if (players() && (player == 0 || player == 1 || player == PlayerNumber::Both))
    players()->addToHealth(static_cast<PlayerNumber::Enum>(player), amount);
  return 0;
}

int setAutoResetParameters(lua_State* L) {
  // The two heights are passed through unchecked, in the order death, respawn.
  float death = reqFloat(L, 2);
  float respawn = reqFloat(L, 3);
  if (players())
    players()->setAutoResetHeights(death, respawn);
  return 0;
}

int getDifficulty(lua_State* L) {
  // Without a player manager, scripts read a difficulty of 0.
  VScriptRuntime::pushFloat(L, players() ? static_cast<float>(players()->getDifficulty()) : 0.0f);
  return 1;
}

int enableTorvalenDecrease(lua_State*) {
  if (players())
    players()->enableTorvalenDecrease();
  return 0;
}

int disableTorvalenDecrease(lua_State*) {
  if (players())
    players()->disableTorvalenDecrease();
  return 0;
}

int resetLevelTimer(lua_State*) {
  if (!players())
    return 0;
  // Only the two individual players are handled. Each one's level state is copied out, its
  // levelTime is zeroed, and the copy is written back; without the write-back the timer would stay
  // unchanged.
  for (PlayerNumber::Enum p : {PlayerNumber::Player1, PlayerNumber::Player2}) {
    PlayerLevelState state = players()->getPlayerLevelState(p);
    state.levelTime = 0.0f;
    players()->setPlayerLevelState(p, state);
  }
  return 0;
}

int resetPlayer(lua_State* L) {
  int player = reqInt(L, 2);
  hkvVec3 position = reqVector(L, 3);
  hkvVec3 orientation = reqVector(L, 4);
  // An invalid player number is ignored silently here, unlike AddGold, yet both vectors are still
  // required.
  if (players() && (player == 0 || player == 1))
    players()->resetPlayer(position, orientation, static_cast<PlayerNumber::Enum>(player));
  return 0;
}

int resetPlayers(lua_State* L) {
  hkvVec3 position = reqVector(L, 2);
  // Takes one shared position and no orientation.
  Vantel::resetPlayers(position);
  return 0;
}

int getPlayer(lua_State* L) {
  int player = reqInt(L, 2);
  hkvVec3 position = optVector(L, 3, hkvVec3(0.0f, 0.0f, 0.0f));
  VisTypedEngineObject_cl* buggy = nullptr;
  if (players()) {
    // -1 asks for the player nearest to the optional position (the origin by default) within range
    // 9999. The returned number is then checked like any other, so a result other than 0 or 1
    // leaves the entity null.
    if (player == -1)
      player = players()->getNearestPlayerInRange(position, 9999.0f);
    if (player == 0 || player == 1)
      buggy = players()->getPlayerEntity(static_cast<PlayerNumber::Enum>(player));
  }
  // One value is always pushed, built from a null pointer when no player was found.
  pushProxy(L, buggy);
  return 1;
}

int printScores(lua_State*) {
  if (players())
    players()->printScores();
  return 0;
}

// --- track ------------------------------------------------------------------------------

VantelSectorMapper* track() {
  return VantelSectorMapper::sGlobalManager;
}

// Position and orientation (yaw, pitch, roll in degrees) on the track at
// (lateral, progress); nil, nil off the track.
int getWorldPosAndOrientation(lua_State* L) {
  // Lateral is the first script argument but is passed second, because getWorldPosAndDirection
  // takes progress first.
  float lateral = reqFloat(L, 2);
  float progress = reqFloat(L, 3);
  hkvVec3 position(0.0f, 0.0f, 0.0f);
  hkvVec3 direction(0.0f, 0.0f, 0.0f);
  if (track())
    track()->getWorldPosAndDirection(progress, lateral, position, direction);
  // A zero direction is the off-track signal, whether the track gave no direction or there is no
  // track at all. The test also keeps a zero vector away from constructDirectionMatrix.
  if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f) {
    lua_pushnil(L);
    lua_pushnil(L);
    return 2;
  }
  hkvMat3 rotation;
  // The rotation is built with world Z as up, then converted to Euler angles to give the second
  // result.
  VantelHelper::constructDirectionMatrix(direction, rotation, hkvVec3(0.0f, 0.0f, 1.0f));
  pushVector(L, position);
  pushVector(L, rotation.getEulerAngles());
  return 2;
}

int getSectorInterpolation(lua_State* L) {
  // Only the x and y of the position are used; the height is ignored. Without a track, the
  // default-constructed parameters are pushed.
  hkvVec3 position = reqVector(L, 2);
  SectorInterpolationParams p;
  if (track())
    p = track()->getSectorInterpolationFromWorldPos(hkvVec2(position.x, position.y));
  VScriptRuntime::pushFloat(L, p.lateral);
  VScriptRuntime::pushFloat(L, p.progress);
  return 2;
}

// The current progress moved by frontBack steps of 50 m; without a track
// length the progress stays as it is.
int relativeFrontBackToAbsolute(lua_State* L) {
  float frontBack = reqFloat(L, 2);
  // Example: progress 0.3, frontBack 2 and length 1000 give 0.3 + 2 * 50 / 1000 = 0.4, and a
  // negative frontBack moves backwards. A length of 0 also covers the no-track case and avoids
  // dividing by zero.
  float progress = players() ? players()->getCurrentProgress() : 0.0f;
  int length = track() ? track()->GetLevelLength() : 0;
  if (length > 0)
    progress += frontBack * 50.0f / static_cast<float>(length);
  VScriptRuntime::pushFloat(L, progress);
  return 1;
}

// --- combat, effects, rumble ----------------------------------------------------------------

int spawnExplosion(lua_State* L) {
  // All seven arguments are required. The layer name is converted to a collision group before the
  // call.
  hkvVec3 position = reqVector(L, 2);
  float radius = reqFloat(L, 3);
  float impulse = reqFloat(L, 4);
  float damageRadius = reqFloat(L, 5);
  float damage = reqFloat(L, 6);
  bool debug = reqBool(L, 7);
  const char* layer = reqString(L, 8);
  Vantel::spawnExplosion(position, radius, impulse, damageRadius, damage,
                         HavokManager::getCollisionGroupFromName(layer), debug);
  return 0;
}

int createSphereDamageZone(lua_State* L) {
  VisTypedEngineObject_cl* entity = reqObject(L, 2);
  float radius = reqFloat(L, 3);
  bool debug = reqBool(L, 4);
  // The layer is optional here and is passed on as a name, not converted to a collision group as
  // in SpawnExplosion.
  const char* layer = optString(L, 5, "");
  Vantel::createSphereDamageZone(entity, radius, debug, layer);
  return 0;
}

int createBoxDamageZone(lua_State* L) {
  VisTypedEngineObject_cl* entity = reqObject(L, 2);
  float x = reqFloat(L, 3);
  float y = reqFloat(L, 4);
  float z = reqFloat(L, 5);
  bool debug = reqBool(L, 6);
  const char* layer = optString(L, 7, "");
  Vantel::createBoxDamageZone(entity, x, y, z, debug, layer);
  return 0;
}

int rumble(lua_State* L) {
  // Pad, strength and motor each accept 0 to 2, and all three checks run before the manager test.
  int pad = checkRange(L, "Rumble", "pad", reqInt(L, 2), 0, 2);
  int strength = checkRange(L, "Rumble", "strength", reqInt(L, 3), 0, 2);
  int motor = checkRange(L, "Rumble", "motor", reqInt(L, 4), 0, 2);
  float duration = reqFloat(L, 5);
  if (VantelRumbleManager::sGlobalManager)
    VantelRumbleManager::sGlobalManager->rumble(pad, strength, motor, duration);
  return 0;
}

int stopRumble(lua_State* L) {
  int pad = checkRange(L, "StopRumble", "pad", reqInt(L, 2), 0, 2);
  // Pad 2 matches both loop passes and stops pads 0 and 1, while pad 0 or 1 stops only that pad.
  // stopMotors is called on the class, so this works without a rumble manager instance.
  for (int p = 0; p < 2; ++p) {
    if (pad == 2 || pad == p)
      VantelRumbleManager::stopMotors(p);
  }
  return 0;
}

int addToEnemyCounter(lua_State* L) {
  int count = reqInt(L, 2);
  if (VantelLevelInfoManager::sGlobalManager) {
    // Saturates instead of wrapping around.
    std::int32_t& counter = VantelLevelInfoManager::sGlobalManager->enemyCount;
    // Example: a counter of 2147483646 plus 5 is 2147483651 in 64 bits, which clamps to INT32_MAX.
    // Large negative counts stop at INT32_MIN the same way.
    const std::int64_t sum = static_cast<std::int64_t>(counter) + count;
    counter = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
  }
  return 0;
}

int enableCutscene(lua_State*) {
  Vantel::enableCutscene();
  return 0;
}

int endOfCutscene(lua_State*) {
  Vantel::endOfCutscene();
  return 0;
}

int damageEnemies(lua_State* L) {
  Vantel::damageActiveEnemies(reqFloat(L, 2));
  return 0;
}

int stunEnemies(lua_State* L) {
  hkvVec3 position = reqVector(L, 2);
  // maxCount and radius are passed on with no range check here.
  int maxCount = reqInt(L, 3);
  float radius = reqFloat(L, 4);
  float stunTime = reqFloat(L, 5);
  const char* particleFile = optString(L, 6, "");
  Vantel::stunEnemies(position, maxCount, radius, stunTime, particleFile);
  return 0;
}

int interpolateCamTo(lua_State* L) {
  VisTypedEngineObject_cl* target = reqObject(L, 2);
  float time = reqFloat(L, 3);
  Vantel::interpolateCameraTo(target, time);
  return 0;
}

int interpolateToPlayerCam(lua_State* L) {
  // The time argument is still required when no camera manager exists, but nothing happens then.
  float time = reqFloat(L, 2);
  if (VantelCameraManager::sGlobalManager)
    VantelCameraManager::sGlobalManager->getInterpolationCamera().interpolateToFollowCam(time);
  return 0;
}

int camShake(lua_State* L) {
  // The kind accepts 0 to 2.
  int kind = checkRange(L, "CamShake", "kind", reqInt(L, 2), 0, 2);
  float duration = reqFloat(L, 3);
  if (VantelRumbleManager::sGlobalManager)
    VantelRumbleManager::sGlobalManager->camShake(kind, duration);
  return 0;
}

// --- depth of field ------------------------------------------------------------------------

int setDOFEnabled(lua_State* L) {
  // Each depth-of-field setter forwards one required argument, with no range check or null test in
  // this file.
  Vantel::setDOFEnabled(reqBool(L, 2));
  return 0;
}
int setDOFUseQuarterSize(lua_State* L) {
  Vantel::setDOFUseQuarterSize(reqBool(L, 2));
  return 0;
}
int setDOFFocusPoint(lua_State* L) {
  Vantel::setDOFFocusPoint(reqFloat(L, 2));
  return 0;
}
int setDOFFocusDepth(lua_State* L) {
  Vantel::setDOFFocusDepth(reqFloat(L, 2));
  return 0;
}
int setDOFBlurRadius(lua_State* L) {
  Vantel::setDOFBlurRadius(reqFloat(L, 2));
  return 0;
}

// --- intro, endings ---------------------------------------------------------------------------

int endOfIntro(lua_State*) {
  Vantel::endOfIntro();
  return 0;
}

// Replaces the whole global state set with a set that holds only the given state, unlike setState,
// which adds to it.
void replaceStates(VantelStates::Enum state) {
  if (VantelStateMachine::sGlobalManager)
    VantelStateMachine::sGlobalManager->resetStates(VantelGlobalStates{state});
}

int triggerOutro(lua_State*) {
  VantelLevelCompleteCallbackDataObject data(&Vantel::VantelLevelCompleteCallback);
  // Only the level id and level number come from the level info manager, and both are 0 without
  // it; every other field gets a fixed value.
  const int level =
      VantelLevelInfoManager::sGlobalManager ? VantelLevelInfoManager::sGlobalManager->currentLevelId : 0;
  data.time = 0.0f;
  data.enemiesDefeated = 1;
  data.score = 0;
  data.rating = 4;
  data.levelId = level;
  data.levelNumber = level;
  data.totalScore = 0;
  data.allCoinsCollected = 0;
  data.allEnemiesDefeated = 0;
  data.isOutro = 1;
  // The callbacks fire before the state switch, so listeners still see the states that were in
  // place before Outro.
  Vantel::VantelLevelCompleteCallback.TriggerCallbacks(&data);
  replaceStates(VantelStates::Outro);
  return 0;
}

int wallmark(lua_State* L) {
  // All five arguments are required; without a wallmark manager they are still checked and nothing
  // is queued.
  hkvVec3 position = reqVector(L, 2);
  const char* texture = reqString(L, 3);
  float size = reqFloat(L, 4);
  float rotation = reqFloat(L, 5);
  float lifetime = reqFloat(L, 6);
  if (VantelWallmarkManager::sGlobalManager)
    VantelWallmarkManager::sGlobalManager->queueWallmark(position, texture, size, rotation, lifetime);
  return 0;
}

int toMainMenu(lua_State*) {
  // Does the same state reset as TriggerOutro but fires no level-complete callbacks.
  replaceStates(VantelStates::Mainmenu);
  return 0;
}

} // namespace

// Plain function (not the method form): one number, the state.
int stateToString(lua_State* L) {
  // Takes exactly one argument, read from position 1 because this function is called in plain
  // form, not method form. lua_isnumber also accepts numeric strings.
  VScriptRuntime::checkArgCount(L, "VantelStateToString", 1, 1);
  if (!lua_isnumber(L, 1))
    VScriptRuntime::argError(L, "VantelStateToString", 1, "VantelStates::Enum");
  lua_pushstring(L, VantelLUAModule::stateName(VScriptRuntime::toInt(L, 1)));
  return 1;
}

// The size 48 matches the number of entries exactly. Adding a command means raising it, because
// more initializers than the array size do not compile. The strings are the names scripts call;
// stateToString is not in this table.
const VScriptModuleInfo::Command kGlobalCommands[48] = {
    {"TriggerSound", triggerSound},
    {"TriggerMusicCue", triggerMusicCue},
    {"SetMusicParameter", setMusicParameter},
    {"SetCurrentLevelMusic", setCurrentLevelMusic},
    {"SetBossHUDStage", setBossHUDStage},
    {"SpawnPrefab", spawnPrefab},
    {"SetState", setState},
    {"UnSetState", unSetState},
    {"AddGold", addGold},
    {"AddPlayerMessage", addPlayerMessage},
    {"SetSubtitle", setSubtitle},
    {"AddSlide", addSlide},
    {"AddScore", addScore},
    {"AddHealth", addHealth},
    {"SetAutoResetParameters", setAutoResetParameters},
    {"GetWorldPosAndOrientation", getWorldPosAndOrientation},
    {"GetSectorInterpolation", getSectorInterpolation},
    {"GetDifficulty", getDifficulty},
    {"RelativeFrontBackToAbsolute", relativeFrontBackToAbsolute},
    {"SpawnExplosion", spawnExplosion},
    {"CreateSphereDamageZone", createSphereDamageZone},
    {"CreateBoxDamageZone", createBoxDamageZone},
    {"Rumble", rumble},
    {"StopRumble", stopRumble},
    {"AddToEnemyCounter", addToEnemyCounter},
    {"EnableTorvalenDecrease", enableTorvalenDecrease},
    {"DisableTorvalenDecrease", disableTorvalenDecrease},
    {"ResetLevelTimer", resetLevelTimer},
    {"EnableCutscene", enableCutscene},
    {"EndOfCutscene", endOfCutscene},
    {"DamageEnemies", damageEnemies},
    {"ResetPlayer", resetPlayer},
    {"ResetPlayers", resetPlayers},
    {"GetPlayer", getPlayer},
    {"StunEnemies", stunEnemies},
    {"InterpolateCamTo", interpolateCamTo},
    {"InterpolateToPlayerCam", interpolateToPlayerCam},
    {"CamShake", camShake},
    {"PrintScores", printScores},
    {"SetDOFEnabled", setDOFEnabled},
    {"SetDOFUseQuarterSize", setDOFUseQuarterSize},
    {"SetDOFFocusPoint", setDOFFocusPoint},
    {"SetDOFFocusDepth", setDOFFocusDepth},
    {"SetDOFBlurRadius", setDOFBlurRadius},
    {"EndOfIntro", endOfIntro},
    {"TriggerOutro", triggerOutro},
    {"Wallmark", wallmark},
    {"ToMainMenu", toMainMenu},
};

} // namespace vlua
