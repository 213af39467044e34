// The AI driver's orders as level scripts give them: the events they return,
// when those run, orders changed from inside an event, the errors, and the
// level function that stuns enemies.
#include <cstring>

#include "engine/world/VisGame_cl.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "players/VantelInputProperty.h"
#include "scripting/tests/ScriptModuleFixture.h"
#include "vehicles/VantelKIInputScriptable.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class DriverOrdersTest : public ScriptModuleFixture {
protected:
  void SetUp() override {
    ScriptModuleFixture::SetUp();
    unit = entity("enemy");
    driver = new VantelKIInputScriptable();
    ASSERT_EQ(unit->AddComponent(driver), 1);
    setGlobal("ki", driver);
    ASSERT_EQ(run("runs = {}"), "");
  }
  // Frames of the driver; the frame in which `name` first ran (0 = never).
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      ++frame;
      lua_pushinteger(L, frame);
      lua_setglobal(L, "frame");
      driver->update(kFrame);
    }
  }
  std::string ran(const char* name) { return eval(std::string("runs.") + name); }
  // The error text of a snippet ("" when it ran without one).
  std::string error(const std::string& code) {
    const std::string result = run(code);
    const std::size_t at = result.find(": ", result.find("]:"));
    return at == std::string::npos ? result : result.substr(at + 2);
  }

  VantelBaseEntity* unit = nullptr;
  VantelKIInputScriptable* driver = nullptr;
  int frame = 0;
};

// A function that notes the frame it first ran in and how often it ran.
const char* kNote = "function note(name) return function() runs[name] = (runs[name] or 0) + 1 "
                    "runs[name .. '_at'] = runs[name .. '_at'] or frame end end ";

} // namespace

// startAt and further orders in one script call: the next update runs the
// start's event and starts the second order; its event runs once 3 s of it
// have passed; the last order's event runs once, when it ends.
TEST_F(DriverOrdersTest, EventsRunWhenTheirOrderEnds) {
  ASSERT_EQ(run(std::string(kNote) + "ki:startAt(0.5, 0):andThen(note('start')) "
                                     "ki:driveTo(0.3, 1, 3):andThen(note('drive')) "
                                     "ki:doNothing(1):andThen(note('wait'))"),
            "");
  frames(1);
  EXPECT_EQ(ran("start_at"), "1");
  EXPECT_EQ(driver->getCurrentKeyIndex(), 1);
  frames(178);
  EXPECT_EQ(ran("drive"), "nil");
  frames(3);
  EXPECT_EQ(ran("drive"), "1");
  const int driveEnded = std::stoi(ran("drive_at"));
  EXPECT_NEAR(driveEnded, 1 + 180, 1);
  frames(600);
  EXPECT_EQ(ran("wait"), "1") << "the last order's event runs once";
  EXPECT_NEAR(std::stoi(ran("wait_at")), driveEnded + 60, 1);
  EXPECT_EQ(ran("start"), "1");
  // doNothing held the drive order's place.
  const AIScriptKey* last = driver->getKey(2);
  ASSERT_NE(last, nullptr);
  EXPECT_FLOAT_EQ(last->leftRight, 0.3f);
  EXPECT_FLOAT_EQ(last->frontBack, 1.0f);
  EXPECT_EQ(driver->getPreviousKeyIndex(), 2);
  EXPECT_EQ(driver->getCurrentKeyIndex(), 2);
}

// An event whose function starts the orders anew: the event being run (and
// the orders it belonged to) stay valid until it has returned; the new
// orders take over in the same update. The script's own handle on an old
// event stays usable.
TEST_F(DriverOrdersTest, StartingAnewInsideAnEvent) {
  ASSERT_EQ(run(std::string(kNote) + "old = ki:startAt(0.5, 0) "
                                     "old:andThen(function() note('restart')() "
                                     "  ki:startAt(0.2, 0.3):andThen(note('second start')) "
                                     "  ki:driveTo(0.4, 0.6, 2):andThen(note('second drive')) "
                                     "  collectgarbage() end) "
                                     "ki:driveTo(0.9, 0.9, 5):andThen(note('first drive'))"),
            "");
  frames(1);
  EXPECT_EQ(ran("restart"), "1");
  ASSERT_EQ(driver->getKeyCount(), 2);
  EXPECT_EQ(driver->getCurrentKeyIndex(), 1);
  EXPECT_FLOAT_EQ(driver->getKey(1)->leftRight, 0.4f);
  frames(200);
  EXPECT_EQ(ran("restart"), "1");
  EXPECT_EQ(eval("runs['first drive'], runs['second drive']"), "nil,1");
  EXPECT_EQ(run("old:andThen(function() end) collectgarbage()"), "");
}

