#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/Vision.h"
#include "engine/script/VScriptComponent.h"
#include "engine/script/VScriptManager.h"
#include "engine/testing/VScriptFolderTest.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"

// A running script manager over a temporary data directory, and entities
// with scripts.
class ScriptHostFixture : public VScriptFolderTest {
protected:
  ScriptHostFixture() : VScriptFolderTest("script_host_") {}

  void SetUp() override {
    VScriptFolderTest::SetUp();
    ASSERT_TRUE(manager.init());
  }

  void TearDown() override {
    Vision::DeInitWorld();
    manager.deInit();
    VScriptFolderTest::TearDown();
  }

  // An entity with the key and, when a file is given, a script component.
  VisBaseEntity_cl* entity(const char* key, const std::string& script = "") {
    VisBaseEntity_cl* e = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
    e->SetEntityKey(key);
    if (!script.empty()) {
      auto* component = new VScriptComponent();
      component->ScriptFile = script.c_str();
      EXPECT_EQ(e->AddComponent(component), 1);
    }
    return e;
  }

  IVScriptInstance* instanceOf(VisBaseEntity_cl* e) { return manager.GetScriptInstance(e); }

  VScriptManager manager;
};
