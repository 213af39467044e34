/*
 * Exercises VantelCompoundInterface and three of its interface callers. The first test checks four
 * things about records and callers: they are made only on demand, one per type; they are found
 * again by a type name written in any case; a null compound gets null; and they die with the
 * compound when its last VSmartPtr reference is dropped. The broadcast test runs a table of
 * arrangements, each against a fresh VantelOnDieInterfaceCaller and three DieListeners that write
 * into one shared log, so the log's order shows who was called and when. The remaining tests cover
 * three callers: the trigger-shot caller's block, which is held while any blocking reason is set,
 * and the take-damage caller's pass-through of its arguments.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"

namespace {
// The constructor raises the static alive count and the destructor lowers it, so the test can see
// whether the compound deleted its records. Deriving from VantelPropertyBase lets the compound
// store it as a property, and getTypeName forwards to the static name that VTYPE_DECLARE supplies.
class CountingRecord : public VTypedObject, public VantelPropertyBase {
  VTYPE_DECLARE(CountingRecord)
public:
  CountingRecord() { ++alive; }
  ~CountingRecord() override { --alive; }
  const char* getTypeName() const override { return GetTypeName(); }
  // One count is shared by every test in the program, so a record leaked by an earlier test would
  // change the values expected here.
  static int alive;
  int value = 0;
};
int CountingRecord::alive = 0;

// Each call appends "name:dieType/source" to the shared log, so a single vector shows which
// listeners ran and in what order. When onCall is set, it runs after the log entry, which lets a
// case change the listener list in the middle of a broadcast.
struct DieListener : VantelOnDieInterface {
  std::string name;
  // Not owned: the log must outlive the listener, which the loop below ensures by declaring it
  // first.
  std::vector<std::string>* log;
  std::function<void()> onCall;
  DieListener(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  void onDie(int dieType, int source) override {
    log->push_back(name + ":" + std::to_string(dieType) + "/" + std::to_string(source));
    if (onCall)
      onCall();
  }
};

// Logs trigger and release separately, so the test can tell which of the two got past a block.
struct Shooter : VantelTriggerShotInterface {
  std::vector<std::string> log;
  void triggerShot(int slot) override { log.push_back("trigger" + std::to_string(slot)); }
  void releaseShot(int slot) override { log.push_back("release" + std::to_string(slot)); }
};

struct Damageable : VantelTakeDamageInterface {
  std::vector<std::string> log;
  // The amount is cut to an int before logging, so 25.0f is logged as 25; type and source are
  // logged as given.
  void takeDamage(float amount, int type, int source) override {
    log.push_back("damage " + std::to_string(static_cast<int>(amount)) + " " + std::to_string(type) + " " +
                  std::to_string(source));
  }
  void heal(float amount) override { log.push_back("heal " + std::to_string(static_cast<int>(amount))); }
};
} // namespace

// Registers CountingRecord's type, with VTypedObject as its base, in the plugin module. It sits
// outside the anonymous namespace, after the class it implements.
VTYPE_IMPLEMENT(CountingRecord, VTypedObject, &gTorvalenModule)

TEST(CompoundInterface, RecordsAndCallersAreCreatedOnceAndFoundWithoutCase) {
  // Held through a VSmartPtr so that assigning null at the end is the release that deletes it.
  VSmartPtr<VantelCompoundInterface> compound = new VantelCompoundInterface();
  CountingRecord* probe = nullptr;
  // tryGet creates nothing.
  EXPECT_FALSE(VantelCompoundInterface::tryGetProperty(compound.GetPtr(), probe));
  EXPECT_EQ(probe, nullptr);
  EXPECT_EQ(compound->getPropertyCount(), 0);

  CountingRecord* a = VantelCompoundInterface::getOrCreateProperty<CountingRecord>(compound);
  // The second call must find the record the first one made rather than build another; the alive
  // count of 1 below confirms it.
  CountingRecord* b = VantelCompoundInterface::getOrCreateProperty<CountingRecord>(compound);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  // The name is written in capitals and the type name in mixed case, yet the test expects the
  // lookup to match.
  EXPECT_EQ(compound->findProperty("COUNTINGRECORD"), static_cast<VantelPropertyBase*>(a));
  EXPECT_TRUE(VantelCompoundInterface::tryGetProperty(compound.GetPtr(), probe));
  EXPECT_EQ(probe, a);

  auto* die = VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(compound);
  EXPECT_EQ(die, VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(compound));
  // The same rule holds for callers, this time with an all-lower-case name.
  EXPECT_EQ(compound->findCaller("vantelondieinterfacecaller"), static_cast<InterfaceCallerBase*>(die));
  EXPECT_STREQ(die->getTypeName(), "VantelOnDieInterfaceCaller");
  EXPECT_EQ(compound->getCallerCount(), 1);

  // Null compounds answer null.
  EXPECT_EQ(VantelCompoundInterface::getOrCreateProperty<CountingRecord>(nullptr), nullptr);

  // The last reference deletes the registry with everything in it.
  EXPECT_EQ(CountingRecord::alive, 1);
  // This is the only reference, so the compound and its record must go together here, taking alive
  // from 1 to 0.
  compound = nullptr;
  EXPECT_EQ(CountingRecord::alive, 0);
}

// Each row arranges the listener list, then one broadcast runs. Comparing the whole log also
// checks the order of the calls and the absence of any extra calls.
TEST(CompoundInterface, BroadcastRules) {
  struct Case {
    const char* what;
    std::function<void(VantelOnDieInterfaceCaller&, DieListener&, DieListener&, DieListener&)> arrange;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"all listeners in joining order",
       [](auto& c, auto& a, auto& b, auto&) {
         c.listeners.AppendOnce(&a);
         c.listeners.AppendOnce(&b);
         c.listeners.AppendOnce(&a); // joining twice keeps one entry
       },
       {"a:1/2", "b:1/2"}},
      {"leave and join again: called once",
       [](auto& c, auto& a, auto&, auto&) {
         c.listeners.AppendOnce(&a);
         c.listeners.Remove(&a);
         c.listeners.AppendOnce(&a);
       },
       {"a:1/2"}},
      {"every listener left: nobody",
       [](auto& c, auto& a, auto& b, auto&) {
         c.listeners.AppendOnce(&a);
         c.listeners.AppendOnce(&b);
         c.listeners.Remove(&a);
         c.listeners.Remove(&b);
       },
       {}},
      {"joined during the broadcast: called in it",
       [](auto& c, auto& a, auto&, auto& late) {
         c.listeners.AppendOnce(&a);
         // Late is added while a is being called; the expected log shows the same broadcast still
         // reaches it.
         a.onCall = [&c, &late] { c.listeners.AppendOnce(&late); };
       },
       {"a:1/2", "late:1/2"}},
      {"left during the broadcast: not called any more",
       [](auto& c, auto& a, auto& b, auto&) {
         c.listeners.AppendOnce(&a);
         c.listeners.AppendOnce(&b);
         // A removes b before b's turn comes in this broadcast, so b never writes.
         a.onCall = [&c, &b] { c.listeners.Remove(&b); };
       },
       {"a:1/2"}},
  };
  for (const Case& tc : cases) {
    std::vector<std::string> log;
    // A fresh caller and fresh listeners for each row keep one row's list from reaching the next.
    // Log is declared first, so it outlives the listeners that point at it.
    VantelOnDieInterfaceCaller caller;
    DieListener a("a", &log), b("b", &log), late("late", &log);
    tc.arrange(caller, a, b, late);
    // Every row broadcasts dieType 1 and source 2, hence the "1/2" in each expected entry.
    caller.callOnDie(1, 2);
    EXPECT_EQ(log, tc.expected) << tc.what;
  }
}

TEST(CompoundInterface, TriggerShotBlockStopsTriggersButNotReleases) {
  VantelTriggerShotInterfaceCaller caller;
  Shooter s;
  caller.listeners.AppendOnce(&s);
  // While block is set, trigger 0 is dropped but release 0 still arrives; once cleared, trigger 1
  // arrives. That gives exactly two log entries.
  caller.block = true;
  caller.callTriggerShot(0);
  caller.callReleaseShot(0);
  caller.block = false;
  caller.callTriggerShot(1);
  EXPECT_EQ(s.log, (std::vector<std::string>{"release0", "trigger1"}));
}

// An AI and a turret in one unit: the stun's end must not free a turret
// whose player is out of view, nor the turret's sight free a stunned AI.
TEST(CompoundInterface, TriggerShotStaysBlockedWhileAnyReasonHolds) {
  VantelTriggerShotInterfaceCaller caller;
  // Each reason has its own setter, and block must stay true until both reasons are clear, in
  // whichever order they were set and cleared.
  caller.setBlockedByStun(true);
  caller.setBlockedOutOfView(true);
  caller.setBlockedByStun(false);
  EXPECT_TRUE(caller.block);
  caller.setBlockedByStun(true);
  caller.setBlockedOutOfView(false);
  EXPECT_TRUE(caller.block);
  caller.setBlockedByStun(false);
  EXPECT_FALSE(caller.block);
}

TEST(CompoundInterface, TakeDamagePassesArgumentsUnchanged) {
  VantelTakeDamageInterfaceCaller caller;
  Damageable d;
  caller.listeners.AppendOnce(&d);
  // 25.0f, 1 and 0 must come out as "damage 25 1 0": no argument is scaled or reordered on the
  // way.
  caller.callTakeDamage(25.0f, 1, 0);
  caller.callHeal(10.0f);
  EXPECT_EQ(d.log, (std::vector<std::string>{"damage 25 1 0", "heal 10"}));
}
