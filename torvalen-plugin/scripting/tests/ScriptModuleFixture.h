#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/script/VScriptLuaApi.h"
#include "engine/script/VScriptManager.h"
#include "engine/testing/VLuaChunk.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "scripting/VantelLUACallbackHelper.h"

// The script manager with the game's module open (the callback helper opens
// it when the manager builds its state), the state machine, the player
// manager and the level information, over a data folder of the test's own.
class ScriptModuleFixture : public ::testing::Test {
public:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() /
            ("script_module_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_dir / "scripts");
    Vision::File.AddDataDirectory(m_dir.c_str());
    Vision::Error.setEchoToStderr(false);
    m_sink = Vision::Error.addSink([this](VisError_cl::Level level, const std::string& text) {
      if (level == VisError_cl::Level::Warning)
        warnings.push_back(text);
    });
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
    Vision::Error.removeSink(m_sink);
    Vision::Error.setEchoToStderr(true);
    Vision::File.RemoveDataDirectory(m_dir.c_str());
    std::filesystem::remove_all(m_dir);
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

  std::string writeScript(const std::string& name, const std::string& text) {
    std::ofstream(m_dir / "scripts" / name) << text;
    return "scripts/" + name;
  }

  bool sawWarning(const std::string& part) const {
    for (const std::string& w : warnings) {
      if (w.find(part) != std::string::npos)
        return true;
    }
    return false;
  }

  VantelStateMachine states;
  VantelLevelInfoManager levelInfo;
  VantelPlayerManager playerManager;
  VScriptManager scripts;
  lua_State* L = nullptr;
  std::vector<std::string> warnings;

private:
  std::filesystem::path m_dir;
  int m_sink = 0;
};
