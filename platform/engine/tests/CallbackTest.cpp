/*
 * Tests VisCallback_cl: handlers fire in order of their sorting key and then of registration, a
 * second registration is ignored, and a destroyed handler or callback leaves the other usable. The
 * tests also cover changes made while the callback is firing, including nested firings. Each
 * Handler appends its name to the shared g_log when called and may then run an extra action
 * through onFire. The fixture clears g_log before each test, and fire() clears it again, triggers
 * the fixture's callback and returns what was logged, so each test compares one firing against a
 * list of names.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/IVisCallbackDataObject_cl.h"
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VisCallback_cl.h"

namespace {
// Shared by every handler in this file, so each firing must start from a cleared log; otherwise
// names from earlier firings would enter the comparison.
std::vector<std::string> g_log;

struct Handler : IVisCallbackHandler_cl {
  std::string name;
  int key = 0;
  std::function<void()> onFire;
  explicit Handler(std::string n, int k = 0) : name(std::move(n)), key(k) {}
  // The name is logged before onFire runs, so a handler that changes the callback from inside
  // onFire still appears in the firing that called it.
  void OnHandleCallback(IVisCallbackDataObject_cl*) override {
    g_log.push_back(name);
    if (onFire)
      onFire();
  }
  // Returns the same key for any callback; lower keys fire first, as b with -10 fires before a and
  // c with 0.
  int GetCallbackSortingKey(VisCallback_cl*) override { return key; }
};

class CallbackTest : public ::testing::Test {
protected:
  void SetUp() override { g_log.clear(); }
  // Returns a copy of the log, so later clears do not change what the test compares.
  std::vector<std::string> fire() {
    g_log.clear();
    cb.TriggerCallbacks();
    return g_log;
  }
  VisCallback_cl cb;
};
using Log = std::vector<std::string>;
} // namespace

TEST_F(CallbackTest, OrderFollowsSortingKeyThenRegistration) {
  Handler a("a", 0), b("b", -10), c("c", 0), d("d", 5);
  for (Handler* h : {&a, &b, &c, &d})
    cb.RegisterCallback(h);
  // b fires first with the lowest key, a and c tie at 0 and keep their registration order, and d
  // with 5 comes last.
  EXPECT_EQ(fire(), (Log{"b", "a", "c", "d"}));
}

TEST_F(CallbackTest, SecondRegistrationIsIgnored) {
  Handler a("a"), b("b");
  cb.RegisterCallback(&a);
  cb.RegisterCallback(&b);
  // The repeated registration neither adds a second entry nor moves a behind b.
  cb.RegisterCallback(&a);
  EXPECT_EQ(cb.GetCallbackCount(), 2);
  EXPECT_EQ(fire(), (Log{"a", "b"}));
}

TEST_F(CallbackTest, HandlerDeregistersInItsDestructor) {
  Handler a("a");
  {
    // temp is destroyed at the closing brace while still registered; the later firing must not
    // reach it and logs only a.
    Handler temp("temp");
    cb.RegisterCallback(&temp);
    cb.RegisterCallback(&a);
  }
  EXPECT_EQ(fire(), (Log{"a"}));
}

TEST_F(CallbackTest, CallbackDestroyedBeforeHandlerLeavesHandlerSafe) {
  Handler a("a");
  {
    // shortLived is destroyed while a is still registered with it; a must then still be able to
    // register with cb and fire.
    VisCallback_cl shortLived;
    shortLived.RegisterCallback(&a);
  }
  cb.RegisterCallback(&a);
  EXPECT_EQ(fire(), (Log{"a"}));
}

// Re-entrancy: what a handler does while the callback fires, and what the
// current and the next firing then call.
TEST_F(CallbackTest, ChangesDuringFiring) {
  // One scenario: what handler a does on its first call, and the logs expected from the first and
  // second firing of a callback holding a, b and c in that order.
  struct Case {
    const char* name;
    std::function<void(VisCallback_cl&, Handler& a, Handler& b, Handler& c, Handler& extra)> actionOfA;
    Log firstFiring;
    Log secondFiring;
  };
  // A handler removing itself still finishes its own call. A later handler removed before its turn
  // is skipped in the same firing. A handler added during a firing is first called in the next
  // one.
  const Case cases[] = {
      {"a removes itself", [](VisCallback_cl& cb, Handler& a, Handler&, Handler&, Handler&) { cb.DeregisterCallback(&a); },
       {"a", "b", "c"}, {"b", "c"}},
      {"a removes a later handler", [](VisCallback_cl& cb, Handler&, Handler& b, Handler&, Handler&) { cb.DeregisterCallback(&b); },
       {"a", "c"}, {"a", "c"}},
      {"a adds a handler", [](VisCallback_cl& cb, Handler&, Handler&, Handler&, Handler& x) { cb.RegisterCallback(&x); },
       {"a", "b", "c"}, {"a", "b", "c", "x"}},
      {"a adds and removes a handler", [](VisCallback_cl& cb, Handler&, Handler&, Handler&, Handler& x) {
         // Adding x and removing it again within one firing leaves both firings as if x had never
         // been registered.
         cb.RegisterCallback(&x);
         cb.DeregisterCallback(&x);
       },
       {"a", "b", "c"}, {"a", "b", "c"}},
      {"a removes all", [](VisCallback_cl& cb, Handler& a, Handler& b, Handler& c, Handler&) {
         // With all three removed, the first firing stops after a and the second calls nothing.
         cb.DeregisterCallback(&c);
         cb.DeregisterCallback(&b);
         cb.DeregisterCallback(&a);
       },
       {"a"}, {}},
  };
  for (const Case& tc : cases) {
    // A fresh callback and fresh handlers for each case, so one case's registrations cannot carry
    // into the next.
    VisCallback_cl local;
    Handler a("a"), b("b"), c("c"), x("x");
    // Lets the action run only during the first firing; without it the second firing would repeat
    // it, for example registering x a second time.
    bool once = true;
    a.onFire = [&] {
      if (once) {
        once = false;
        tc.actionOfA(local, a, b, c, x);
      }
    };
    local.RegisterCallback(&a);
    local.RegisterCallback(&b);
    local.RegisterCallback(&c);
    g_log.clear();
    local.TriggerCallbacks();
    EXPECT_EQ(g_log, tc.firstFiring) << tc.name;
    g_log.clear();
    local.TriggerCallbacks();
    EXPECT_EQ(g_log, tc.secondFiring) << tc.name;
  }
}

TEST_F(CallbackTest, NestedFiringCallsEveryHandlerAtEachLevel) {
  Handler a("a"), b("b");
  int depth = 0;
  a.onFire = [&] {
    // Post-increment: only the outer call, which sees 0, fires again; the inner call sees 1 and
    // returns. The inner firing runs a and b fully before the outer one goes on to b, giving a, a,
    // b, b.
    if (depth++ == 0)
      cb.TriggerCallbacks();
  };
  cb.RegisterCallback(&a);
  cb.RegisterCallback(&b);
  EXPECT_EQ(fire(), (Log{"a", "a", "b", "b"}));
}

TEST_F(CallbackTest, RemovalInsideNestedFiringHoldsForOuterFiring) {
  Handler a("a"), b("b"), c("c");
  int depth = 0;
  a.onFire = [&] {
    if (depth++ == 0)
      cb.TriggerCallbacks();
  };
  // b removes c during the inner firing; the outer firing, which reaches c later, must skip it as
  // well, and c leaves the count.
  b.onFire = [&] { cb.DeregisterCallback(&c); };
  for (Handler* h : {&a, &b, &c})
    cb.RegisterCallback(h);
  EXPECT_EQ(fire(), (Log{"a", "a", "b", "b"}));
  EXPECT_EQ(cb.GetCallbackCount(), 2);
}

TEST_F(CallbackTest, DataObjectNamesItsSender) {
  struct Probe : IVisCallbackHandler_cl {
    VisCallback_cl* sender = nullptr;
    void OnHandleCallback(IVisCallbackDataObject_cl* d) override { sender = d->m_pSender; }
  } probe;
  cb.RegisterCallback(&probe);
  // The data object is built with the callback as sender, and the handler reads it back from
  // m_pSender.
  IVisCallbackDataObject_cl data(&cb);
  cb.TriggerCallbacks(&data);
  EXPECT_EQ(probe.sender, &cb);
}