// The fire flag, the argument errors, doNothing first (an error of the
// script, the game goes on) and the plain methods.
TEST_F(DriverOrdersTest, OrderArgumentsAndMethods) {
  EXPECT_EQ(error("ki:doNothing(1)"), "VantelKIInputScriptable: doNothing darf nicht die erste aufgerufene "
                                      "Funktion auf einem Script sein (am besten mit StartAt anfangen!)");
  EXPECT_EQ(driver->getKeyCount(), 0);
  EXPECT_EQ(
      run("ki:startAt(0.5, 0, true) ki:driveTo(0.5, 1, 2, true) ki:driveToNearestEnemy(0.1, 0, 2, false) "
          "ki:driveToNearestPlayer(0.1, 0, 2, 'yes') ki:ramNearestPlayer(0, 0, 2) ki:doNothing(1, false)"),
      "");
  ASSERT_EQ(driver->getKeyCount(), 6);
  const int fire[] = {1, 1, 2, 0, 0, 2};
  const int kind[] = {0, 0, 1, 2, 3, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(driver->getKey(i)->fireOption, fire[i]) << i;
    EXPECT_EQ(driver->getKey(i)->kind, kind[i]) << i;
  }
  EXPECT_EQ(eval("swig_type(ki:driveTo(0, 0, 1))"), "VantelLUAEvent *");
  EXPECT_EQ(error("ki:driveTo(0, 0)"), "bad argument #4 to 'driveTo' (Expected float)");
  EXPECT_EQ(error("ki.driveTo(nil, 0, 0, 1)"), "Expected VantelKIInputScriptable* as parameter 1");

  EXPECT_EQ(
      run("ki:overrideLeftRight(0.25) ki:overrideFrontBack(0.75) ki:pause(2) ki:disableDeathByScreen()"), "");
  EXPECT_FLOAT_EQ(driver->getOverrideLeftRight(), 0.25f);
  EXPECT_FLOAT_EQ(driver->getOverrideFrontBack(), 0.75f);
  EXPECT_FLOAT_EQ(driver->getStunTime(), 2.0f);
  EXPECT_FALSE(driver->removesWhenLost());
  EXPECT_EQ(run("ki:stopOverriding()"), "");
  EXPECT_FLOAT_EQ(driver->getOverrideLeftRight(), -1.0f);
  EXPECT_FLOAT_EQ(driver->getOverrideFrontBack(), -999.0f);
  EXPECT_EQ(error("ki:pause()"), "Error in pause expected 2..2 args, got 1");
  EXPECT_EQ(error("ki:overrideLeftRight('x')"),
            "Error in overrideLeftRight (arg 2), expected 'float' got 'string'");

  EXPECT_EQ(eval("Vantel.VantelKIInputScriptable_Cast(ki) == ki, "
                 "swig_type(Vantel.VantelKIInputScriptable_Cast(ki))"),
            "true,VantelKIInputScriptable *");
  EXPECT_EQ(eval("Vantel.VantelDamageable_Cast(ki)"), "nil");
  EXPECT_TRUE(sawWarning("[Lua] Cannot cast to VantelDamageable!"));
}

// StunEnemies stuns the nearest enemies with a driver within the radius, at
// most the given number, and puts the effect on each.
TEST_F(DriverOrdersTest, StunEnemiesPausesTheNearestDrivers) {
  struct Unit {
    hkvVec3 at;
    bool withDriver;
    bool stunned;
  };
  const Unit units[] = {
      {{0, 3, 0}, true, true},   {{0, 5, 0}, false, false},
      {{0, 7, 0}, true, true},   {{0, 9, 0}, true, false}, // beyond the count of 3
      {{0, 50, 0}, true, false},                           // beyond the radius
  };
  std::vector<VantelKIInputScriptable*> drivers;
  for (const Unit& u : units) {
    VantelBaseEntity* e = entity("unit");
    e->SetPosition(u.at);
    levelInfo.addEnemy(e);
    VantelKIInputScriptable* d = nullptr;
    if (u.withDriver) {
      d = new VantelKIInputScriptable();
      EXPECT_EQ(e->AddComponent(d), 1);
    }
    drivers.push_back(d);
  }
  EXPECT_EQ(run("Vantel:StunEnemies(Vision.hkvVec3(0, 0, 0), 3, 20, 4)"), "");
  for (std::size_t i = 0; i < drivers.size(); ++i) {
    if (drivers[i])
      EXPECT_FLOAT_EQ(drivers[i]->getStunTime(), units[i].stunned ? 4.0f : 0.0f) << i;
  }
  EXPECT_EQ(error("Vantel:StunEnemies(3, 20, 4)"), "bad argument #2 to 'StunEnemies' (Expected hkvVec3)");
}
