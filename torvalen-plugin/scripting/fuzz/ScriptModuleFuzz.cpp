// Feeds random call sequences of the game's script module (global
// functions, class methods and casts) with random arguments; every call must
// end as a result or a script error, never crash the program.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <lua.hpp>

#include "engine/Vision.h"
#include "engine/math/hkvVec3.h"
#include "engine/script/VScriptLuaApi.h"
#include "engine/script/VScriptManager.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelStateMachine.h"
#include "physics/binding/vHavokRigidBody.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "scripting/VantelLUACallbackHelper.h"
#include "scripting/VantelStageScripts.h"

namespace {

// Created once per process and never destroyed, so the global manager pointers set here stay valid
// for every input; scripts.init runs after the managers are installed.
struct Host {
  VantelStateMachine states;
  VantelLevelInfoManager levelInfo;
  VantelPlayerManager players;
  VScriptManager scripts;
  Host() {
    // Keeps engine warnings off stderr, since the inputs provoke script errors by design.
    Vision::Error.setEchoToStderr(false);
    VantelStateMachine::sGlobalManager = &states;
    VantelLevelInfoManager::sGlobalManager = &levelInfo;
    VantelPlayerManager::sGlobalManager = &players;
    VantelLUACallbackHelper::createGlobalManager();
    scripts.init();
  }
};

// Module functions and methods the sequences pick from ("G." a global
// function in the method form, "M." a method of one of the objects, "F." a
// plain module function).
const char* const kCalls[] = {
    "G.TriggerSound", "G.TriggerMusicCue", "G.SetMusicParameter", "G.SetCurrentLevelMusic", "G.SetBossHUDStage",
    "G.SetState", "G.UnSetState", "G.AddGold", "G.AddPlayerMessage", "G.SetSubtitle", "G.AddSlide", "G.AddScore",
    "G.AddHealth", "G.SetAutoResetParameters", "G.GetWorldPosAndOrientation", "G.GetSectorInterpolation",
    "G.GetDifficulty", "G.RelativeFrontBackToAbsolute", "G.Rumble", "G.StopRumble", "G.AddToEnemyCounter",
    "G.ResetLevelTimer", "G.ResetPlayer", "G.GetPlayer", "G.CamShake", "G.PrintScores", "G.TriggerOutro",
    "G.ToMainMenu", "G.CreateSphereDamageZone", "G.Wallmark", "G.SetDOFFocusPoint",
    "F.VantelStateToString", "F.vHavokRigidBody_Cast", "F.VantelStageScripts_Cast", "F.VantelPlayer_Cast",
    "F.VantelHavokRigidBody_Cast", "F.VColorRef",
    "M.GetProperties", "M.GetProperty", "M.SetProperty", "M.GetPropertyType", "M.GetNumProperties", "M.GetType",
    "M.AddComponentOfType", "M.GetComponentOfType", "M.GetComponentOfBaseType", "M.AddComponent",
    "M.RemoveComponent", "M.RemoveComponentOfType", "M.AddTriggerTarget", "M.GetOwner", "M.SetOwner",
    "M.GetComponentID", "M.SetComponentName", "M.GetComponentName", "M.CanAttachToObject", "M.activateStage",
    "M.InitBox", "M.InitSphere", "M.InitCapsule", "M.InitFromFile", "M.SetMotionType", "M.DropToFloor",
    "M.SetPosition", "M.SetDebugColor", "M.SetMass", "M.GetLinearVelocity", "M.SetCollisionInfo", "M.ApplyForce",
    "M.SetDespawnDelay", "M.GetDespawnDelay", "M.addDamageEvent", "M.triggerDie", "M.setCanNotTakeDamage",
    "M.addHealth", "M.blendToFOV", "M.shoot", "M.shootOverTimespan", "M.addToVelocity", "M.setFactors",
    "F.VantelDamageable_Cast", "F.VantelCamera_Cast", "G.InterpolateToPlayerCam", "G.InterpolateCamTo",
    "M.SetRGBA", "M.Lerp", "M.Clone", "M.__add", "M.__mul", "M.__concat", "M.__tostring", "M.__eq", "M.andThen",
};
// Modulus that maps any byte onto a call name.
constexpr int kCallCount = sizeof(kCalls) / sizeof(kCalls[0]);
// Names of the Lua globals set up per input: e the entity, s the stage component, b the rigid
// body, d the damageable, c a colour, v a vector.
const char* const kObjects[] = {"e", "s", "b", "c", "v", "d"};
// Strings an argument may take: type and property names the module uses, an unknown type name, and
// edge cases such as the empty string.
const char* const kStrings[] = {"", "VantelStageScripts", "vHavokRigidBody", "VScriptComponent", "NoSuchType",
                                "Havok_Mass", "Shape_BoxSize", "Shape_File", "Debug_Render", "x.vprefab",
                                "PlayerVehicle", "stages", "%s%s%n", "VantelDamageable",
                                "VantelDespawnComponent", "VantelAddScoreOnDie", "VantelCollectable"};

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
  bool done() const { return pos >= size; }
  // Past the end, byte() returns 0 instead of reading on, so a short input still decodes
  // completely, with zeros.
  std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
};

