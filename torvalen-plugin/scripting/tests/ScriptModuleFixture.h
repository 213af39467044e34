#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/Vision.h"
#include "engine/script/VScriptLuaApi.h"
#include "engine/script/VScriptManager.h"
#include "engine/testing/VLuaChunk.h"
#include "engine/testing/VScriptFolderTest.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "scripting/VantelLUACallbackHelper.h"

// The script manager with the game's module open (the callback helper opens
// it when the manager builds its state), the state machine, the player
// manager and the level information, over a data folder of the test's own.
class ScriptModuleFixture : public VScriptFolderTest {
public:
  ScriptModuleFixture() : VScriptFolderTest("script_module_") {}

  void SetUp() override {
    VScriptFolderTest::SetUp();
    VantelStateMachine::sGlobalManager = &states;
    VantelLevelInfoManager::sGlobalManager = &levelInfo;
    VantelPlayerManager::sGlobalManager = &playerManager;
    VantelLUACallbackHelper::createGlobalManager();
    ASSERT_TRUE(scripts.init());
    L = scripts.GetMasterState();
  }

  void TearDown() override {
    Vision::DeInitWorld();
    scripts.deInit();
    delete VantelLUACallbackHelper::sGlobalManager;
    VantelLUACallbackHelper::sGlobalManager = nullptr;
    VantelStateMachine::sGlobalManager = nullptr;
    VantelLevelInfoManager::sGlobalManager = nullptr;
    VantelPlayerManager::sGlobalManager = nullptr;
    VScriptFolderTest::TearDown();
  }

  // Runs a chunk; "" when it ran, else the error message.
  std::string run(const std::string& code) { return runLuaChunk(L, code); }

  // The values of an expression list, tostring'd and joined by ",", or
  // "error: <message>".
  std::string eval(const std::string& expr) {
    std::string code = "local function pack(...) return select('#', ...), {...} end "
                       "local n, t = pack(" + expr + ") "
                       "local s = {} for i = 1, n do s[i] = tostring(t[i]) end "
                       "__result = table.concat(s, ',')";
    std::string error = run(code);
    if (!error.empty())
      return "error: " + error;
    lua_getglobal(L, "__result");
    std::string value = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return value;
  }

  // Makes an engine object a script global (through the engine's proxy).
  void setGlobal(const char* name, VTypedObject* object) {
    LUA_PushObjectProxy(L, object);
    lua_setglobal(L, name);
  }

  VantelBaseEntity* entity(const char* key = "e") {
    auto* e = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
    e->SetEntityKey(key);
    return e;
  }

  VantelStateMachine states;
  VantelLevelInfoManager levelInfo;
  VantelPlayerManager playerManager;
  VScriptManager scripts;
  lua_State* L = nullptr;
};
