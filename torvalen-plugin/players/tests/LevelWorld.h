#pragma once
// The player world with a straight 1000 m track along +x (lateral 0 at y = 0,
// lateral 1 at y = 10), the engine's script manager and a level script that
// logs every event it hears as "event <name> <object key> <first argument's
// key>", and the pick-up prefabs that level objects spawn.
#include "PlayerWorld.h"
#include "combat/VantelCollectable.h"
#include "engine/script/VScriptComponent.h"
#include "engine/script/VScriptManager.h"
#include "framework/VantelEvents.h"

class LevelWorld : public PlayerWorld {
protected:
  static constexpr float TrackLength = 1000.0f;

  void SetUp() override {
    PlayerWorld::SetUp();
    for (int i = 0; i < 10; ++i) {
      const float x0 = i * 100.0f, x1 = x0 + 100.0f;
      sectors.appendSector(hkvVec2(x0, 0), hkvVec2(x1, 0), hkvVec2(x1, 10), hkvVec2(x0, 10));
    }
    writeTextFile(data.file("scripts/levels/recorder.lua"), R"(
local function key(o) if o then return o:GetKey() end return "nil" end
local function log(name, self, other, rest) Vision.Log("event " .. name .. " " .. key(self) .. " " .. key(other) .. (rest or "")) end
function OnCheckpoint(self, buggy) log("OnCheckpoint", self, buggy) end
function OnSpawn(self, buggy) log("OnSpawn", self, buggy) end
function OnPlayerProgress(self, progress, lateral, enemyType, frontBack, behaviour, offset, score, torvalen, gold, count)
  local rest = string.format(" %.3f %.3f", progress, lateral)
  if enemyType then
    rest = rest .. string.format(" %s %d %s %.1f %.1f %.1f %.1f %d", enemyType, frontBack, behaviour, offset, score, torvalen, gold, count)
  end
  log("OnPlayerProgress", self, nil, rest)
end
function OnStartTorvalenDrain(self) log("OnStartTorvalenDrain", self) end
function OnStopTorvalenDrain(self) log("OnStopTorvalenDrain", self) end
function VantelOnTriggerEnter(self, e) log("Enter", self, e) end
function VantelOnTriggerStay(self, e) log("Stay", self, e) end
function VantelOnTriggerLeave(self, e) log("Leave", self, e) end
)");
    // Pick-ups that lie still where they are made.
    for (const char* prefab :
         {"prefabs/collectables/coin_collected.vprefab", "prefabs/collectables/health_fromEnemy.vprefab",
          "prefabs/collectables/torvalen_fromEnemy.vprefab", "prefabs/test/pill.vprefab"})
      exportPrefab(prefab,
                   "<prefab><object class=\"VantelBaseEntity\" key=\"pickup\" mesh=\"#box 0.2 0.2 0.2\">"
                   "<component class=\"VantelCollectable\"><variable name=\"mStartWithRandomDir\" "
                   "value=\"FALSE\"/></component></object></prefab>");
    ASSERT_TRUE(scripts.init());
    capture.clear();
  }
  // The live pick-ups.
  static std::vector<VantelCollectable*> pickups() {
    std::vector<VantelCollectable*> out;
    for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
      VisBaseEntity_cl* e = Vision::Game.GetEntity(i);
      if (auto* c = e ? e->Components().GetComponentOfType<VantelCollectable>() : nullptr)
        out.push_back(c);
    }
    return out;
  }
  void TearDown() override {
    Vision::DeInitWorld();
    scripts.deInit();
    PlayerWorld::TearDown();
  }

  // An entity of the class at (x, y, z) with the recording script (or
  // another one).
  template <class T>
  T* place(const char* className, const char* key, float x, float y = 5.0f, float z = 0.0f,
           const char* scriptFile = "scripts/levels/recorder.lua") {
    VisBaseEntity_cl* e = Vision::Game.CreateEntity(className, hkvVec3(x, y, z));
    e->SetEntityKey(key);
    auto* script = new VScriptComponent();
    script->ScriptFile = scriptFile;
    EXPECT_EQ(e->AddComponent(script), 1);
    return static_cast<T*>(e);
  }
  // The events the level script logged, in order, and forgets them.
  std::vector<std::string> events() {
    std::vector<std::string> out;
    for (const std::string& m : capture.messages) {
      if (m.rfind("event ", 0) == 0)
        out.push_back(m.substr(6));
    }
    capture.clear();
    return out;
  }
  void setProgress(PlayerNumber::Enum p, float progress) {
    PlayerLevelState s = manager.getPlayerLevelState(p);
    s.trackProgress = progress;
    s.isOnTrack = true;
    manager.setPlayerLevelState(p, s);
  }
  static void gameTick() { Vantel::fireWithoutData(Vantel::VantelCallback3); }
  static void sectorsRead() { Vantel::fireWithoutData(VantelSectorMapper::OnLoadingSectorDataFinished); }
  static void levelLoaded() { Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished); }

  VScriptManager scripts;
};
