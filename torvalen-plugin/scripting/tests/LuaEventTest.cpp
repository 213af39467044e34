/*
 * Tests VantelLUAEvent against a bare Lua state. andThen takes the value on top of the given stack
 * and keeps a function, along with a thread of its own, in the registry; fire calls that function.
 * SetUp opens the standard libraries, turns off the echo to stderr and routes engine warnings into
 * warnings; TearDown reverses both and closes the state. registryEntries counts the functions and
 * threads in the registry, which shows what an event is holding.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "engine/Vision.h"
#include "engine/core/VSmartPtr.h"
#include "scripting/VantelLUAEvent.h"

namespace {
class LuaEventTest : public ::testing::Test {
protected:
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
    Vision::Error.setEchoToStderr(false);
    // Only warnings are kept, so a test can check that an event reported exactly what it should.
    sink = Vision::Error.addSink([this](VisError_cl::Level level, const std::string& t) {
      if (level == VisError_cl::Level::Warning)
        warnings.push_back(t);
    });
  }
  void TearDown() override {
    Vision::Error.removeSink(sink);
    Vision::Error.setEchoToStderr(true);
    lua_close(L);
  }
  void run(const char* code) { ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1); }
  double global(const char* name) {
    lua_getglobal(L, name);
    double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
  }
  // Functions and threads held by the registry (released references stay as
  // numbers in Lua's free list).
  int registryEntries() {
    int n = 0;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
      n += lua_isfunction(L, -1) || lua_isthread(L, -1);
      lua_pop(L, 1);
    }
    return n;
  }

  lua_State* L = nullptr;
  int sink = 0;
  std::vector<std::string> warnings;
};
} // namespace

TEST_F(LuaEventTest, AttachedFunctionRunsOnFireOnItsOwnThread) {
  VSmartPtr<VantelLUAEvent> event = new VantelLUAEvent();
  event->fire(); // nothing attached: nothing happens
  run("count = 0");
  // print sits below bump, so an unchanged top after andThen shows the function was read without
  // the stack being disturbed.
  lua_getglobal(L, "print");
  run("function bump() count = count + 1 end");
  lua_getglobal(L, "bump");
  const int top = lua_gettop(L);
  event->andThen(L);
  EXPECT_EQ(lua_gettop(L), top); // the caller's stack is left as it was
  EXPECT_TRUE(event->hasFunction());
  EXPECT_NE(event->getLuaState(), L);
  event->fire();
  event->fire();
  EXPECT_EQ(global("count"), 2.0);
  EXPECT_TRUE(warnings.empty());
  lua_settop(L, 0);
}

TEST_F(LuaEventTest, NonFunctionsAndScriptErrors) {
  VSmartPtr<VantelLUAEvent> event = new VantelLUAEvent();
  lua_pushnumber(L, 5);
  event->andThen(L);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "VantelLUAEvent hat einen LuaState mit einem nicht-Functionobject bekommen! Wird keine "
            "Funktion ausführen...");
  EXPECT_FALSE(event->hasFunction());
  event->fire();
  lua_settop(L, 0);

  // An error inside the function is swallowed; the event can fire again.
  run("calls = 0 function broken() calls = calls + 1 error('boom') end");
  lua_getglobal(L, "broken");
  event->andThen(L);
  event->fire();
  event->fire();
  EXPECT_EQ(global("calls"), 2.0);
  // Still one warning: the errors raised inside broken add none.
  EXPECT_EQ(warnings.size(), 1u);
  lua_settop(L, 0);
}

TEST_F(LuaEventTest, ReattachingAndDeletingReleaseRegistryReferences) {
  const int before = registryEntries();
  {
    VSmartPtr<VantelLUAEvent> event = new VantelLUAEvent();
    run("a = 0 function first() a = 1 end function second() a = 2 end");
    lua_getglobal(L, "first");
    event->andThen(L);
    lua_settop(L, 0);
    EXPECT_EQ(registryEntries(), before + 2); // function and thread
    lua_getglobal(L, "second");
    event->andThen(L);
    lua_settop(L, 0);
    EXPECT_EQ(registryEntries(), before + 2); // the first pair is released
    event->fire();
    EXPECT_EQ(global("a"), 2.0);
  }
  // Destroying the last smart pointer releases both references.
  EXPECT_EQ(registryEntries(), before);
}
