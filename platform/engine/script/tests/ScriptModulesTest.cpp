/*
 * Tests that a module opened from the OnRegisterScriptFunctions callback shares one type list with
 * the engine's script module, and that engine start-up and shutdown create and remove the script
 * manager. The Registrar is hooked up before the fixture's own SetUp, so the callback is already
 * in place when the manager raises it, and it opens the "Game" module into the master state. Each
 * case then evaluates a Lua expression through eval, which turns its result into a string. A
 * separate test checks which standard libraries the master state exposes.
 */
#include <gtest/gtest.h>

#include "ScriptHostFixture.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/math/hkvVec3.h"
#include "engine/script/IVScriptManager.h"
#include "engine/script/VScriptLuaApi.h"
#include "engine/script/VScriptRuntime.h"

// A game-style module opened from OnRegisterScriptFunctions. It declares the
// engine's types "hkvVec3 *" (without class) and "VisTypedEngineObject_cl *"
// (with the class VisTypedEngineObject_cl and one method), so vectors it makes
// get the engine module's metatable and entities get its method.
namespace {
// Declared ahead because the class info and the functions below refer to these type infos before
// they are defined.
extern VScriptTypeInfo tGameVec, tGameEngineObject;

int makeVector(lua_State* L) {
  VScriptRuntime::pushObject(L, new hkvVec3(7, 8, 9), tGameVec, true);
  return 1;
}
int vectorSum(lua_State* L) {
  hkvVec3 v;
  if (!LUA_GetValue(L, 2, v)) // global-function convention: parameters from position 2
    return luaL_argerror(L, 3, "Expected hkvVec3");
  VScriptRuntime::pushFloat(L, v.x + v.y + v.z);
  return 1;
}
int engineObjectKind(lua_State* L) {
  void* p = nullptr;
  // allowNil is false, so nil is refused like any wrong type; argError ends the call with an error
  // naming the function.
  if (!VScriptRuntime::toObject(L, 1, tGameEngineObject, &p, false))
    VScriptRuntime::argError(L, "VisTypedEngineObject_cl_Kind", 1, "VisTypedEngineObject_cl *");
  lua_pushstring(L, static_cast<VisTypedEngineObject_cl*>(p)->GetTypeName());
  return 1;
}
const VScriptClassInfo::Method kEngineObjectMethods[] = {{"Kind", engineObjectKind}};
// Fields are name, type, constructor, deleter and methods; with no constructor or deleter, scripts
// cannot create these objects.
const VScriptClassInfo cGameEngineObject{"VisTypedEngineObject_cl", &tGameEngineObject, nullptr, nullptr,
                                         kEngineObjectMethods};
// No class is given, so vectors pushed with this type use the metatable that the engine module set
// up for the same type name.
VScriptTypeInfo tGameVec{"hkvVec3 *"};
VScriptTypeInfo tGameEngineObject{"VisTypedEngineObject_cl *", &cGameEngineObject};
VScriptTypeInfo* const kTypes[] = {&tGameVec, &tGameEngineObject};
const VScriptModuleInfo::Command kCommands[] = {{"MakeVector", makeVector}, {"VectorSum", vectorSum}};
const VScriptClassInfo* const kClasses[] = {&cGameEngineObject};
// Module fields are name, types, commands, variables (none here) and classes.
const VScriptModuleInfo kGameModule{"Game", kTypes, kCommands, {}, kClasses};

struct Registrar : IVisCallbackHandler_cl {
  int calls = 0;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    ASSERT_NE(data, nullptr);
    // The handler may receive other callbacks; only the script registration callback opens the
    // module.
    if (data->m_pSender != &IVScriptManager::OnRegisterScriptFunctions)
      return;
    ++calls;
    IVScriptManager* manager = Vision::GetScriptManager();
    ASSERT_NE(manager, nullptr);
    VScriptRuntime::openModule(manager->GetMasterState(), kGameModule);
  }
};
} // namespace

class ScriptModulesTest : public ScriptHostFixture {
protected:
  void SetUp() override {
    // Registered before the base SetUp so that the callback is present when the manager is brought
    // up; the test expects exactly one call.
    IVScriptManager::OnRegisterScriptFunctions.RegisterCallback(&registrar);
    ScriptHostFixture::SetUp();
  }
  void TearDown() override {
    ScriptHostFixture::TearDown();
    // Deregistered after the base TearDown, so the callback list never keeps a pointer to this
    // member once the fixture is gone.
    IVScriptManager::OnRegisterScriptFunctions.DeregisterCallback(&registrar);
  }
  std::string eval(const char* expr) {
    lua_State* L = manager.GetMasterState();
    // Wrapping the expression in tostring makes every result comparable as text, e.g.
    // "Game.MakeVector().y" yields "8".
    std::string code = std::string("return tostring(") + expr + ")";
    if (luaL_dostring(L, code.c_str()) != 0) {
      // The message is copied before lua_settop, because the string Lua returns is only valid
      // while the value stays on the stack.
      std::string err = lua_tostring(L, -1);
      lua_settop(L, 0);
      return "error: " + err;
    }
    std::string result = lua_tostring(L, -1);
    lua_settop(L, 0);
    return result;
  }
  Registrar registrar;
};

TEST_F(ScriptModulesTest, ModulesShareOneTypeListWithTheEngineModule) {
  EXPECT_EQ(registrar.calls, 1);
  VisBaseEntity_cl* e = entity("e");
  lua_State* L = manager.GetMasterState();
  // Pushes the entity through the engine's proxy path, so it gets the engine entity methods as
  // well as the game base-class method.
  LUA_PushObjectProxy(L, e);
  lua_setglobal(L, "e");
  struct Case {
    const char* expr;
    const char* expected;
  } cases[] = {
      // A vector made by the game module is an engine vector.
      {"Game.MakeVector()", "hkvVec3(7, 8, 9)"},
      {"Game.MakeVector().y", "8"},
      {"Game.MakeVector() + Vision.hkvVec3(1, 1, 1)", "hkvVec3(8, 9, 10)"},
      // The game module reads engine vectors.
      {"Game:VectorSum(Vision.hkvVec3(1, 2, 3))", "6"},
      {"select(2, pcall(Game.VectorSum, Game, 5))", "bad argument #3 to '?' (Expected hkvVec3)"},
      // Entities have the engine module's methods and those of their base
      // class from the game module; the game's type accepts them.
      {"e:GetKey()", "e"},
      {"e:Kind()", "VisBaseEntity_cl"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eval(c.expr), c.expected) << c.expr;
}

TEST(ScriptServiceTest, TheEngineBringsTheScriptManagerUpAndDown) {
  // No manager exists before Vision::Init.
  EXPECT_EQ(Vision::GetScriptManager(), nullptr);
  ASSERT_TRUE(Vision::Init(VisAppConfig_cl()));
  IVScriptManager* manager = Vision::GetScriptManager();
  ASSERT_NE(manager, nullptr);
  lua_State* L = manager->GetMasterState();
  ASSERT_NE(L, nullptr);
  // The chunk is true only if io, os, debug and package are absent while string, coroutine and the
  // engine's Vision table are present.
  ASSERT_EQ(luaL_dostring(L, "return io == nil and os == nil and debug == nil and package == nil and "
                             "type(string.format) == 'function' and type(coroutine.create) == 'function' and "
                             "type(Vision.hkvVec3) == 'function'"),
            0);
  EXPECT_TRUE(lua_toboolean(L, -1));
  lua_settop(L, 0);
  // After DeInit the manager pointer is cleared again.
  Vision::DeInit();
  EXPECT_EQ(Vision::GetScriptManager(), nullptr);
}
