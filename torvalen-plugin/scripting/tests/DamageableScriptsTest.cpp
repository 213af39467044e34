// A unit's script may take the unit apart while the unit takes a hit: its
// "OnDamage", a damage-percent event and "OnDie" (through the on-die script
// component) each remove the damageable, or every component of the unit.
// The hit ends on live objects (the sanitizer build checks) and the unit
// is left without the removed components.
#include "combat/VantelDamageable.h"
#include "engine/script/VScriptComponent.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "scripting/VantelLUAEvent.h"
#include "scripting/VantelTriggerOnDieScriptComponent.h"
#include "scripting/tests/ScriptModuleFixture.h"

namespace {

// Counts the unit's deaths.
struct DeathCount : VantelOnDieInterface {
  void onDie(int, int) override { ++count; }
  int count = 0;
};

class DamageableScriptsTest : public ScriptModuleFixture {};

} // namespace

TEST_F(DamageableScriptsTest, ScriptsMayRemoveTheUnitsComponentsWhileItTakesAHit) {
  enum class Callback { OnDamage, PercentEvent, OnDie };
  struct Case {
    const char* what;
    Callback callback;
    const char* removal; // Lua statement on `unit`
    float hit;
    int deaths; // seen by a listener that stays
  };
  const char* removeDamageable = "unit:RemoveComponentOfType('VantelDamageable')";
  const char* removeAll = "unit:RemoveAllComponents()";
  const Case cases[] = {
      {"OnDamage removes the damageable", Callback::OnDamage, removeDamageable, 100.0f, 0},
      {"OnDamage removes every component", Callback::OnDamage, removeAll, 100.0f, 0},
      {"a percent event removes the damageable", Callback::PercentEvent, removeDamageable, 100.0f, 1},
      {"a percent event removes every component", Callback::PercentEvent, removeAll, 100.0f, 1},
      {"OnDie removes the damageable", Callback::OnDie, removeDamageable, 100.0f, 1},
      {"OnDie removes every component", Callback::OnDie, removeAll, 100.0f, 1},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vision::DeInitWorld();
    const std::string removal = std::string("_G.called = (_G.called or 0) + 1 ") + c.removal;
    std::string script = "function OnInit(self) end\n";
    if (c.callback == Callback::OnDamage)
      script += "function OnDamage(self, amount) " + removal + " end\n";
    if (c.callback == Callback::OnDie)
      script += "function OnDie(self, kind) " + removal + " end\n";
    // A script file of its own per case: the engine keeps loaded scripts.
    const std::string file = writeScript("unit" + std::to_string(++index) + ".lua", script);
    ASSERT_EQ(run("_G.called = 0"), "");

    VantelBaseEntity* e = entity("unit");
    auto* own = new VScriptComponent();
    own->ScriptFile = file.c_str();
    ASSERT_EQ(e->AddComponent(own), 1);
    auto* damageable = new VantelDamageable();
    damageable->mMaxDamage = 100.0f;
    ASSERT_EQ(e->AddComponent(damageable), 1);
    if (c.callback == Callback::OnDie)
      ASSERT_EQ(e->AddComponent(new VantelTriggerOnDieScriptComponent()), 1);
    e->start();
    setGlobal("unit", e);
    if (c.callback == Callback::PercentEvent) {
      ASSERT_EQ(run("function _G.atHalf() " + removal + " end"), "");
      VSmartPtr<VantelLUAEvent> event = new VantelLUAEvent();
      lua_getglobal(L, "atHalf");
      event->andThen(L);
      lua_pop(L, 1);
      damageable->addDamageEvent(50.0f, event);
    }
    VantelCompoundInterface* compound = e->getCompoundInterface();
    ASSERT_NE(compound, nullptr);
    DeathCount deaths;
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(compound)
        ->listeners.AppendOnce(&deaths);

    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTakeDamageInterfaceCaller>(compound)
        ->callTakeDamage(c.hit, 5, 2);
    EXPECT_EQ(eval("called"), "1");
    EXPECT_EQ(deaths.count, c.deaths);
    EXPECT_EQ(e->Components().GetComponentOfType<VantelDamageable>(), nullptr);
    // Later hits find no damageable and change nothing.
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTakeDamageInterfaceCaller>(compound)
        ->callTakeDamage(c.hit, 5, 2);
    EXPECT_EQ(eval("called"), "1");
    EXPECT_EQ(deaths.count, c.deaths);
  }
}
