// Script faces of the game classes: the type-checked casts, the wrappers of
// the component methods scripts may call, and the script event object.
#include "engine/Vision.h"
#include "engine/math/hkvVec3.h"
#include "engine/net/VNetworkViewContext.h"
#include "physics/kit/hkpRigidBody.h"
#include "scripting/VantelLUAGameClassIncludes.h"
#include "replication-plugin/VRakNetManager.h"
#include "scripting/VantelLUAEvent.h"
#include "scripting/VantelLUAModuleInternal.h"

namespace vlua {

// Declared here so that kCastCommands can list it as vHavokRigidBody_Cast ahead of the casts
// generated below.
int rigidBodyCast(lua_State* L);

namespace {

// "<Class>_Cast": the object as the class when it is one (subclasses
// included), else a warning and nil.
template <class T> int castTo(lua_State* L, const char* className, const char* function, VScriptTypeInfo& type) {
  // A cast is a free command with no method of its own, so its full name, such as
  // VantelPlayer_Cast, fills both name slots of Wrap.
  Wrap w(L, function, function, 1, 1);
  w.kindObject(1, "VTypedObject *");
  auto* o = w.obj<VTypedObject>(1, tTypedObject, "VTypedObject *", true);
  // A null object and an object whose type is neither T nor derived from T both end in the warning
  // and a nil result, so a script can test the cast result against nil.
  if (!o || !o->IsOfType(T::GetClassTypeId())) {
    Vision::Error.Warning("[Lua] Cannot cast to %s!", className);
    lua_pushnil(L);
    return 1;
  }
  // The object goes back to Lua under T's script type, for example tVantelPlayer for VantelPlayer,
  // so later calls find it as that class.
  pushHeld(L, static_cast<T*>(o), type);
  return 1;
}

// Expands to one cast function per class in VANTEL_SCRIPT_COMPONENT_CLASSES; for VantelPlayer it
// gives castVantelPlayer, which calls castTo<VantelPlayer> with "VantelPlayer",
// "VantelPlayer_Cast" and tVantelPlayer.
#define VLUA_CAST_FN(Class)                                                                                      \
  int cast##Class(lua_State* L) {                                                                                \
    return castTo<Class>(L, #Class, #Class "_Cast", t##Class);                                                   \
  }
VANTEL_SCRIPT_COMPONENT_CLASSES(VLUA_CAST_FN)
#undef VLUA_CAST_FN

// --- VantelHavokRigidBody ---------------------------------------------------------------

constexpr const char* kRb = "VantelHavokRigidBody *";

// Every rigid-body wrapper takes the component as argument 1, so the helper reads only that slot,
// after the caller's kindObject check.
VantelHavokRigidBody* rb(const Wrap& w) {
  return w.obj<VantelHavokRigidBody>(1, tVantelHavokRigidBody, kRb);
}

int rbSetGravityFactor(lua_State* L) {
  Wrap w(L, "SetGravityFactor", "VantelHavokRigidBody_SetGravityFactor", 2, 2);
  w.kindObject(1, kRb);
  w.kindNumber(2);
  VantelHavokRigidBody* b = rb(w);
  float factor = w.number(2);
  // The factor is stored on the component first and reaches the Havok body only when one exists,
  // so a component without a body still keeps the value.
  b->mGravityFactor = factor;
  if (hkpRigidBody* body = b->GetHkRigidBody())
    body->setGravityFactor(factor);
  return 0;
}

int rbSetCollisionLayer(lua_State* L) {
  Wrap w(L, "SetCollisionLayer", "VantelHavokRigidBody_SetCollisionLayer", 2, 2);
  w.kindObject(1, kRb);
  w.kindString(2);
  VantelHavokRigidBody* b = rb(w);
  b->SetCollisionLayer(w.string(2));
  return 0;
}

// One template serves both commands: Awake true is WakeUp and calls Activate, Awake false is
// SetAsleep and calls Deactivate.
template <bool Awake> int rbSleep(lua_State* L) {
  Wrap w(L, Awake ? "WakeUp" : "SetAsleep", Awake ? "VantelHavokRigidBody_WakeUp" : "VantelHavokRigidBody_SetAsleep",
         1, 1);
  w.kindObject(1, kRb);
  VantelHavokRigidBody* b = rb(w);
  // Both the Havok body and its world must exist; otherwise the call does nothing and reports
  // nothing.
  if (b->GetHkRigidBody() && b->GetHkRigidBody()->getWorld()) {
    if (Awake)
      b->Activate();
    else
      b->Deactivate();
  }
  return 0;
}

// --- VantelStageScripts -----------------------------------------------------------------

int stageActivate(lua_State* L) {
  Wrap w(L, "activateStage", "VantelStageScripts_activateStage", 2, 2);
  w.kindObject(1, "VantelStageScripts *");
  w.kindNumber(2, "int");
  auto* s = w.obj<VantelStageScripts>(1, tVantelStageScripts, "VantelStageScripts *");
  int stage = w.integer(2);
  // Valid stages run from 0 to STAGE_COUNT - 1; luaL_error does not return, so an out-of-range
  // stage ends the script call before the network check.
  if (stage < 0 || stage >= VantelStageScripts::STAGE_COUNT)
    luaL_error(L, "activateStage: stage %d is out of range (0 to 5)", stage);
  // Clients follow the server's stage changes.
  if (VRakNetManager::GlobalManager().GetNetType() == VNT_Client)
    return 0;
  // Asking for the stage that is already current is skipped, so activateStage runs only on a real
  // change.
  if (stage != s->getCurrentStage())
    s->activateStage(stage);
  return 0;
}

// --- VantelFMODEventInstanceComponent ---------------------------------------------------------

constexpr const char* kFmod = "VantelFMODEventInstanceComponent *";

// Binds one FMOD component method without arguments at compile time; the four wrappers below
// differ only in the member pointer and the names given to Wrap.
template <void (VantelFMODEventInstanceComponent::*Op)()> int fmodCall(lua_State* L, const char* method,
                                                                       const char* function) {
  Wrap w(L, method, function, 1, 1);
  w.kindObject(1, kFmod);
  (w.obj<VantelFMODEventInstanceComponent>(1, tVantelFMODEventInstanceComponent, kFmod)->*Op)();
  return 0;
}
int fmodStart(lua_State* L) {
  return fmodCall<&VantelFMODEventInstanceComponent::start>(L, "start", "VantelFMODEventInstanceComponent_start");
}
int fmodStop(lua_State* L) {
  return fmodCall<&VantelFMODEventInstanceComponent::stop>(L, "stop", "VantelFMODEventInstanceComponent_stop");
}
int fmodPause(lua_State* L) {
  return fmodCall<&VantelFMODEventInstanceComponent::pause>(L, "pause", "VantelFMODEventInstanceComponent_pause");
}
int fmodUnPause(lua_State* L) {
  return fmodCall<&VantelFMODEventInstanceComponent::unPause>(L, "unPause",
                                                              "VantelFMODEventInstanceComponent_unPause");
}

// Same pattern for the FMOD methods that take one float: argument 2 must be a number and is passed
// on unchanged, so setVolume and setPitch share this body.
template <void (VantelFMODEventInstanceComponent::*Op)(float)> int fmodSet(lua_State* L, const char* method,
                                                                           const char* function) {
  Wrap w(L, method, function, 2, 2);
  w.kindObject(1, kFmod);
  w.kindNumber(2);
  auto* c = w.obj<VantelFMODEventInstanceComponent>(1, tVantelFMODEventInstanceComponent, kFmod);
  (c->*Op)(w.number(2));
  return 0;
}
int fmodSetVolume(lua_State* L) {
  return fmodSet<&VantelFMODEventInstanceComponent::setVolume>(L, "setVolume",
                                                               "VantelFMODEventInstanceComponent_setVolume");
}
int fmodSetPitch(lua_State* L) {
  return fmodSet<&VantelFMODEventInstanceComponent::setPitch>(L, "setPitch",
                                                              "VantelFMODEventInstanceComponent_setPitch");
}

int fmodSetParameter(lua_State* L) {
  // Argument 2 is the parameter's name and argument 3 its value; all three kinds are checked
  // before the component is fetched.
  Wrap w(L, "setParameter", "VantelFMODEventInstanceComponent_setParameter", 3, 3);
  w.kindObject(1, kFmod);
  w.kindString(2);
  w.kindNumber(3);
  auto* c = w.obj<VantelFMODEventInstanceComponent>(1, tVantelFMODEventInstanceComponent, kFmod);
  const char* name = w.string(2);
  c->setParameter(name, w.number(3));
  return 0;
}

// --- VantelPlayer ---------------------------------------------------------------------

constexpr const char* kPlayer = "VantelPlayer *";

// The player component is always argument 1 in these wrappers, read after the caller's kindObject
// check.
VantelPlayer* player(const Wrap& w) {
  return w.obj<VantelPlayer>(1, tVantelPlayer, kPlayer);
}

int playerSetDeathCam(lua_State* L) {
  Wrap w(L, "SetDeathCamCloseUpEnabled", "VantelPlayer_SetDeathCamCloseUpEnabled", 2, 2);
  w.kindObject(1, kPlayer);
  w.kindBool(2);
  player(w)->SetDeathCamCloseUpEnabled(w.boolean(2));
  return 0;
}

// Suspended true is DisableTorvalenDecrease and suspends the decrease; false is
// EnableTorvalenDecrease and lifts the suspension.
template <bool Suspended> int playerTorvalenDecrease(lua_State* L) {
  Wrap w(L, Suspended ? "DisableTorvalenDecrease" : "EnableTorvalenDecrease",
         Suspended ? "VantelPlayer_DisableTorvalenDecrease" : "VantelPlayer_EnableTorvalenDecrease", 1, 1);
  w.kindObject(1, kPlayer);
  player(w)->setTorvalenDecreaseSuspended(Suspended);
  return 0;
}

int playerDieTemporarily(lua_State* L) {
  Wrap w(L, "dieTemporarilyAndReset", "VantelPlayer_dieTemporarilyAndReset", 3, 3);
  w.kindObject(1, kPlayer);
  w.kindNumber(2);
  w.kindObject(3, "hkvVec3 const &");
  VantelPlayer* p = player(w);
  // Argument 3 must be a vector object; its value is copied into position, and argument 2 goes to
  // dieTemporarilyAndReset as a number.
  const hkvVec3 position = *w.obj<hkvVec3>(3, vectorType(), "hkvVec3 const &");
  p->dieTemporarilyAndReset(w.number(2), position);
  return 0;
}

int playerGetNumber(lua_State* L) {
  Wrap w(L, "getPlayerNumber", "VantelPlayer_getPlayerNumber", 1, 1);
  w.kindObject(1, kPlayer);
  // The player number returns to Lua as a float: player 2 comes back as 2.0.
  VScriptRuntime::pushFloat(L, static_cast<float>(player(w)->mPlayerNumber));
  return 1;
}

// --- methods without arguments and with one number -------------------------------------------

template <class T, void (T::*Op)()> int call0(lua_State* L, const char* method, const char* function,
                                               VScriptTypeInfo& type, const char* spelling) {
  // Shared body of each VLUA_CALL0 wrapper: the single argument is the object, checked against
  // spelling, and the member is then called without arguments.
  Wrap w(L, method, function, 1, 1);
  w.kindObject(1, spelling);
  (w.obj<T>(1, type, spelling)->*Op)();
  return 0;
}

// Shared body of each VLUA_CALL1 wrapper: object and one number, the number forwarded to the
// member unchanged.
template <class T, void (T::*Op)(float)> int call1(lua_State* L, const char* method, const char* function,
                                                    VScriptTypeInfo& type, const char* spelling) {
  Wrap w(L, method, function, 2, 2);
  w.kindObject(1, spelling);
  w.kindNumber(2);
  T* object = w.obj<T>(1, type, spelling);
  (object->*Op)(w.number(2));
  return 0;
}

// VLUA_CALL1(dmgAddHealth, VantelDamageable, addHealth) defines dmgAddHealth with method
// "addHealth", function "VantelDamageable_addHealth", type tVantelDamageable and spelling
// "VantelDamageable *".
#define VLUA_CALL0(Name, Class, Method)                                                                          \
  int Name(lua_State* L) {                                                                                       \
    return call0<Class, &Class::Method>(L, #Method, #Class "_" #Method, t##Class, #Class " *");                 \
  }
#define VLUA_CALL1(Name, Class, Method)                                                                          \
  int Name(lua_State* L) {                                                                                       \
    return call1<Class, &Class::Method>(L, #Method, #Class "_" #Method, t##Class, #Class " *");                 \
  }

// --- VantelDamageable -------------------------------------------------------------------

// addDamageEvent(percent, function): the function runs once when the damage
// first reaches that share of the maximum. Without a function as the last
// argument nothing happens.
int dmgAddDamageEvent(lua_State* L) {
  // No Wrap count check here: the function is looked for at the top of the stack, so
  // addDamageEvent(50, f) attaches f, while a call whose last argument is not a function returns
  // without effect.
  auto* d = self<VantelDamageable>(L, 1, tVantelDamageable, "VantelDamageable");
  float percent = reqFloat(L, 2);
  if (!lua_isfunction(L, -1))
    return 0;
  // The smart pointer holds the new event while andThen attaches the function from the top of L
  // and addDamageEvent receives it; percent was already read from argument 2.
  VSmartPtr<VantelLUAEvent> event = new VantelLUAEvent();
  event->andThen(L);
  d->addDamageEvent(percent, event);
  return 0;
}
// Generated wrappers: each checks the object argument, plus one number for VLUA_CALL1, and
// forwards to the named member.
VLUA_CALL0(dmgTriggerDie, VantelDamageable, triggerDie)
VLUA_CALL0(dmgSetCanTakeDamage, VantelDamageable, setCanTakeDamage)
VLUA_CALL0(dmgSetCanNotTakeDamage, VantelDamageable, setCanNotTakeDamage)
VLUA_CALL1(dmgAddHealth, VantelDamageable, addHealth)

// --- VantelShot, VantelDieOnImpact, VantelDespawnComponent -----------------------------

VLUA_CALL1(shotShootOverTimespan, VantelShot, shootOverTimespan)
VLUA_CALL0(shotShoot, VantelShot, shoot)
VLUA_CALL0(dieTriggerDie, VantelDieOnImpact, triggerDie)
VLUA_CALL1(despawnSetDelay, VantelDespawnComponent, SetDespawnDelay)
VLUA_CALL0(scoreStartFading, VantelGUIScore, StartFading)

int despawnGetDelay(lua_State* L) {
  // A getter: one object argument in, the delay pushed as a float, one result out.
  Wrap w(L, "GetDespawnDelay", "VantelDespawnComponent_GetDespawnDelay", 1, 1);
  w.kindObject(1, "VantelDespawnComponent *");
  VScriptRuntime::pushFloat(
      L, w.obj<VantelDespawnComponent>(1, tVantelDespawnComponent, "VantelDespawnComponent *")->GetDespawnDelay());
  return 1;
}

// --- VantelDamageZone, VantelDamageOverTime ---------------------------------------------

VLUA_CALL1(zoneSetDamageInterval, VantelDamageZone, setDamageInterval)
VLUA_CALL1(zoneSetDamage, VantelDamageZone, setDamage)
VLUA_CALL1(dotSetDamageDuration, VantelDamageOverTime, setDamageDuration)
VLUA_CALL1(dotSetDamageInterval, VantelDamageOverTime, setDamageInterval)
VLUA_CALL1(dotSetDamageOverTime, VantelDamageOverTime, setDamageOverTime)

int dotSetParticleEffect(lua_State* L) {
  // The effect name, argument 2, must be a string and goes straight to setParticleEffect.
  Wrap w(L, "setParticleEffect", "VantelDamageOverTime_setParticleEffect", 2, 2);
  w.kindObject(1, "VantelDamageOverTime *");
  w.kindString(2);
  w.obj<VantelDamageOverTime>(1, tVantelDamageOverTime, "VantelDamageOverTime *")->setParticleEffect(w.string(2));
  return 0;
}

int dotSetDamageColor(lua_State* L) {
  Wrap w(L, "setDamageColor", "VantelDamageOverTime_setDamageColor", 5, 5);
  w.kindObject(1, "VantelDamageOverTime *");
  // Arguments 2 to 5 must all be numbers; they reach setDamageColor in that order, so the call
  // takes five arguments with the object first.
  for (int i = 2; i <= 5; ++i)
    w.kindNumber(i);
  w.obj<VantelDamageOverTime>(1, tVantelDamageOverTime, "VantelDamageOverTime *")
      ->setDamageColor(w.number(2), w.number(3), w.number(4), w.number(5));
  return 0;
}

// --- VantelDamageNearest, VantelPushNPullObjects, VantelShield -----------------------------

VLUA_CALL0(nearestExecute, VantelDamageNearest, execute)
VLUA_CALL0(shieldRemove, VantelShield, removeShield)

// pull(): the weapon's own trigger, with its slot.
int pushPull(lua_State* L) {
  Wrap w(L, "pull", "VantelPushNPullObjects_pull", 1, 1);
  w.kindObject(1, "VantelPushNPullObjects *");
  auto* p = w.obj<VantelPushNPullObjects>(1, tVantelPushNPullObjects, "VantelPushNPullObjects *");
  // The shot goes out through the component's own triggerShot with the category it keeps in
  // mShootCategory, so the script passes nothing but the object.
  p->triggerShot(p->mShootCategory);
  return 0;
}

// --- VantelCollectable -------------------------------------------------------------------

int collectableAddToVelocity(lua_State* L) {
  Wrap w(L, "addToVelocity", "VantelCollectable_addToVelocity", 2, 2);
  w.kindObject(1, "VantelCollectable *");
  w.kindObject(2, "hkvVec3 const &");
  auto* c = w.obj<VantelCollectable>(1, tVantelCollectable, "VantelCollectable *");
  // Argument 2 must be a vector object; its value is passed to addToVelocity.
  c->addToVelocity(*w.obj<hkvVec3>(2, vectorType(), "hkvVec3 const &"));
  return 0;
}

// --- VantelCamera ----------------------------------------------------------------------

VLUA_CALL0(cameraActivate, VantelCamera, activate)

int cameraBlendToFOV(lua_State* L) {
  // The count is read before any checking, as the optional fourth argument decides both whether it
  // is checked and what blendToFOV receives.
  int n = lua_gettop(L);
  Wrap w(L, "blendToFOV", "VantelCamera_blendToFOV", 3, 4);
  w.kindObject(1, "VantelCamera *");
  w.kindNumber(2);
  w.kindNumber(3);
  if (n >= 4)
    w.kindNumber(4, "int");
  auto* c = w.obj<VantelCamera>(1, tVantelCamera, "VantelCamera *");
  // Without a fourth argument blendToFOV gets 0: blendToFOV(cam, 60, 2) calls blendToFOV(60, 2,
  // 0).
  c->blendToFOV(w.number(2), w.number(3), n >= 4 ? w.integer(4) : 0);
  return 0;
}
// Argument descriptions of the four-argument form; the three-argument form reuses the first three
// of them.
const VScriptOverload::Arg kBlendArgs[] = {{VScriptOverload::Kind::Pointer, &tVantelCamera},
                                           {VScriptOverload::Kind::Number},
                                           {VScriptOverload::Kind::Number},
                                           {VScriptOverload::Kind::Number}};
const VScriptOverload::Form kBlendForms[] = {
    {"blendToFOV(VantelCamera *,float,float,int)", cameraBlendToFOV, kBlendArgs},
    {"blendToFOV(VantelCamera *,float,float)", cameraBlendToFOV, std::span(kBlendArgs, 3)},
};
// kCameraMethods registers the dispatcher, not cameraBlendToFOV, so scripts reach blendToFOV
// through VScriptRuntime::dispatch with both forms, and both forms lead to the same wrapper.
const VScriptOverload kBlend{"VantelCamera_blendToFOV", kBlendForms};
int cameraBlendDispatch(lua_State* L) {
  return VScriptRuntime::dispatch(L, kBlend);
}

// --- VantelEasyTransform ---------------------------------------------------------------

constexpr const char* kEasy = "VantelEasyTransform *";

VantelEasyTransform* easy(const Wrap& w) {
  return w.obj<VantelEasyTransform>(1, tVantelEasyTransform, kEasy);
}

// setInterpolationParams(use [, tension [, bias]]): missing values are 0.
int easySetInterpolation(lua_State* L) {
  // The count is read up front, so arguments 3 and 4 are type-checked only when present.
  const int n = lua_gettop(L);
  Wrap w(L, "setInterpolationParams", "VantelEasyTransform_setInterpolationParams", 2, 4);
  w.kindObject(1, kEasy);
  w.kindBool(2);
  if (n >= 3)
    w.kindNumber(3);
  if (n >= 4)
    w.kindNumber(4);
  // setInterpolationParams(e, true, 0.5) calls setUseInterpolation(true, 0.5, 0.0); with only the
  // flag both tension and bias are 0.
  easy(w)->setUseInterpolation(w.boolean(2), n >= 3 ? w.number(3) : 0.0f, n >= 4 ? w.number(4) : 0.0f);
  return 0;
}
const VScriptOverload::Arg kInterpolationArgs[] = {{VScriptOverload::Kind::Pointer, &tVantelEasyTransform},
                                                   {VScriptOverload::Kind::Bool},
                                                   {VScriptOverload::Kind::Number},
                                                   {VScriptOverload::Kind::Number}};
// Three forms with four, three and two arguments, each a prefix of kInterpolationArgs and each
// handled by easySetInterpolation.
const VScriptOverload::Form kInterpolationForms[] = {
    {"setInterpolationParams(VantelEasyTransform *,bool,float,float)", easySetInterpolation, kInterpolationArgs},
    {"setInterpolationParams(VantelEasyTransform *,bool,float)", easySetInterpolation,
     std::span(kInterpolationArgs, 3)},
    {"setInterpolationParams(VantelEasyTransform *,bool)", easySetInterpolation, std::span(kInterpolationArgs, 2)},
};
const VScriptOverload kInterpolation{"VantelEasyTransform_setInterpolationParams", kInterpolationForms};
int easySetInterpolationDispatch(lua_State* L) {
  return VScriptRuntime::dispatch(L, kInterpolation);
}

// One body for the boolean setters: argument 2 must be a bool, and the member pointer picks which
// flag is set.
template <void (VantelEasyTransform::*Op)(bool)> int easySetFlag(lua_State* L, const char* method,
                                                                 const char* function) {
  Wrap w(L, method, function, 2, 2);
  w.kindObject(1, kEasy);
  w.kindBool(2);
  (easy(w)->*Op)(w.boolean(2));
  return 0;
}
int easySetAdditive(lua_State* L) {
  return easySetFlag<&VantelEasyTransform::setUseAdditiveTransformation>(
      L, "setUseAdditiveTransformation", "VantelEasyTransform_setUseAdditiveTransformation");
}
int easySetDisregardParentRotation(lua_State* L) {
  return easySetFlag<&VantelEasyTransform::setDisregardParentRotation>(
      L, "setDisregardParentRotation", "VantelEasyTransform_setDisregardParentRotation");
}
int easySetPlayOnInit(lua_State* L) {
  return easySetFlag<&VantelEasyTransform::setPlayOnInit>(L, "setPlayOnInit", "VantelEasyTransform_setPlayOnInit");
}

int easySetRepeatMode(lua_State* L) {
  Wrap w(L, "setRepeatMode", "VantelEasyTransform_setRepeatMode", 2, 2);
  w.kindObject(1, kEasy);
  // The repeat mode is checked as an int and passed as an integer.
  w.kindNumber(2, "int");
  easy(w)->setRepeatMode(w.integer(2));
  return 0;
}

// play and stop take only the object.
VLUA_CALL0(easyPlay, VantelEasyTransform, play)
VLUA_CALL0(easyStop, VantelEasyTransform, stop)

template <void (VantelEasyTransform::*Op)(float, const hkvVec3&)> int easyAddKey(lua_State* L, const char* method,
                                                                                const char* function) {
  // Argument 2 is the key's time and argument 3 the vector; the same body serves rotation and
  // position keys, chosen by the member pointer.
  Wrap w(L, method, function, 3, 3);
  w.kindObject(1, kEasy);
  w.kindNumber(2);
  w.kindObject(3, "hkvVec3 const &");
  VantelEasyTransform* e = easy(w);
  const float time = w.number(2);
  (e->*Op)(time, *w.obj<hkvVec3>(3, vectorType(), "hkvVec3 const &"));
  return 0;
}
int easyAddRotationKey(lua_State* L) {
  return easyAddKey<&VantelEasyTransform::addRotationKey>(L, "addRotationKey", "VantelEasyTransform_addRotationKey");
}
int easyAddPositionKey(lua_State* L) {
  return easyAddKey<&VantelEasyTransform::addPositionKey>(L, "addPositionKey", "VantelEasyTransform_addPositionKey");
}

// --- VantelPathFollower -----------------------------------------------------------------

constexpr const char* kFollower = "VantelPathFollower *";

VantelPathFollower* follower(const Wrap& w) {
  return w.obj<VantelPathFollower>(1, tVantelPathFollower, kFollower);
}

int followerAddKey(lua_State* L) {
  Wrap w(L, "addKey", "VantelPathFollower_addKey", 3, 3);
  w.kindObject(1, kFollower);
  w.kindNumber(2);
  w.kindNumber(3);
  VantelPathFollower* f = follower(w);
  // Both numbers are forwarded in argument order.
  f->addKey(w.number(2), w.number(3));
  return 0;
}

// One body for the float getters: the member's result is pushed as a float and the wrapper returns
// one value.
template <float (VantelPathFollower::*Get)() const> int followerGet(lua_State* L, const char* method,
                                                                   const char* function) {
  Wrap w(L, method, function, 1, 1);
  w.kindObject(1, kFollower);
  VScriptRuntime::pushFloat(L, (follower(w)->*Get)());
  return 1;
}
int followerGetPathPosition(lua_State* L) {
  return followerGet<&VantelPathFollower::getPathPosition>(L, "getPathPosition", "VantelPathFollower_getPathPosition");
}
int followerGetMeterToPathFactor(lua_State* L) {
  return followerGet<&VantelPathFollower::getMeterToPathFactor>(L, "getMeterToPathFactor",
                                                                "VantelPathFollower_getMeterToPathFactor");
}

VLUA_CALL1(followerSetPathPosition, VantelPathFollower, setPathPosition)
VLUA_CALL0(followerClearKeys, VantelPathFollower, clearKeys)

template <void (VantelPathFollower::*Op)(VisPath_cl*)> int followerSetPath(lua_State* L, const char* method,
                                                                          const char* function) {
  // Argument 2 is a path object, fetched with the same trailing true as in castTo, and handed to
  // setPathObject or setNextPathObject as it is.
  Wrap w(L, method, function, 2, 2);
  w.kindObject(1, kFollower);
  w.kindObject(2, "VisPath_cl *");
  VantelPathFollower* f = follower(w);
  (f->*Op)(w.obj<VisPath_cl>(2, tPath, "VisPath_cl *", true));
  return 0;
}
int followerSetPathObject(lua_State* L) {
  return followerSetPath<&VantelPathFollower::setPathObject>(L, "setPathObject", "VantelPathFollower_setPathObject");
}
int followerSetNextPathObject(lua_State* L) {
  return followerSetPath<&VantelPathFollower::setNextPathObject>(L, "setNextPathObject",
                                                                 "VantelPathFollower_setNextPathObject");
}

// --- VantelHavokBuoyancy ----------------------------------------------------------------

int buoyancySetWaterPlaneZPos(lua_State* L) {
  Wrap w(L, "setWaterPlaneZPos", "VantelHavokBuoyancy_setWaterPlaneZPos", 2, 2);
  w.kindObject(1, "VantelHavokBuoyancy *");
  w.kindNumber(2);
  auto* b = w.obj<VantelHavokBuoyancy>(1, tVantelHavokBuoyancy, "VantelHavokBuoyancy *");
  // The water plane height is a single number forwarded unchanged.
  b->setWaterPlaneZPos(w.number(2));
  return 0;
}

// --- VantelAddScoreOnDie ---------------------------------------------------------------

int scoreSetFactors(lua_State* L) {
  Wrap w(L, "setFactors", "VantelAddScoreOnDie_setFactors", 4, 4);
  w.kindObject(1, "VantelAddScoreOnDie *");
  for (int i = 2; i <= 4; ++i)
    w.kindNumber(i);
  auto* c = w.obj<VantelAddScoreOnDie>(1, tVantelAddScoreOnDie, "VantelAddScoreOnDie *");
  // Each of the three factors is multiplied by 0.75 before it reaches the component: setFactors(c,
  // 4, 2, 1) passes 3, 1.5 and 0.75.
  c->setFactors(w.number(2) * 0.75f, w.number(3) * 0.75f, w.number(4) * 0.75f);
  return 0;
}

// --- VantelKIInputScriptable -------------------------------------------------------------

constexpr const char* kKi = "VantelKIInputScriptable";

// The optional fire flag of an order: read at the position after the numbers
// when the call's last argument is a boolean; true fires (1), false stops
// firing (2), absent leaves the weapon as it is (0).
int fireOption(lua_State* L, int afterNumbers) {
  // For startAt(ki, 1, 2, true) the top is argument 4, a boolean, giving 1; with false it gives 2;
  // startAt(ki, 1, 2) has a number on top and gives 0.
  if (!lua_isboolean(L, lua_gettop(L)))
    return 0;
  return lua_toboolean(L, afterNumbers) ? 1 : 2;
}

// The order's event as a script object that keeps it alive, or nil.
int pushOrderEvent(lua_State* L, VantelLUAEvent* event) {
  // Both the order wrappers and the doNothing wrapper return exactly one value, the event or nil.
  if (event)
    pushHeld(L, event, tLuaEvent);
  else
    lua_pushnil(L);
  return 1;
}

// Arguments: object, left-right and front-back values, then the optional fire flag at position 4;
// the event startAt returns goes back to the script.
int kiStartAt(lua_State* L) {
  auto* ki = self<VantelKIInputScriptable>(L, 1, tVantelKIInputScriptable, kKi);
  float leftRight = reqFloat(L, 2);
  float frontBack = reqFloat(L, 3);
  int fire = fireOption(L, 4);
  return pushOrderEvent(L, ki->startAt(leftRight, frontBack, fire));
}

// Kind picks the order type; kKiMethods instantiates it for DriveTo, DriveToNearestEnemy,
// DriveToNearestPlayer and RamNearestPlayer, all taking two direction values, a duration and the
// optional fire flag at position 5.
template <int Kind> int kiOrder(lua_State* L) {
  auto* ki = self<VantelKIInputScriptable>(L, 1, tVantelKIInputScriptable, kKi);
  float leftRight = reqFloat(L, 2);
  float frontBack = reqFloat(L, 3);
  float duration = reqFloat(L, 4);
  int fire = fireOption(L, 5);
  return pushOrderEvent(L, ki->addScriptKey(leftRight, frontBack, duration, fire, Kind));
}

// Holding the last order's place needs an order before it: a script that
// starts with doNothing gets an error, the game goes on.
int kiDoNothing(lua_State* L) {
  auto* ki = self<VantelKIInputScriptable>(L, 1, tVantelKIInputScriptable, kKi);
  float duration = reqFloat(L, 2);
  int fire = fireOption(L, 3);
  VantelLUAEvent* event = ki->doNothing(duration, fire);
  // luaL_error does not return, so pushOrderEvent below only ever receives a non-null event.
  if (!event)
    luaL_error(L, "VantelKIInputScriptable: doNothing darf nicht die erste aufgerufene Funktion auf einem Script "
                  "sein (am besten mit StartAt anfangen!)");
  return pushOrderEvent(L, event);
}

// Overrides and pause take one number, the other two take only the object.
VLUA_CALL1(kiOverrideLeftRight, VantelKIInputScriptable, overrideLeftRight)
VLUA_CALL1(kiOverrideFrontBack, VantelKIInputScriptable, overrideFrontBack)
VLUA_CALL0(kiStopOverriding, VantelKIInputScriptable, stopOverriding)
VLUA_CALL1(kiPause, VantelKIInputScriptable, pause)
VLUA_CALL0(kiDisableDeathByScreen, VantelKIInputScriptable, disableDeathByScreen)

// --- VantelLUAEvent ---------------------------------------------------------------------

int eventAndThen(lua_State* L) {
  // Only a function at the top of the stack is passed on; anything else is ignored without
  // andThen's warning, and a function attached before stays attached, because andThen, which would
  // release it, is not called.
  auto* e = self<VantelLUAEvent>(L, 1, tLuaEvent, "VantelLUAEvent");
  if (lua_isfunction(L, -1))
    e->andThen(L);
  return 0;
}

// retainEvent and releaseEvent are the retain and release hooks cLuaEvent gives the script runtime
// for event objects.
void retainEvent(void* p) {
  static_cast<VantelLUAEvent*>(p)->AddRef();
}
void releaseEvent(void* p) {
  VSmartPtr<VantelLUAEvent> last(static_cast<VantelLUAEvent*>(p));
  last->Release();
}

// --- tables ------------------------------------------------------------------------------

const VScriptClassInfo::Method kRbMethods[] = {
    {"SetGravityFactor", rbSetGravityFactor},
    {"SetCollisionLayer", rbSetCollisionLayer},
    {"SetAsleep", rbSleep<false>},
    {"WakeUp", rbSleep<true>},
};
// Each table maps the name a script calls to its wrapper; VLUA_COMPONENT_CLASS below attaches each
// table to its class.
const VScriptClassInfo::Method kStageMethods[] = {{"activateStage", stageActivate}};
const VScriptClassInfo::Method kFmodMethods[] = {
    {"start", fmodStart},         {"stop", fmodStop},         {"pause", fmodPause},
    {"unPause", fmodUnPause},     {"setVolume", fmodSetVolume}, {"setPitch", fmodSetPitch},
    {"setParameter", fmodSetParameter},
};
// EnableTorvalenDecrease maps to the false instance and DisableTorvalenDecrease to the true one.
const VScriptClassInfo::Method kPlayerMethods[] = {
    {"SetDeathCamCloseUpEnabled", playerSetDeathCam},
    {"EnableTorvalenDecrease", playerTorvalenDecrease<false>},
    {"DisableTorvalenDecrease", playerTorvalenDecrease<true>},
    {"dieTemporarilyAndReset", playerDieTemporarily},
    {"getPlayerNumber", playerGetNumber},
};
const VScriptClassInfo::Method kEventMethods[] = {{"andThen", eventAndThen}};
const VScriptClassInfo::Method kDamageableMethods[] = {
    {"addDamageEvent", dmgAddDamageEvent},   {"triggerDie", dmgTriggerDie},
    {"setCanTakeDamage", dmgSetCanTakeDamage}, {"setCanNotTakeDamage", dmgSetCanNotTakeDamage},
    {"addHealth", dmgAddHealth},
};
const VScriptClassInfo::Method kShotMethods[] = {{"shootOverTimespan", shotShootOverTimespan}, {"shoot", shotShoot}};
const VScriptClassInfo::Method kDieMethods[] = {{"triggerDie", dieTriggerDie}};
const VScriptClassInfo::Method kZoneMethods[] = {{"setDamageInterval", zoneSetDamageInterval},
                                                 {"setDamage", zoneSetDamage}};
const VScriptClassInfo::Method kNearestMethods[] = {{"execute", nearestExecute}};
const VScriptClassInfo::Method kPushMethods[] = {{"pull", pushPull}};
const VScriptClassInfo::Method kShieldMethods[] = {{"removeShield", shieldRemove}};
const VScriptClassInfo::Method kDotMethods[] = {
    {"setDamageDuration", dotSetDamageDuration}, {"setDamageInterval", dotSetDamageInterval},
    {"setDamageOverTime", dotSetDamageOverTime}, {"setParticleEffect", dotSetParticleEffect},
    {"setDamageColor", dotSetDamageColor}};
const VScriptClassInfo::Method kDespawnMethods[] = {{"SetDespawnDelay", despawnSetDelay},
                                                    {"GetDespawnDelay", despawnGetDelay}};
const VScriptClassInfo::Method kGuiScoreMethods[] = {{"StartFading", scoreStartFading}};
const VScriptClassInfo::Method kCollectableMethods[] = {{"addToVelocity", collectableAddToVelocity}};
// blendToFOV goes through the overload dispatcher, not straight to cameraBlendToFOV.
const VScriptClassInfo::Method kCameraMethods[] = {{"activate", cameraActivate}, {"blendToFOV", cameraBlendDispatch}};
const VScriptClassInfo::Method kScoreMethods[] = {{"setFactors", scoreSetFactors}};
// The four drive orders share kiOrder and differ only in the AIKeyKind argument.
const VScriptClassInfo::Method kKiMethods[] = {
    {"startAt", kiStartAt},
    {"driveTo", kiOrder<AIKeyKind::DriveTo>},
    {"driveToNearestEnemy", kiOrder<AIKeyKind::DriveToNearestEnemy>},
    {"driveToNearestPlayer", kiOrder<AIKeyKind::DriveToNearestPlayer>},
    {"ramNearestPlayer", kiOrder<AIKeyKind::RamNearestPlayer>},
    {"doNothing", kiDoNothing},
    {"overrideLeftRight", kiOverrideLeftRight},
    {"overrideFrontBack", kiOverrideFrontBack},
    {"stopOverriding", kiStopOverriding},
    {"pause", kiPause},
    {"disableDeathByScreen", kiDisableDeathByScreen},
};
// setInterpolationParams goes through the dispatcher with its three forms.
const VScriptClassInfo::Method kEasyMethods[] = {
    {"setInterpolationParams", easySetInterpolationDispatch},
    {"setUseAdditiveTransformation", easySetAdditive},
    {"setDisregardParentRotation", easySetDisregardParentRotation},
    {"setPlayOnInit", easySetPlayOnInit},
    {"setRepeatMode", easySetRepeatMode},
    {"play", easyPlay},
    {"stop", easyStop},
    {"addRotationKey", easyAddRotationKey},
    {"addPositionKey", easyAddPositionKey},
};
const VScriptClassInfo::Method kFollowerMethods[] = {
    {"addKey", followerAddKey},
    {"getPathPosition", followerGetPathPosition},
    {"getMeterToPathFactor", followerGetMeterToPathFactor},
    {"setPathPosition", followerSetPathPosition},
    {"clearKeys", followerClearKeys},
    {"setPathObject", followerSetPathObject},
    {"setNextPathObject", followerSetNextPathObject},
};

const VScriptClassInfo::Method kBuoyancyMethods[] = {
    {"setWaterPlaneZPos", buoyancySetWaterPlaneZPos},
};

// Base class names given to the class descriptions below.
const char* const kRigidBodyBase[] = {"vHavokRigidBody"};
const char* const kComponentBase[] = {"IVObjectComponent"};

} // namespace

// For VantelPlayer this defines cVantelPlayer and tVantelPlayer{"VantelPlayer *", &cVantelPlayer};
// that spelling matches the one the wrappers pass to kindObject and obj.
#define VLUA_COMPONENT_CLASS(Class, Methods, Bases)                                                              \
  const VScriptClassInfo c##Class{#Class,                                                                        \
                                  &t##Class,                                                                     \
                                  nullptr,                                                                       \
                                  nullptr,                                                                       \
                                  Methods,                                                                       \
                                  {},                                                                            \
                                  Bases,                                                                         \
                                  &fromTyped<Class>,                                                             \
                                  &retainRef<Class>,                                                             \
                                  &releaseRef<Class>};                                                           \
  VScriptTypeInfo t##Class{#Class " *", &c##Class};

// VantelHavokRigidBody lists vHavokRigidBody as base, VantelGUIScore lists no base, and
// VantelHavokImpactSensor has no methods; every other class lists IVObjectComponent.
VLUA_COMPONENT_CLASS(VantelHavokRigidBody, kRbMethods, kRigidBodyBase)
VLUA_COMPONENT_CLASS(VantelHavokImpactSensor, {}, kComponentBase)
VLUA_COMPONENT_CLASS(VantelStageScripts, kStageMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelFMODEventInstanceComponent, kFmodMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelPlayer, kPlayerMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelDamageable, kDamageableMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelShot, kShotMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelCollectable, kCollectableMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelDespawnComponent, kDespawnMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelDieOnImpact, kDieMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelCamera, kCameraMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelAddScoreOnDie, kScoreMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelKIInputScriptable, kKiMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelEasyTransform, kEasyMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelPathFollower, kFollowerMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelHavokBuoyancy, kBuoyancyMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelDamageZone, kZoneMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelDamageOverTime, kDotMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelGUIScore, kGuiScoreMethods, {})
VLUA_COMPONENT_CLASS(VantelDamageNearest, kNearestMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelPushNPullObjects, kPushMethods, kComponentBase)
VLUA_COMPONENT_CLASS(VantelShield, kShieldMethods, kComponentBase)
#undef VLUA_COMPONENT_CLASS

const VScriptClassInfo cLuaEvent{"VantelLUAEvent", &tLuaEvent, nullptr, nullptr, kEventMethods, {}, {},
                                 nullptr,          retainEvent, releaseEvent};
// cLuaEvent has no fromTyped converter and uses retainEvent and releaseEvent as hooks; tLuaEvent
// is the type that pushOrderEvent and eventAndThen use.
VScriptTypeInfo tLuaEvent{"VantelLUAEvent *", &cLuaEvent};

#define VLUA_CAST_COMMAND(Class) {#Class "_Cast", cast##Class},
// The table begins with vHavokRigidBody_Cast and then holds one entry per listed class, such as
// {"VantelPlayer_Cast", castVantelPlayer}.
const VScriptModuleInfo::Command kCastCommands[] = {
    {"vHavokRigidBody_Cast", rigidBodyCast}, VANTEL_SCRIPT_COMPONENT_CLASSES(VLUA_CAST_COMMAND)};
#undef VLUA_CAST_COMMAND
// Taken from the array size, so the count follows the class list with no manual update.
const int kCastCommandCount = static_cast<int>(sizeof(kCastCommands) / sizeof(kCastCommands[0]));

} // namespace vlua
