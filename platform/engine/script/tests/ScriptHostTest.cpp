/*
 * Runs the script host end to end on a manager started for each test over a temporary data
 * directory. Entities get script components from files written there, and each test calls into the
 * entities' instances with format strings, reads results back, and counts the engine warnings and
 * log messages these calls leave. Other tests drive the manager's master Lua state directly,
 * through the LUA_ helpers and the engine module's vectors, entities and paths, and check that the
 * caller's stack is left as it was. Frames are simulated by triggering the scene-update callback,
 * and scenes by unloading through the scene manager.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ScriptHostFixture.h"
#include "engine/core/VString.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/math/hkvVec3.h"
#include "engine/scene/VisPath_cl.h"
#include "engine/scene/VisSceneManager_cl.h"
#include "engine/script/IVScriptManager.h"
#include "engine/script/VScriptLuaApi.h"
#include "engine/script/VScriptProxyCreationDataObject.h"
#include "engine/script/VScriptRuntime.h"

namespace {
// Describes every argument it gets: "<swig_type>:<value>", comma-separated;
// entities by their key, vectors by their text form.
const char* kDescribeScript = R"(
local function describe(v)
  local t = swig_type(v)
  if t == "VisBaseEntity_cl *" then return t .. ":" .. v:GetKey() end
  return t .. ":" .. tostring(v)
end
function Describe(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[#parts + 1] = describe(select(i, ...)) end
  lastCall = table.concat(parts, ",")
  return lastCall
end
function FortyTwo() return 42, 2.5, true, "text" end
function Nothing() end
)";
} // namespace

using ScriptHostTest = ScriptHostFixture;

// An entity's script gets calls with every argument format.
TEST_F(ScriptHostTest, CallsPassEveryArgumentFormat) {
  // Describe tags each argument with swig_type, so each expected string shows both the value a
  // format letter sends and the script type it arrives as.
  VisBaseEntity_cl* self = entity("self", writeScript("describe.lua", kDescribeScript));
  VisBaseEntity_cl* other = entity("other");
  IVScriptInstance* script = instanceOf(self);
  ASSERT_NE(script, nullptr);
  VString text;
  // Each case pairs one format with its call; the "f" case given the double 0.1 shows narrowing:
  // 0.1 as a 32-bit float is slightly above 0.1, and tostring's 14 significant digits print it as
  // 0.10000000149012. In the impact case, '*' adds the instance's own entity as the first
  // argument, so the description starts with self.
  struct Case {
    const char* format;
    std::function<bool()> call;
    const char* expected;
  } cases[] = {
      {"*", [&] { return script->CallFunction("Describe", "*>s", &text); }, "VisBaseEntity_cl *:self"},
      {"i", [&] { return script->CallFunction("Describe", "i>s", 7, &text); }, "number:7"},
      {"f", [&] { return script->CallFunction("Describe", "f>s", 2.5f, &text); }, "number:2.5"},
      {"f (a 32-bit float)", [&] { return script->CallFunction("Describe", "f>s", 0.1, &text); },
       "number:0.10000000149012"},
      {"s", [&] { return script->CallFunction("Describe", "s>s", "abc", &text); }, "string:abc"},
      {"s null",
       [&] { return script->CallFunction("Describe", "s>s", static_cast<const char*>(nullptr), &text); },
       "nil:nil"},
      {"b", [&] { return script->CallFunction("Describe", "bb>s", true, false, &text); },
       "boolean:true,boolean:false"},
      {"o", [&] { return script->CallFunction("Describe", "o>s", other, &text); },
       "VisBaseEntity_cl *:other"},
      {"o null", [&] { return script->CallFunction("Describe", "o>s", nullptr, &text); }, "nil:nil"},
      {"v", [&] { return script->CallFunction("Describe", "v>s", hkvVec3(1, 2, 3), &text); },
       "hkvVec3 *:hkvVec3(1, 2, 3)"},
      {"*offf (impact)",
       [&] { return script->CallFunction("Describe", "*offf>s", other, 1.0f, 2.0f, 3.0f, &text); },
       "VisBaseEntity_cl *:self,VisBaseEntity_cl *:other,number:1,number:2,number:3"},
  };
  for (const Case& c : cases) {
    // Cleared before each call so that a call that writes no result cannot pass by showing the
    // previous case's text.
    text = "";
    EXPECT_TRUE(c.call()) << c.format;
    EXPECT_STREQ(text.AsChar(), c.expected) << c.format;
  }
  // None of these formats should warn, including the null string and null object, which arrive as
  // nil.
  EXPECT_TRUE(warnings.empty());
}

TEST_F(ScriptHostTest, ResultsAfterTheArrow) {
  VisBaseEntity_cl* self = entity("self", writeScript("describe.lua", kDescribeScript));
  IVScriptInstance* script = instanceOf(self);
  ASSERT_NE(script, nullptr);
  int i = 0;
  float f = 0;
  bool b = false;
  VString s;
  // FortyTwo returns 42, 2.5, true and "text"; the letters after '>' take them in order into int,
  // float, bool and string.
  EXPECT_TRUE(script->CallFunction("FortyTwo", ">ifbs", &i, &f, &b, &s));
  EXPECT_EQ(i, 42);
  EXPECT_FLOAT_EQ(f, 2.5f);
  EXPECT_TRUE(b);
  EXPECT_STREQ(s.AsChar(), "text");
  // Results the script does not give leave the variables alone ('b' reads nil as false).
  i = 5;
  f = 6;
  s = "kept";
  b = true;
  // The letters are in a different order here, so 'b' comes last, and it still becomes false when
  // the script returns nothing.
  EXPECT_TRUE(script->CallFunction("Nothing", ">ifsb", &i, &f, &s, &b));
  EXPECT_EQ(i, 5);
  EXPECT_FLOAT_EQ(f, 6);
  EXPECT_STREQ(s.AsChar(), "kept");
  EXPECT_FALSE(b);
  // Mismatched result kinds are left alone too.
  EXPECT_TRUE(script->CallFunction("FortyTwo", ">sf", &s, &f));
  EXPECT_STREQ(s.AsChar(), "42"); // numbers read as strings
  // 'f' reads the second result, 2.5, which is a number, so f changes from 6 to 2.5.
  EXPECT_FLOAT_EQ(f, 2.5f);
}

TEST_F(ScriptHostTest, MissingFunctionsAndFormatsThatDoNotFit) {
  VisBaseEntity_cl* self = entity("self", writeScript("describe.lua", kDescribeScript));
  IVScriptInstance* script = instanceOf(self);
  ASSERT_NE(script, nullptr);
  // HasFunction answers only for functions the script itself defined.
  EXPECT_TRUE(script->HasFunction("Describe"));
  EXPECT_FALSE(script->HasFunction("OnInit"));
  EXPECT_FALSE(script->HasFunction("print")); // globals are not the script's functions
  // Describe has not run in this instance, so lastCall is unset; once set, it holds a string, not
  // a function.
  EXPECT_FALSE(script->HasFunction("lastCall"));
  // A missing function makes the call return false.
  EXPECT_FALSE(script->CallFunction("OnInit", "*"));
  EXPECT_TRUE(warnings.empty()); // a missing function is quiet

  // Each case is a format that does not fit its arguments: one letter with too few values, one
  // value too many, a float where 'i' wants an int, an int where 'o' wants an object, an unknown
  // letter, and a plain value where '>i' wants a pointer to write to. Each must fail with exactly
  // one warning.
  struct Case {
    const char* what;
    std::function<bool()> call;
  } cases[] = {
      {"too few", [&] { return script->CallFunction("Describe", "if", 1); }},
      {"too many", [&] { return script->CallFunction("Describe", "i", 1, 2); }},
      {"float for int", [&] { return script->CallFunction("Describe", "i", 1.5f); }},
      {"int for object", [&] { return script->CallFunction("Describe", "o", 1); }},
      {"unknown letter", [&] { return script->CallFunction("Describe", "q", 1); }},
      {"value for result", [&] { return script->CallFunction("Describe", ">i", 1); }},
  };
  for (const Case& c : cases) {
    warnings.clear();
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(warnings.size(), 1u) << c.what;
  }
  // Nothing of these calls reached the script.
  EXPECT_TRUE(script->CallFunction("Describe", "i", 9));
  lua_State* L = manager.GetMasterState();
  // An empty master stack shows that none of the failed calls left anything pushed.
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptHostTest, ScriptErrorsAreReportedWithFileAndLineAndTheGameGoesOn) {
  std::string file = writeScript("errors.lua", "function Fail()\n"
                                               "  local t = nil\n"
                                               "  return t.field\n"
                                               "end\n"
                                               "function Raise() error('custom') end\n"
                                               "function BadArgument(self)\n"
                                               "\n"
                                               "  self:SetPosition(1)\n"
                                               "end\n"
                                               "function Fine() return 1 end\n");
  VisBaseEntity_cl* self = entity("self", file);
  IVScriptInstance* script = instanceOf(self);
  ASSERT_NE(script, nullptr);
  // Each warning must give the file and line of the error and also name the called function as
  // "calling '<name>'".
  struct Case {
    const char* function;
    const char* format;
    const char* where;
  } cases[] = {
      {"Fail", "", "scripts/errors.lua:3:"},
      {"Raise", "", "scripts/errors.lua:5: custom"},
      {"BadArgument", "*",
       "scripts/errors.lua:8: Error in VisBaseEntity_cl_SetPosition (arg 2), expected 'hkvVec3 *' got "
       "'number'"},
  };
  for (const Case& c : cases) {
    warnings.clear();
    EXPECT_FALSE(script->CallFunction(c.function, c.format)) << c.function;
    ASSERT_EQ(warnings.size(), 1u) << c.function;
    EXPECT_NE(warnings[0].find(c.where), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(std::string("calling '") + c.function + "'"), std::string::npos)
        << warnings[0];
  }
  // After three failing calls, the instance still runs and returns results.
  int one = 0;
  EXPECT_TRUE(script->CallFunction("Fine", ">i", &one));
  EXPECT_EQ(one, 1);
  EXPECT_EQ(lua_gettop(manager.GetMasterState()), 0);
}

TEST_F(ScriptHostTest, FilesThatFailGiveNoInstance) {
  struct Case {
    const char* name;
    const char* text;
    const char* warning;
    // The default of 0 means the file is written as given.
    std::int64_t paddedTo = 0; // the text followed by zeros up to this length
  } cases[] = {
      {"syntax.lua", "function Broken(\n  x = \nend\n",
       "Script 'scripts/syntax.lua' failed to load: scripts/syntax.lua:2:"},
      {"runtime.lua", "local x = nil\nx.y = 1\n",
       "Script 'scripts/runtime.lua' failed to load: scripts/runtime.lua:2:"},
      {"missing.lua", nullptr, "Script file 'scripts/missing.lua' not found"},
      {"padded.lua", "function Fine() end\n",
       "Script file 'scripts/padded.lua' cannot be read (1048577 bytes, more than the limit of 1 MiB)",
       (std::int64_t(1) << 20) + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings.clear();
    // The missing case has no text, so no file is written and its data path is built by hand.
    std::string file = c.text ? writeScript(c.name, c.text) : std::string("scripts/") + c.name;
    VString path;
    // Grows the file to 2^20 + 1 = 1048577 bytes, one byte above the 1 MiB limit that the warning
    // states.
    if (c.paddedTo > 0 && Vision::File.ResolvePath(file.c_str(), path))
      std::filesystem::resize_file(path.AsChar(), std::uintmax_t(c.paddedTo));
    const std::int64_t before = Vision::File.GetBytesRead();
    VisBaseEntity_cl* e = entity(c.name, file);
    EXPECT_EQ(instanceOf(e), nullptr);
    // A file above the limit is refused unread; others are read once.
    const std::int64_t read = c.text && !c.paddedTo ? std::int64_t(std::strlen(c.text)) : 0;
    // Syntax and runtime cases read exactly their text's length; the missing and oversized cases
    // read 0 bytes.
    EXPECT_EQ(Vision::File.GetBytesRead() - before, read);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
  }
}

// The components of a level mostly run the level's one script: a file is
// read once while a scene is loaded, whatever the number of instances and
// includes that use it, and once more after the scene is unloaded. A file
// refused for its size is reported once.
TEST_F(ScriptHostTest, AScriptFileIsReadOncePerScene) {
  const std::string shared = "function Shared() return 'shared' end\n";
  writeScript("shared.lua", shared);
  const std::string level =
      "Vision.Include('scripts/shared.lua')\nfunction Name(self) return self:GetKey() end\n";
  const std::string file = writeScript("level.lua", level);
  const std::string huge = writeScript("huge.lua", "function Fine() end\n");
  VString hugePath;
  ASSERT_TRUE(Vision::File.ResolvePath(huge.c_str(), hugePath));
  std::filesystem::resize_file(hugePath.AsChar(), (std::uintmax_t(1) << 20) + 1);
  // Level includes shared, so each scene should read exactly these two files' bytes, however many
  // entities use them.
  const std::int64_t once = std::int64_t(shared.size() + level.size());
  for (int scene = 0; scene < 2; ++scene) {
    SCOPED_TRACE(scene);
    warnings.clear();
    const std::int64_t before = Vision::File.GetBytesRead();
    std::vector<VisBaseEntity_cl*> entities;
    for (int i = 0; i < 15; ++i)
      entities.push_back(entity(("unit" + std::to_string(i)).c_str(), i == 7 ? "scripts/Level.LUA" : file));
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(instanceOf(entity("huge", huge)), nullptr);
    // Fifteen instances and their includes add up to a single read of level and shared.
    EXPECT_EQ(Vision::File.GetBytesRead() - before, once);
    for (VisBaseEntity_cl* e : entities) {
      VString key;
      ASSERT_TRUE(instanceOf(e) && instanceOf(e)->CallFunction("Name", "*>s", &key));
      EXPECT_STREQ(key.AsChar(), e->GetEntityKey());
      ASSERT_TRUE(instanceOf(e)->CallFunction("Shared", ">s", &key));
      EXPECT_STREQ(key.AsChar(), "shared");
    }
    // One warning despite three attempts on the oversized file; the warnings are cleared at the
    // start of each scene.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(
        warnings[0].find("'scripts/huge.lua' cannot be read (1048577 bytes, more than the limit of 1 MiB)"),
        std::string::npos)
        << warnings[0];
    // After this unload, the second pass expects the same bytes and the same warning again.
    Vision::GetSceneManager().UnloadScene();
  }
}

TEST_F(ScriptHostTest, EveryEntityHasItsOwnInstance) {
  std::string file =
      writeScript("counter.lua", "count = 0\nfunction Inc() count = count + 1 return count end\n");
  VisBaseEntity_cl* a = entity("a", file);
  VisBaseEntity_cl* b = entity("b", file);
  int n = 0;
  // Two calls on a's instance raise its count to 2, while b's first call gives 1, so each instance
  // has its own globals.
  instanceOf(a)->CallFunction("Inc", ">i", &n);
  instanceOf(a)->CallFunction("Inc", ">i", &n);
  EXPECT_EQ(n, 2);
  instanceOf(b)->CallFunction("Inc", ">i", &n);
  EXPECT_EQ(n, 1);
  lua_getglobal(manager.GetMasterState(), "count"); // script globals stay in the instance
  EXPECT_TRUE(lua_isnil(manager.GetMasterState(), -1));
  lua_pop(manager.GetMasterState(), 1);
}

TEST_F(ScriptHostTest, ScriptComponentFollowsItsEntity) {
  std::string file = writeScript("a.lua", "function Name() return 'a' end\n");
  std::string other = writeScript("b.lua", "function Name() return 'b' end\n");
  VisBaseEntity_cl* e = entity("e", file);
  auto* component = VScriptComponent::GetScriptComponent(e);
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(e->GetScriptComponent(), component);

  // A second script component is refused.
  auto* second = new VScriptComponent();
  // AddComponent returns 0 to refuse a second script component, and the entity does not take
  // ownership, so the test deletes it.
  EXPECT_EQ(e->AddComponent(second), 0);
  delete second;

  VString name;
  // Changing the file of an attached component replaces the entity's instance with one running
  // b.lua.
  component->SetScriptFile(other.c_str());
  instanceOf(e)->CallFunction("Name", ">s", &name);
  EXPECT_STREQ(name.AsChar(), "b");

  // The smart pointer keeps the instance alive after the component is removed, so its owner can
  // still be checked.
  VSmartPtr<IVScriptInstance> kept = instanceOf(e);
  EXPECT_EQ(e->RemoveComponent(component), 1);
  EXPECT_EQ(e->GetScriptComponent(), nullptr);
  EXPECT_EQ(instanceOf(e), nullptr);
  EXPECT_EQ(kept->GetOwner(), nullptr); // an instance kept by others no longer names the entity

  // Only entities take script components.
  auto* onComponent = new VScriptComponent();
  VString reason;
  // Given another component as the target, the check fails and fills in the reason.
  EXPECT_FALSE(onComponent->CanAttachToObject(onComponent, reason));
  EXPECT_STREQ(reason.AsChar(), "VScriptComponent can only be attached to entities");
  delete onComponent;
}

TEST_F(ScriptHostTest, AdditionalScriptsRunBesideTheEntitysOwn) {
  std::string own = writeScript("own.lua", "function Name() return 'own' end\n");
  std::string extra = writeScript("extra.lua", "function Name() return 'extra' end\n");
  VisBaseEntity_cl* e = entity("e", own);
  IVObjectComponent* ownComponent = e->GetScriptComponent();
  VScriptComponent* extras[2];
  for (VScriptComponent*& c : extras) {
    c = new VScriptComponent();
    // With SetEntityScript(false) the component runs as an additional script, so the entity's own
    // script component stays the one reported.
    c->SetEntityScript(false);
    c->ScriptFile = extra.c_str();
    ASSERT_EQ(e->AddComponent(c), 1);
    ASSERT_NE(c->GetScriptInstance(), nullptr);
    // Each additional component has its own instance, and that instance's owner is the entity.
    EXPECT_EQ(c->GetScriptInstance()->GetOwner(), e);
  }
  // The entity's script stays its own.
  EXPECT_EQ(e->GetScriptComponent(), ownComponent);
  VString name;
  instanceOf(e)->CallFunction("Name", ">s", &name);
  EXPECT_STREQ(name.AsChar(), "own");
  extras[0]->GetScriptInstance()->CallFunction("Name", ">s", &name);
  EXPECT_STREQ(name.AsChar(), "extra");
  // Removing an additional script leaves the entity's script alone.
  EXPECT_EQ(e->RemoveComponent(extras[0]), 1);
  EXPECT_EQ(e->GetScriptComponent(), ownComponent);
  EXPECT_NE(instanceOf(e), nullptr);
}

TEST_F(ScriptHostTest, AScriptMayRemoveItsOwnScriptComponentWhileItRuns) {
  std::string file = writeScript("self_removal.lua", "function Go(self)\n"
                                                     "  Drop()\n"
                                                     "  return 'still running'\n"
                                                     "end\n");
  VisBaseEntity_cl* e = entity("e", file);
  lua_State* L = manager.GetMasterState();
  // The entity pointer is kept as the closure's upvalue, so the script-callable Drop can remove
  // the component whose script is running.
  lua_pushlightuserdata(L, e);
  lua_pushcclosure(
      L,
      [](lua_State* L) {
        auto* owner = static_cast<VisBaseEntity_cl*>(lua_touserdata(L, lua_upvalueindex(1)));
        owner->RemoveComponent(owner->GetScriptComponent());
        return 0;
      },
      1);
  lua_setglobal(L, "Drop");
  VString result;
  // Go keeps running after Drop removed its component, and its result still reaches the caller.
  EXPECT_TRUE(instanceOf(e)->CallFunction("Go", "*>s", &result));
  EXPECT_STREQ(result.AsChar(), "still running");
  // Once the call returns, the entity no longer has an instance.
  EXPECT_EQ(instanceOf(e), nullptr);
}

TEST_F(ScriptHostTest, ProxyCreationHandlersComeFirst) {
  struct Handler : IVisCallbackHandler_cl {
    enum class Mode { Push, PushNothing, Throw, Ignore } mode = Mode::Push;
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
      // Only the proxy-creation callback should reach this handler.
      ASSERT_EQ(data->m_pSender, &IVScriptManager::OnScriptProxyCreation);
      auto* d = static_cast<VScriptProxyCreationDataObject*>(data);
      // Push supplies a string as the proxy; PushNothing claims the work but pushes nothing; Throw
      // fails; Ignore leaves the object to the default proxy.
      switch (mode) {
      case Mode::Push:
        lua_pushfstring(d->m_pLuaState, "proxy of %s", d->m_pObject->GetTypeName());
        d->m_bProcessed = true;
        break;
      case Mode::PushNothing:
        d->m_bProcessed = true;
        break;
      case Mode::Throw:
        throw std::runtime_error("handler failed");
      case Mode::Ignore:
        break;
      }
    }
  } handler;
  // The handler is registered before the entity and its script are created, so every proxy pushed
  // for self goes through it.
  IVScriptManager::OnScriptProxyCreation.RegisterCallback(&handler);
  VisBaseEntity_cl* self = entity("self", writeScript("describe.lua", kDescribeScript));
  // A processed flag with nothing pushed, or a thrown exception, falls back to the engine's entity
  // proxy with one warning; an ignored callback falls back with none.
  struct Case {
    Handler::Mode mode;
    const char* expected;
    int warnings;
  } cases[] = {
      {Handler::Mode::Push, "string:proxy of VisBaseEntity_cl", 0},
      {Handler::Mode::PushNothing, "VisBaseEntity_cl *:self", 1},
      {Handler::Mode::Throw, "VisBaseEntity_cl *:self", 1},
      {Handler::Mode::Ignore, "VisBaseEntity_cl *:self", 0},
  };
  for (const Case& c : cases) {
    handler.mode = c.mode;
    warnings.clear();
    VString text;
    EXPECT_TRUE(instanceOf(self)->CallFunction("Describe", "*>s", &text));
    EXPECT_STREQ(text.AsChar(), c.expected);
    EXPECT_EQ(static_cast<int>(warnings.size()), c.warnings) << c.expected;
  }
  // Deregistered because the handler is a local object that ends with the test.
  IVScriptManager::OnScriptProxyCreation.DeregisterCallback(&handler);
}

TEST_F(ScriptHostTest, CallStaticFunctionLeavesTheResultsOnTheStack) {
  lua_State* L = manager.GetMasterState();
  // The called function is looked up as module.Thing_<function>, as the warning "Game.Thing_Fail"
  // confirms. Cast returns two values: the object's swig_type and its key.
  ASSERT_EQ(luaL_dostring(L, "Game = { Thing_Cast = function(o) return swig_type(o), o:GetKey() end,"
                             "         Thing_Fail = function() error('cast failed') end }"),
            0);
  VisBaseEntity_cl* e = entity("thing");
  // The result count follows the letters after '>': with three letters, Cast's two values are
  // followed by a nil. A failing function, a missing function or module, and an unknown letter
  // each give 0 results and a warning.
  struct Case {
    const char* module;
    const char* function;
    const char* format;
    int results;
    const char* top;
  } cases[] = {
      {"Game", "Cast", "C>C", 1, "VisBaseEntity_cl *"},
      {"Game", "Cast", "E>EE", 2, "thing"},
      {"Game", "Cast", "C", 0, nullptr},
      {"Game", "Cast", "C>CCC", 3, nullptr}, // missing results are nil
      {"Game", "Fail", "C>C", 0, nullptr},
      {"Game", "Missing", "C>C", 0, nullptr},
      {"Nowhere", "Cast", "C>C", 0, nullptr},
      {"Game", "Cast", "X>C", 0, nullptr},
  };
  for (const Case& c : cases) {
    // The 99 below stands for the caller's values; the stack must end up as 1 + n values, so
    // results go on top and nothing of the caller's is removed.
    lua_pushinteger(L, 99); // something of the caller's below
    int n = LUA_CallStaticFunction(L, c.module, "Thing", c.function, c.format, e);
    EXPECT_EQ(n, c.results) << c.function << " " << c.format;
    EXPECT_EQ(lua_gettop(L), 1 + n) << c.function << " " << c.format;
    if (c.top) {
      EXPECT_STREQ(lua_tostring(L, -1), c.top);
    }
    lua_settop(L, 0);
  }
  EXPECT_TRUE(sawWarning("Game.Thing_Fail"));
  EXPECT_TRUE(sawWarning("cast failed"));
  EXPECT_TRUE(sawWarning("no such function"));
  EXPECT_TRUE(sawWarning("no such module"));
  EXPECT_TRUE(sawWarning("unknown argument 'X'"));
}

TEST_F(ScriptHostTest, GetValueReadsTypedValuesAndReportsWhetherItCould) {
  lua_State* L = manager.GetMasterState();
  VisBaseEntity_cl* e = entity("e");
  ASSERT_EQ(luaL_dostring(L, "return 2.9, -2.9, '7', 'word', true, nil, Vision.hkvVec3(1, 2, 3), {}"), 0);
  // Eight values are returned above, so the entity's proxy sits at index 9.
  LUA_PushObjectProxy(L, e); // 9
  struct Case {
    int idx;
    // The string '7' also reads as an int and a float, and numbers also read as strings; 'word'
    // reads only as a string, true only as a bool, and nil and the empty table read as nothing.
    bool asInt, asFloat, asBool, asString, asVector, asObject;
  } cases[] = {
      {1, true, true, false, true, false, false},   {2, true, true, false, true, false, false},
      {3, true, true, false, true, false, false},   {4, false, false, false, true, false, false},
      {5, false, false, true, false, false, false}, {6, false, false, false, false, false, false},
      {7, false, false, false, false, true, false}, {8, false, false, false, false, false, false},
      {9, false, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    int i = -100;
    float f = -100;
    bool b = false;
    const char* s = nullptr;
    hkvVec3 v(-1, -1, -1);
    VisTypedEngineObject_cl* o = nullptr;
    EXPECT_EQ(LUA_GetValue(L, c.idx, i), c.asInt) << c.idx;
    EXPECT_EQ(LUA_GetValue(L, c.idx, f), c.asFloat) << c.idx;
    EXPECT_EQ(LUA_GetValue(L, c.idx, b), c.asBool) << c.idx;
    EXPECT_EQ(LUA_GetValue(L, c.idx, s), c.asString) << c.idx;
    EXPECT_EQ(LUA_GetValue(L, c.idx, v), c.asVector) << c.idx;
    EXPECT_EQ(LUA_GetValue(L, c.idx, o), c.asObject) << c.idx;
    if (!c.asInt) {
      // A failed int read must leave the variable at -100.
      EXPECT_EQ(i, -100) << "untouched " << c.idx;
    }
  }
  int i = 0;
  LUA_GetValue(L, 1, i);
  // 2.9 is truncated toward zero to 2, and -2.9 to -2.
  EXPECT_EQ(i, 2);
  LUA_GetValue(L, 2, i);
  EXPECT_EQ(i, -2);
  double d = 0;
  LUA_GetValue(L, 1, d);
  // A double is also read through a 32-bit float, so d holds 2.9f widened rather than the double
  // 2.9.
  EXPECT_EQ(d, static_cast<double>(2.9f)); // read as a 32-bit float
  hkvVec3 v;
  LUA_GetValue(L, 7, v);
  EXPECT_EQ(v, hkvVec3(1, 2, 3));
  VisTypedEngineObject_cl* o = nullptr;
  LUA_GetValue(L, 9, o);
  EXPECT_EQ(o, e);
  lua_settop(L, 0);
}

TEST_F(ScriptHostTest, EngineModuleVectors) {
  lua_State* L = manager.GetMasterState();
  struct Case {
    const char* expr;
    // Vectors support +, -, * by a scalar on either side, / by a scalar, unary -, == and field
    // writes. A two-number constructor or a number added to a vector fails with an argument error
    // that names the wrapper and both types.
    const char* expected;
  } cases[] = {
      {"Vision.hkvVec3()", "hkvVec3(0, 0, 0)"},
      {"Vision.hkvVec3(1, 2, 3)", "hkvVec3(1, 2, 3)"},
      {"Vision.hkvVec3(Vision.hkvVec3(4, 5, 6))", "hkvVec3(4, 5, 6)"},
      {"Vision.hkvVec3(1, 2, 3).y", "2"},
      {"Vision.hkvVec3(0.1, 0, 0).x", "0.10000000149012"},
      {"Vision.hkvVec3(1, 2, 3) + Vision.hkvVec3(1, 1, 1)", "hkvVec3(2, 3, 4)"},
      {"Vision.hkvVec3(1, 2, 3) - Vision.hkvVec3(1, 1, 1)", "hkvVec3(0, 1, 2)"},
      {"Vision.hkvVec3(1, 2, 3) * 2", "hkvVec3(2, 4, 6)"},
      {"2 * Vision.hkvVec3(1, 2, 3)", "hkvVec3(2, 4, 6)"},
      {"Vision.hkvVec3(2, 4, 6) / 2", "hkvVec3(1, 2, 3)"},
      {"-Vision.hkvVec3(1, 2, 3)", "hkvVec3(-1, -2, -3)"},
      {"Vision.hkvVec3(1, 2, 3) == Vision.hkvVec3(1, 2, 3)", "true"},
      {"Vision.hkvVec3(1, 2, 3) == Vision.hkvVec3(1, 2, 4)", "false"},
      {"(function() local v = Vision.hkvVec3() v.z = 9 return v end)()", "hkvVec3(0, 0, 9)"},
      {"swig_type(Vision.hkvVec3())", "hkvVec3 *"},
      {"pcall(Vision.hkvVec3, 1, 2)", "false"},
      {"select(2, pcall(function() return Vision.hkvVec3(1, 2, 3) + 1 end))",
       "Error in hkvVec3___add (arg 2), expected 'hkvVec3 *' got 'number'"},
      {"select(2, pcall(function() return Vision.hkvVec3(1, 'x', 3) end))",
       "Error in new_hkvVec3 (arg 2), expected 'float' got 'string'"},
  };
  for (const Case& c : cases) {
    // Each expression is wrapped in tostring so that vectors, numbers and booleans are all
    // compared as text.
    std::string code = std::string("return tostring(") + c.expr + ")";
    ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << c.expr << ": " << lua_tostring(L, -1);
    EXPECT_STREQ(lua_tostring(L, -1), c.expected) << c.expr;
    lua_settop(L, 0);
  }
}

TEST_F(ScriptHostTest, EngineModuleEntitiesAndLog) {
  std::string file =
      writeScript("entity.lua", "function Move(self)\n"
                                "  local p = self:GetPosition()\n"
                                "  self:SetPosition(p + Vision.hkvVec3(1, 2, 3))\n"
                                "  self:SetOrientation(Vision.hkvVec3(90, 0, 0))\n"
                                "  Vision.Log('moved', self:GetKey(), self:GetOrientation().x)\n"
                                "end\n"
                                "function Vanish(self) self:Remove() end\n");
  VisBaseEntity_cl* e = entity("mover", file);
  // Starting at (10, 0, 0), Move adds (1, 2, 3), giving (11, 2, 3).
  e->SetPosition(hkvVec3(10, 0, 0));
  ASSERT_TRUE(instanceOf(e)->CallFunction("Move", "*"));
  EXPECT_EQ(e->GetPosition(), hkvVec3(11, 2, 3));
  EXPECT_FLOAT_EQ(e->GetOrientation().x, 90);
  ASSERT_FALSE(messages.empty());
  // Vision.Log joins its arguments with tabs and prints the orientation's x of 90 as "90".
  EXPECT_EQ(messages.back(), "moved\tmover\t90");
  ASSERT_TRUE(instanceOf(e)->CallFunction("Vanish", "*"));
  // After Remove, the entity is still reachable and carries the being-removed flag.
  EXPECT_TRUE(e->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
}

TEST_F(ScriptHostTest, ScriptsKeepingAnEntityNeverReachFreedMemory) {
  std::string file = writeScript("keeper.lua", "function Keep(other) kept = other end\n"
                                               "function Ask() return kept:GetKey() end\n");
  VisBaseEntity_cl* keeper = entity("keeper", file);
  VisBaseEntity_cl* victim = entity("victim");
  // 'o' sends the victim to the script, which keeps it in a global.
  ASSERT_TRUE(instanceOf(keeper)->CallFunction("Keep", "o", victim));
  victim->Remove();
  Vision::Game.ProcessMessageQueue(); // the world lets the entity go
  VString key;
  // The call still succeeds and returns the victim's key after the world let it go, so the
  // script's reference still reaches a live entity.
  EXPECT_TRUE(instanceOf(keeper)->CallFunction("Ask", ">s", &key));
  EXPECT_STREQ(key.AsChar(), "victim");
}

// Scripts find the scene's paths by key and may keep them: a path the world
// has dropped stays whole while a script holds it.
TEST_F(ScriptHostTest, ScriptsFindPathsByKeyAndKeepThem) {
  auto* path = new VisPath_cl();
  path->SetObjectKey("ferry_route");
  path->AddPathNode(hkvVec3(0, 0, 0));
  // The nodes (0, 0, 0) and (30, 40, 0) make a path whose length is sqrt(30² + 40²) = 50, checked
  // later within 0.01.
  path->AddPathNode(hkvVec3(30, 40, 0));
  Vision::Game.registerSceneObject(path);
  std::string file = writeScript("paths.lua", "function Find(key) kept = Vision.SearchPath(key) return kept end\n"
                                              "function Ask() return kept:GetKey(), kept:GetLength() end\n");
  VisBaseEntity_cl* e = entity("finder", file);
  struct Case {
    const char* key;
    const char* found;
  } cases[] = {{"ferry_route", "VisPath_cl *"}, {"FERRY_ROUTE", "VisPath_cl *"}, {"no_such_path", "nil"}};
  lua_State* L = manager.GetMasterState();
  for (const Case& c : cases) {
    lua_pushfstring(L, "local p = Vision.SearchPath('%s') return p and swig_type(p) or 'nil'", c.key);
    // The chunk's text built by lua_pushfstring stays on the stack under its result until settop
    // clears both.
    ASSERT_EQ(luaL_dostring(L, lua_tostring(L, -1)), 0) << lua_tostring(L, -1);
    EXPECT_STREQ(lua_tostring(L, -1), c.found) << c.key;
    lua_settop(L, 0);
  }
  // A nil key raises a script error whose message names SearchPath.
  ASSERT_NE(luaL_dostring(L, "return Vision.SearchPath(nil)"), 0);
  EXPECT_NE(std::string(lua_tostring(L, -1)).find("SearchPath"), std::string::npos) << lua_tostring(L, -1);
  lua_settop(L, 0);

  ASSERT_TRUE(instanceOf(e)->CallFunction("Find", "s", "ferry_route"));
  // After this, the script's global holds the only reference the test relies on, and Ask must
  // still read its key and length.
  Vision::Game.unregisterSceneObject(path); // the script's reference keeps it
  VString key;
  float length = 0;
  ASSERT_TRUE(instanceOf(e)->CallFunction("Ask", ">sf", &key, &length));
  EXPECT_STREQ(key.AsChar(), "ferry_route");
  EXPECT_NEAR(length, 50.0f, 0.01f);
}

TEST_F(ScriptHostTest, ThinkRunsEveryFrameUnlessPausedOrBlocked) {
  std::string file = writeScript("think.lua", "thinks = 0\n"
                                              "function OnThink(self) thinks = thinks + 1 end\n"
                                              "function Thinks() return thinks end\n");
  VisBaseEntity_cl* a = entity("a", file);
  VisBaseEntity_cl* b = entity("b", file);
  // This script defines no OnThink, so each frame step must run without it.
  entity("plain", writeScript("plain.lua", "x = 1\n"));
  auto thinks = [&](VisBaseEntity_cl* e) {
    int n = -1;
    instanceOf(e)->CallFunction("Thinks", ">i", &n);
    return n;
  };
  // Each step acts, then runs one frame. A pause stops both counts, blocking b stops only b, and
  // after b is removed its count stays at 3 while a reaches 5; b's instance still answers Thinks.
  struct Step {
    std::function<void()> act;
    int a, b;
  } steps[] = {
      {[] {}, 1, 1},
      {[&] { manager.SetPaused(true); }, 1, 1},
      {[&] { manager.SetPaused(false); }, 2, 2},
      {[&] { IVScriptManager::SetScriptsBlocked(b, true); }, 3, 2},
      {[&] { IVScriptManager::SetScriptsBlocked(b, false); }, 4, 3},
      {[&] { b->Remove(); }, 5, 3},
  };
  int n = 0;
  for (const Step& s : steps) {
    s.act();
    Vision::Callbacks.OnUpdateSceneFinished.TriggerCallbacks(); // the frame's script step
    EXPECT_EQ(thinks(a), s.a) << "step " << n;
    EXPECT_EQ(thinks(b), s.b) << "step " << n;
    ++n;
  }
  // With no entity given, scripts are reported as not blocked.
  EXPECT_TRUE(IVScriptManager::AreScriptsBlocked(nullptr) == false);
}

TEST_F(ScriptHostTest, ComponentArchiveKeepsTheScriptFile) {
  std::string file = writeScript("saved.lua", "function Hello() return 'hello' end\n");
  VSmartPtr<VScriptComponent> saved = new VScriptComponent();
  saved->SetScriptFile(file.c_str());
  VMemoryOutStream out;
  {
    VArchive ar(&out);
    // Written through the base object pointer, so the archive records the class and the reader
    // below can rebuild a VScriptComponent.
    ar << static_cast<const VTypedObject*>(saved.GetPtr());
    ar.Close();
  }
  std::vector<unsigned char> bytes = out.TakeData();
  VMemoryInStream in(bytes.data(), bytes.size());
  VArchive ar(&in);
  // The component is rebuilt from the bytes alone; its script file must survive the round trip.
  auto* loaded = ar.ReadObjectT<VScriptComponent>();
  ar.Close();
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->GetScriptFile(), file.c_str());
  VisBaseEntity_cl* e = entity("loaded");
  // The loaded component attaches like a new one and loads its file, so Hello answers.
  ASSERT_EQ(e->AddComponent(loaded), 1);
  VString hello;
  ASSERT_NE(instanceOf(e), nullptr);
  instanceOf(e)->CallFunction("Hello", ">s", &hello);
  EXPECT_STREQ(hello.AsChar(), "hello");
}

// Scripts share code through data-relative includes: what the included file
// defines belongs to the including script's instance.
TEST_F(ScriptHostTest, IncludedFilesRunInTheIncludingScript) {
  writeScript("shared.lua", "Shared = {}\n"
                            "function Shared.greet(name) return 'hello ' .. name end\n"
                            "owner = 'shared'\n");
  const std::string file =
      writeScript("user.lua", "Vision.Include('scripts/shared.lua')\n"
                              "owner = 'user'\n"
                              "function Greet(self) return Shared.greet(self:GetKey()) end\n"
                              "function Owner() return owner end\n");
  VisBaseEntity_cl* a = entity("a", file);
  VisBaseEntity_cl* b = entity("b", file);
  VString text;
  ASSERT_TRUE(instanceOf(a)->CallFunction("Greet", "*>s", &text));
  EXPECT_STREQ(text.AsChar(), "hello a");
  ASSERT_TRUE(instanceOf(b)->CallFunction("Owner", ">s", &text));
  EXPECT_STREQ(text.AsChar(), "user");
  // Nothing leaked into the globals shared by every script.
  const std::string other = writeScript("other.lua", "function Seen() return Shared == nil end\n");
  bool unseen = false;
  ASSERT_TRUE(instanceOf(entity("c", other))->CallFunction("Seen", ">b", &unseen));
  EXPECT_TRUE(unseen);
}

TEST_F(ScriptHostTest, AMissingOrBrokenIncludeIsAScriptErrorOfTheIncluder) {
  writeScript("broken.lua", "function (\n");
  struct Case {
    const char* include;
    const char* message;
  };
  const std::string huge = writeScript("huge.lua", "Huge = true\n");
  VString hugePath;
  ASSERT_TRUE(Vision::File.ResolvePath(huge.c_str(), hugePath));
  std::filesystem::resize_file(hugePath.AsChar(), (std::uintmax_t(1) << 20) + 1);
  // The failures are a missing file, a syntax error, non-string arguments, and a file over the
  // size limit; each must fail the including call with a warning that carries its message.
  const Case cases[] = {{"Vision.Include('scripts/missing.lua')", "scripts/missing.lua' was not found"},
                        {"Vision.Include('scripts/broken.lua')", "scripts/broken.lua:1"},
                        {"Vision.Include(42, 43)", "Include"},
                        {"Vision.Include('scripts/huge.lua')",
                         "scripts/huge.lua' cannot be read (1048577 bytes, more than the limit of 1 MiB)"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.include);
    warnings.clear();
    // Each case gets its own file name, so each includer loads its own text rather than a file
    // already read in this scene.
    const std::string file = writeScript("includer" + std::to_string(++n) + ".lua",
                                         std::string("function Run()\n  ") + c.include + "\nend\n");
    VisBaseEntity_cl* e = entity("includer", file);
    EXPECT_FALSE(instanceOf(e)->CallFunction("Run", ""));
    EXPECT_TRUE(sawWarning(c.message));
  }
}
