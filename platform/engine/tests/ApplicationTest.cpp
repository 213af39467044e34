/*
 * Tests the plug-in manager and the application lifecycle: plug-in load and unload order, load
 * failures and their error text, service start order and rollback, timers across engine restarts,
 * the engine's reference to its application, and the editor-mode callback. Plug-ins, services, the
 * App hooks, callback probes and the error sink all append to one global list, g_events. Each test
 * can therefore compare a single ordered trace of everything that happened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/app/IVisEngineService.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/time/IVTimer.h"
#include "engine/time/VClock.h"

namespace {
// Only EventCatcher's constructor clears this list, so tests without a catcher append after
// whatever an earlier test left in it.
std::vector<std::string> g_events;

struct EventCatcher {
  int id;
  EventCatcher() {
    g_events.clear();
    Vision::Error.setEchoToStderr(false);
    // Every error-system message, at any level, lands in the same list as the lifecycle events, so
    // an unexpected message breaks the exact comparisons below.
    id = Vision::Error.addSink([](VisError_cl::Level, const std::string& t) { g_events.push_back(t); });
  }
  ~EventCatcher() {
    Vision::Error.removeSink(id);
    Vision::Error.setEchoToStderr(true);
  }
};

struct TestPlugin : IVisPlugin_cl {
  std::string name;
  explicit TestPlugin(std::string n) : name(std::move(n)) {}
  void initPlugin() override { g_events.push_back(name + " init"); }
  void deInitPlugin() override { g_events.push_back(name + " deinit"); }
  const char* getPluginName() override { return name.c_str(); }
};
// The factory passed at 270 returns this one static instance on every call, not a new object.
TestPlugin g_builtinA("BuiltinA");
} // namespace

TEST(PluginLoader, LoadsLibrariesAndBuiltInsAndDeInitsInReverse) {
  EventCatcher catcher;
  // BuiltinA is registered before it is loaded; EngineTestPlugin gets no registration here.
  VisPluginManager_cl::registerBuiltInPlugin("BuiltinA",
                                             [] { return static_cast<IVisPlugin_cl*>(&g_builtinA); });
  ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("BuiltinA"));
  ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("EngineTestPlugin"))
      << VisPluginManager_cl::getLastError();
  // A second load is a no-op.
  ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("EngineTestPlugin"));
  // The lowercase query succeeds, so name lookup has to ignore case.
  EXPECT_TRUE(VisPluginManager_cl::IsPluginLoaded("enginetestplugin"));
  EXPECT_STREQ(VisPluginManager_cl::GetPlugin("EngineTestPlugin")->getPluginName(), "EngineTestPlugin");
  VisPluginManager_cl::UnloadAllEnginePlugins();
  // Init events follow load order and deinit events reverse it; only one EngineTestPlugin init
  // appears, which shows that the second load did nothing.
  EXPECT_EQ(g_events, (std::vector<std::string>{"BuiltinA init", "EngineTestPlugin init",
                                                "EngineTestPlugin deinit", "BuiltinA deinit"}));
  EXPECT_FALSE(VisPluginManager_cl::IsPluginLoaded("EngineTestPlugin"));
}

TEST(PluginLoader, FailuresAreReportedToTheCaller) {
  struct Case {
    const char* name;
    const char* expectedText;
  };
  // A name containing "../" and an empty name each get their own message, separate from a plain
  // missing plug-in.
  const Case cases[] = {
      {"NoSuchPlugin", "not found"},
      {"EngineTestNoEntry", "exports no GetEnginePlugin"},
      {"../EngineTestPlugin", "invalid plug-in name"},
      {"", "empty plug-in name"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(VisPluginManager_cl::LoadEnginePlugin(c.name)) << c.name;
    EXPECT_NE(VisPluginManager_cl::getLastError().find(c.expectedText), std::string::npos)
        << c.name << ": " << VisPluginManager_cl::getLastError();
    // A failed load must leave no entry behind under the requested name.
    EXPECT_FALSE(VisPluginManager_cl::IsPluginLoaded(c.name));
  }
}

namespace {
// order is what getServiceOrder reports; ok is returned from initService, so false makes that
// service fail to start.
struct Service : IVisEngineService {
  std::string name;
  int order;
  bool ok;
  Service(std::string n, int o, bool k = true) : name(std::move(n)), order(o), ok(k) {}
  int getServiceOrder() const override { return order; }
  const char* getServiceName() const override { return name.c_str(); }
  bool initService(const VisAppConfig_cl&) override {
    g_events.push_back("start " + name);
    return ok;
  }
  void deInitService() override { g_events.push_back("stop " + name); }
};

struct App : VisionApp_cl {
  void OnInitEngine() override { g_events.push_back("app init"); }
  void OnDeInitEngine() override { g_events.push_back("app deinit"); }
};
} // namespace

TEST(Application, EngineInitRunsServicesThenTheAppHookAndDeInitReverses) {
  EventCatcher catcher;
  // The engine's start and end callbacks name themselves as the sender.
  struct Probe : IVisCallbackHandler_cl {
    void OnHandleCallback(IVisCallbackDataObject_cl* d) override {
      if (d && d->m_pSender == &Vision::Callbacks.OnEngineInit)
        g_events.push_back("engine init callback");
      if (d && d->m_pSender == &Vision::Callbacks.OnEngineDeInit)
        g_events.push_back("engine deinit callback");
    }
  } probe;
  Vision::Callbacks.OnEngineInit.RegisterCallback(&probe);
  Vision::Callbacks.OnEngineDeInit.RegisterCallback(&probe);
  // world is added before video, yet the expected trace starts video first, so start order follows
  // getServiceOrder (10 before 20), not the order of addService.
  Service video("video", 10), world("world", 20);
  Vision::addService(&world);
  Vision::addService(&video);
  // The smart pointer holds one reference, and SetApplication adds another (checked at 422).
  VSmartPtr<App> app = new App;
  Vision::SetApplication(app);
  ASSERT_TRUE(app->InitEngine(VisAppConfig_cl()));
  EXPECT_TRUE(Vision::IsInitialized());
  Vision::Shutdown();
  EXPECT_FALSE(Vision::IsInitialized());
  // Services, the application and callback registrations are global engine state, so they are
  // removed here to keep them out of later tests.
  Vision::removeService(&video);
  Vision::removeService(&world);
  Vision::SetApplication(nullptr);
  Vision::Callbacks.OnEngineInit.DeregisterCallback(&probe);
  Vision::Callbacks.OnEngineDeInit.DeregisterCallback(&probe);
  // Services start before the init callback and the app hook, and shutdown runs the same steps in
  // exact reverse.
  std::vector<std::string> expected{"start video", "start world", "engine init callback",
                                    "app init",    "app deinit",  "engine deinit callback",
                                    "stop world",  "stop video"};
  // Other messages (none expected) would show up here too.
  EXPECT_EQ(g_events, expected);
}

// broken (order 20) starts after video, and its false return aborts init.
TEST(Application, FailingServiceStopsInitAndStopsTheStartedOnes) {
  EventCatcher catcher;
  Service video("video", 10), broken("broken", 20, false);
  Vision::addService(&video);
  Vision::addService(&broken);
  VSmartPtr<App> app = new App;
  EXPECT_FALSE(app->InitEngine(VisAppConfig_cl()));
  EXPECT_FALSE(app->IsEngineInitialized());
  ASSERT_GE(g_events.size(), 3u);
  EXPECT_EQ(g_events[0], "start video");
  EXPECT_EQ(g_events[1], "start broken");
  // The already started video service is stopped last, which rolls back the partial start.
  EXPECT_EQ(g_events.back(), "stop video");
  // The shell's message names the service.
  EXPECT_EQ(Vision::GetFailedService(), "broken");
  Vision::removeService(&broken);
  // With broken removed, init succeeds and the recorded failed-service name is cleared.
  ASSERT_TRUE(app->InitEngine(VisAppConfig_cl()));
  EXPECT_EQ(Vision::GetFailedService(), "");
  app->DeInitEngine();
  Vision::removeService(&video);
}

// The timers outlive the engine: a run that ends with its game paused (a
// level load pauses it until the player continues) must not leave the next
// start of the engine with time standing still.
TEST(Application, ANewStartOfTheEngineRunsTheTimersTheLastRunLeftStopped) {
  struct Case {
    const char* name;
    // Each stop function leaves a timer in one kind of stopped state.
    void (*stop)(IVTimer&);
  };
  const Case cases[] = {
      {"paused", [](IVTimer& t) { t.SetPaused(true); }},
      {"frozen", [](IVTimer& t) { t.SetFrozen(true); }},
      {"scaled to 0", [](IVTimer& t) { t.SetTimeScale(0.0f); }},
      {"all three, as the game pauses",
       [](IVTimer& t) {
         t.SetTimeDifference(0.0f);
         t.SetFrozen(true);
         t.SetTimeScale(0.0f);
         t.SetPaused(true);
       }},
  };
  // The manual clock is installed once for every case, so advance() gives an exact 1/60 s step; it
  // is uninstalled after the loop.
  VManualClock clock;
  clock.install();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Vision::Init(VisAppConfig_cl()));
    // Both the game timer and the UI timer are stopped before DeInit.
    for (IVTimer* timer : {Vision::GetTimer(), Vision::GetUITimer()})
      c.stop(*timer);
    Vision::DeInit();
    // After a fresh Init and one 1/60 s step, each timer must report that step (within 1e-6) with
    // no pause, no freeze and scale 1, which proves Init reset them.
    ASSERT_TRUE(Vision::Init(VisAppConfig_cl()));
    clock.advance(1.0 / 60);
    for (IVTimer* timer : {Vision::GetTimer(), Vision::GetUITimer()}) {
      timer->Update();
      EXPECT_NEAR(timer->GetTimeDifference(), 1.0f / 60, 1e-6f);
      EXPECT_FALSE(timer->IsPaused());
      EXPECT_FALSE(timer->IsFrozen());
      EXPECT_EQ(timer->GetTimeScale(), 1.0f);
    }
    Vision::DeInit();
  }
  VManualClock::uninstall();
}

TEST(Application, EngineHoldsAReferenceToItsApplication) {
  App* app = new App;
  app->AddRef();
  Vision::SetApplication(app);
  // Count 1 comes from the test's own AddRef; the engine's reference makes it 2, and clearing the
  // application drops it back to 1, which the final Release balances.
  EXPECT_EQ(app->GetRefCount(), 2);
  Vision::SetApplication(nullptr);
  EXPECT_EQ(app->GetRefCount(), 1);
  app->Release();
}

TEST(Application, EditorModeChangeFiresTheCallback) {
  struct Probe : IVisCallbackHandler_cl {
    int oldMode = -1, newMode = -1;
    void OnHandleCallback(IVisCallbackDataObject_cl* d) override {
      // The cast relies on this probe being registered only on OnEditorModeChanged.
      auto* m = static_cast<VisEditorModeChangedDataObject_cl*>(d);
      oldMode = m->m_eOldMode;
      newMode = m->m_eNewMode;
    }
  } probe;
  Vision::Callbacks.OnEditorModeChanged.RegisterCallback(&probe);
  Vision::Editor.SetMode(VisEditorManager_cl::EDITORMODE_PLAYING_IN_GAME);
  // The data object carries modes as numbers: 0 before the change, and 3 as the value
  // EDITORMODE_PLAYING_IN_GAME arrives as.
  EXPECT_EQ(probe.oldMode, 0);
  EXPECT_EQ(probe.newMode, 3);
  // The mode is reset to 0 so later tests start from it.
  Vision::Editor.SetMode(0);
  Vision::Callbacks.OnEditorModeChanged.DeregisterCallback(&probe);
}