void pushArgument(lua_State* L, Reader& r) {
  // One byte picks the kind and most kinds take one more byte for the value: 0 nil, 1 a listed
  // number, 2 a signed byte, 3 a string, 4 a boolean, 5 an empty table, 6 the print function, 7 to
  // 9 one of the objects. For example, bytes 7, 2 push b.
  switch (r.byte() % 10) {
  case 0:
    lua_pushnil(L);
    break;
  case 1: {
    // Zero, signs, a fraction, NaN, values far outside any range, and numbers around byte limits.
    static const double numbers[] = {0, 1, -1, 2.5, 71, 72, 4, 1e30, -1e30, 0.0 / 0.0, 5, 255, 300, -300};
    lua_pushnumber(L, numbers[r.byte() % (sizeof(numbers) / sizeof(numbers[0]))]);
    break;
  }
  case 2:
    // The signed cast spreads the byte over -128 to 127.
    lua_pushnumber(L, static_cast<std::int8_t>(r.byte()));
    break;
  case 3:
    lua_pushstring(L, kStrings[r.byte() % (sizeof(kStrings) / sizeof(kStrings[0]))]);
    break;
  case 4:
    lua_pushboolean(L, r.byte() & 1);
    break;
  case 5:
    lua_newtable(L);
    break;
  case 6:
    lua_getglobal(L, "print");
    break;
  default:
    lua_getglobal(L, kObjects[r.byte() % (sizeof(kObjects) / sizeof(kObjects[0]))]);
    break;
  }
}

void runSequence(lua_State* L, Reader& r) {
  int calls = 0;
  // At most 32 calls per input bound the run time, whatever the input length.
  while (!r.done() && calls++ < 32) {
    const char* call = kCalls[r.byte() % kCallCount];
    // Saved so the stack can be restored after each call, whether it ended in a result or an
    // error.
    int top = lua_gettop(L);
    // The function is looked up by a Lua helper, so that a lookup on an odd
    // value is a script error too.
    lua_getglobal(L, "__call");
    lua_pushstring(L, call);
    // Only method calls use a byte for the receiver; G and F calls pass nil as obj.
    if (call[0] == 'M')
      lua_getglobal(L, kObjects[r.byte() % (sizeof(kObjects) / sizeof(kObjects[0]))]);
    else
      lua_pushnil(L);
    // Gives 0 to 7 arguments, e.g. byte 11 gives 3; pcall then gets the name and receiver plus
    // these.
    int args = r.byte() % 8;
    for (int i = 0; i < args; ++i)
      pushArgument(L, r);
    // Errors are expected and ignored; the protected call turns each one into a return code.
    lua_pcall(L, 2 + args, 0, 0);
    lua_settop(L, top);
    // A full collection after about one call in eight lets proxies be collected in the middle of a
    // sequence.
    if (r.byte() % 8 == 0)
      lua_gc(L, LUA_GCCOLLECT, 0);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Host* host = new Host();
  lua_State* L = host->scripts.GetMasterState();
  // Without a master state nothing can be called, so the input is skipped.
  if (!L)
    return 0;
  static bool prepared = false;
  // __call is defined once, on the first input, and stays in the state for later ones.
  if (!prepared) {
    prepared = true;
    luaL_dostring(L, "function __call(what, obj, ...)\n"
                     "  local kind, name = what:sub(1, 1), what:sub(3)\n"
                     "  if kind == 'G' then return Vantel[name](Vantel, ...) end\n"
                     "  if kind == 'F' then return Vantel[name](...) end\n"
                     "  return obj[name](obj, ...)\n"
                     "end\n");
  }
  // Each input gets a fresh entity with a stage component and a rigid body, both exposed to Lua as
  // proxies.
  auto* e = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
  auto* stages = new VantelStageScripts();
  e->AddComponent(stages);
  auto* body = new vHavokRigidBody();
  e->AddComponent(body);
  LUA_PushObjectProxy(L, e);
  lua_setglobal(L, "e");
  LUA_PushObjectProxy(L, stages);
  lua_setglobal(L, "s");
  LUA_PushObjectProxy(L, body);
  lua_setglobal(L, "b");
  // d, c and v are built through Lua itself, so their creation goes through the same bindings the
  // sequence calls.
  luaL_dostring(L, "d = e:AddComponentOfType('VantelDamageable')");
  luaL_dostring(L, "c = Vantel.VColorRef(1, 2, 3, 4) v = Vision.hkvVec3(1, 2, 3)");

  Reader r{data, size};
  runSequence(L, r);

  // Drops every Lua reference and collects before Vision::DeInitWorld, so no proxy from this input
  // outlives the objects it points to.
  luaL_dostring(L, "e, s, b, c, v, d = nil, nil, nil, nil, nil, nil");
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  Vision::DeInitWorld();
  return 0;
}
