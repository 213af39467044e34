/*
 * Tests the game's application object one frame at a time. It covers the snapping of frame times
 * and their history, the fixed-step accumulator, and where physics, network packets and the game's
 * steps fall inside a scene update. It also covers per-frame profiling, editor modes, the
 * throttled loading screen, rendering of render contexts within a priority band, and the
 * preloading task type. The fixture installs its own state machine as the global one and creates a
 * fresh VantelApp before each test, then undoes the physics, editor and loading-flag settings
 * afterwards. FrameLog gathers every logged step into one list that the tests compare against.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Vision.h"
#include "engine/app/IVisPhysicsModule_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VTypeManager.h"
#include "engine/profiling/VProfiling.h"
#include "engine/render/VisContextDataObject_cl.h"
#include "engine/render/VisRenderContextContainer_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/time/VClock.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelApp.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelEvents.h"
#include "framework/VantelPreloadingTask.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "net/Packet.h"
#include "net/RakPeerInterface.h"
#include "replication-plugin/IVRakNetPacketListener.h"
#include "replication-plugin/VRakNetManager.h"

namespace {
// Writes the frame's steps into one shared log.
struct FrameLog : EventRecorder {
  // The four callbacks join the frame steps in the log under the short names the expectations use,
  // so their order relative to physics and packets is visible.
  FrameLog()
      : EventRecorder(frameStepsAnd({{&Vantel::VantelBeforeLevelUnload, "unload"},
                                     {&Vantel::VantelLevelLoadingStarted, "loading"},
                                     {&Vision::Callbacks.OnUpdateSceneBegin, "begin"},
                                     {&Vision::Callbacks.OnUpdateSceneFinished, "end"}})) {}
};

// Appends each physics call to the shared log; `async` decides whether the app treats the module
// as asynchronous, which moves "run" after the packets.
struct RecordingPhysics : IVisPhysicsModule_cl {
  std::vector<std::string>* log;
  bool async;
  RecordingPhysics(std::vector<std::string>* l, bool a) : log(l), async(a) {}
  void RunPhysics(float) override { log->push_back("run"); }
  void FetchPhysicsResults() override { log->push_back("fetch"); }
  bool IsAsynchronous() const override { return async; }
  void WaitForSimulationToComplete() override { log->push_back("wait"); }
};

class AppTest : public ::testing::Test {
protected:
  // The global state machine points at the fixture's own before the app exists, and TearDown
  // clears it again so no later test sees a dead object.
  void SetUp() override {
    VantelStateMachine::sGlobalManager = &machine;
    app = new VantelApp();
  }
  void TearDown() override {
    // The physics modules are locals of the test bodies and are already gone here, so the app must
    // drop its pointer before it is released.
    app->SetPhysicsModule(nullptr);
    app = nullptr;
    Vision::Editor.SetMode(0);
    Vision::Editor.SetInEditor(false);
    Vantel::setInEditorPlayingAndStillLoading(false);
    VantelStateMachine::sGlobalManager = nullptr;
  }
  // Sets the timer's time difference first, so the scene update reads `dt` as this frame's elapsed
  // time.
  void frame(float dt) {
    Vision::GetTimer()->SetTimeDifference(dt);
    app->OnUpdateScene();
  }

  MessageCapture capture;
  VantelStateMachine machine;
  VSmartPtr<VantelApp> app;
  FrameLog frames;
};
} // namespace

// The four-value history is newest first. In the second case (4·0.0153333 + 0.022)/5 ≈ 1/60, yet
// the 0.022 s frame is kept, so the snap does not rest on the average alone.
TEST(AppFrameTime, Snapping) {
  constexpr float k60 = 1.0f / 60.0f;
  constexpr float k30 = 1.0f / 30.0f;
  struct Case {
    const char* what;
    float previous[4]; // newest first
    float t;
    float expected;
  };
  const Case cases[] = {
      {"steady 60 Hz with jitter snaps to 1/60", {k60, k60, k60, k60}, 0.017f, k60},
      {"average exactly 1/60 but a 0.022 s frame stays",
       {0.0153333f, 0.0153333f, 0.0153333f, 0.0153333f},
       0.022f,
       0.022f},
      {"a single slow frame after 1/60 stays", {k60, k60, k60, k60}, 0.022f, 0.022f},
      {"alternating around 1/30 snaps to 1/30", {0.030f, 0.036f, 0.030f, 0.036f}, 0.031f, k30},
      {"far from both stays", {k30, k30, k30, k30}, 0.05f, 0.05f},
      {"1/30 frame after 1/60 frames stays", {k60, k60, k60, k60}, k30, k30},
  };
  for (const Case& c : cases) {
    // The 99 in the oldest slot must drop out: after the call every value has moved one slot back
    // and `times[0]` holds the raw, unsnapped `t`.
    float times[5] = {c.previous[0], c.previous[1], c.previous[2], c.previous[3], 99.0f};
    EXPECT_FLOAT_EQ(VantelApp::snapFrameTime(times, c.t), c.expected) << c.what;
    // The history shifts and keeps the unsnapped time.
    EXPECT_EQ(times[0], c.t) << c.what;
    EXPECT_EQ(times[1], c.previous[0]) << c.what;
    EXPECT_EQ(times[4], c.previous[3]) << c.what;
  }
}

// Each frame's count of "F" entries is the number of fixed steps it ran. With these cases, a frame
// of exactly one step fires nothing, the time carries over, and the next such frame fires one.
TEST_F(AppTest, FixedStepAccumulator) {
  constexpr float k60 = 1.0f / 60.0f;
  struct Case {
    const char* what;
    std::vector<float> dts;
    std::vector<int> fires;
  };
  const Case cases[] = {
      {"exactly one step does not fire until the next frame", {k60, k60, k60}, {0, 1, 1}},
      {"a slow frame catches up in the same frame", {0.05f}, {2}},
      {"small frames add up", {0.01f, 0.01f}, {0, 1}},
      {"no time, no steps", {0.0f, 0.0f}, {0, 0}},
  };
  for (const Case& c : cases) {
    // A fresh app per case starts the accumulator at zero; the smart pointer releases the previous
    // app.
    app = new VantelApp();
    std::vector<int> fires;
    for (float dt : c.dts) {
      // Cleared before each frame, so count("F") sees that frame's steps only.
      frames.log.clear();
      frame(dt);
      fires.push_back(frames.count("F"));
    }
    EXPECT_EQ(fires, c.fires) << c.what;
  }
}

namespace {
// Logs where in the frame the replication plug-in hands the game its packets.
struct RecordingListener : IVRakNetPacketListener {
  std::vector<std::string>* log;
  explicit RecordingListener(std::vector<std::string>* l) : log(l) {}
  bool OnPacket(unsigned char, std::uint64_t, unsigned char*, std::uint32_t, std::uint64_t) override {
    log->push_back("packets");
    return true;
  }
};

// One packet waiting in the replication plug-in's peer.
void queuePacket() {
  auto* packet = new RakNet::Packet();
  // `length` counts bytes and `bitSize` counts bits of the same single byte.
  packet->data = new unsigned char[1]{200};
  packet->length = 1;
  packet->bitSize = 8;
  VRakNetManager::GlobalManager().m_pRakPeer->PushBackPacket(packet, false);
}
} // namespace

TEST_F(AppTest, FramePhasesAndTheSynchronousPhysicsPath) {
  VRakNetManager& net = VRakNetManager::GlobalManager();
  // The manager is set up before packets can be queued and taken down at the end of the test,
  // together with the listener that points at a local.
  net.OneTimeInit();
  RecordingListener listener(&frames.log);
  net.m_pPacketListener = &listener;
  RecordingPhysics physics(&frames.log, false);
  app->SetPhysicsModule(&physics);
  queuePacket();
  // 0.02 s is enough for one fixed step, hence the single "F"; with synchronous physics, "run" and
  // "fetch" follow "begin" directly.
  frame(0.02f);
  EXPECT_EQ(frames.log, (std::vector<std::string>{"1", "2", "begin", "run", "fetch", "3", "wait", "packets",
                                                  "4", "5", "F", "end"}));

  // Asynchronous physics starts the next step after the wait and the
  // packets instead.
  RecordingPhysics asyncPhysics(&frames.log, true);
  app->SetPhysicsModule(&asyncPhysics);
  frames.log.clear();
  queuePacket();
  // No elapsed time, so this frame has no "F"; only the place of "run" is under test.
  frame(0.0f);
  EXPECT_EQ(frames.log,
            (std::vector<std::string>{"1", "2", "begin", "3", "wait", "packets", "run", "4", "5", "end"}));
  net.m_pPacketListener = nullptr;
  net.OneTimeDeInit();
}

namespace {
// A profiling clock that moves by one tick at every reading.
std::int64_t steppingProfilingTicks() {
  static std::int64_t ticks = 0;
  return ++ticks;
}
} // namespace

TEST_F(AppTest, TheFrameAndItsPacketsAreProfiledFrameByFrame) {
  VRakNetManager& net = VRakNetManager::GlobalManager();
  net.OneTimeInit();
  RecordingListener listener(&frames.log);
  net.m_pPacketListener = &listener;
  VProfiling& profiling = Vision::GetProfiling();
  profiling.setTickSource(steppingProfilingTicks);
  // A negative index would mean there is no such element, so the test stops before dereferencing
  // it.
  const int packets = profiling.findElement("Raknet Network", "Process Packages");
  ASSERT_GE(packets, 0);
  const std::int64_t framesBefore = profiling.getFrameCount();
  for (int f = 0; f < 2; ++f) {
    SCOPED_TRACE(f);
    queuePacket();
    frame(0.02f);
    // The figures of the frame that ended: one scene update with one
    // receive loop inside it; the next frame starts from nothing.
    const VProfilingElement& update = *profiling.getElement(VProfiling::FRAME_ELEMENT);
    const VProfilingElement& received = *profiling.getElement(packets);
    EXPECT_EQ(update.lastCalls, 1);
    EXPECT_EQ(received.lastCalls, 1);
    EXPECT_GT(received.lastTicks, 0);
    EXPECT_GT(update.lastTicks, received.lastTicks);
    EXPECT_EQ(update.frameCalls, 0);
    EXPECT_EQ(received.frameCalls, 0);
  }
  EXPECT_EQ(profiling.getFrameCount(), framesBefore + 2);
  EXPECT_EQ(frames.count("packets"), 2);
  // Removes the test's tick source along with the listener and the manager before other tests run.
  profiling.setTickSource(nullptr);
  net.m_pPacketListener = nullptr;
  net.OneTimeDeInit();
}

TEST_F(AppTest, EditorModes) {
  RecordingPhysics physics(&frames.log, false);
  app->SetPhysicsModule(&physics);
  Vision::Editor.SetInEditor(true);

  // Playing inside the editor (mode 2): the simulation runs, the game does not.
  Vision::Editor.SetMode(2);
  // Playing in the editor logs no game steps "1" to "5" and no "F", and the accumulator stays at
  // zero.
  frame(0.02f);
  EXPECT_EQ(frames.log, (std::vector<std::string>{"begin", "run", "fetch", "wait", "end"}));
  EXPECT_FALSE(isGameRunning());
  EXPECT_EQ(app->getFixedStepAccumulator(), 0.0f);

  // Editing (mode 0): nothing simulates.
  Vision::Editor.SetMode(0);
  frames.log.clear();
  frame(0.02f);
  EXPECT_EQ(frames.log, (std::vector<std::string>{"begin", "wait", "end"}));

  // Playing the game (mode 3) replaces the states directly.
  machine.setState(VantelStates::Mainmenu);
  Vision::Editor.SetMode(3);
  EXPECT_TRUE(isGameRunning());
  EXPECT_TRUE(machine.getCurrentStates() ==
              (VantelGlobalStates{VantelStates::InGame, VantelStates::SinglePlayer}));

  // Leaving play clears every state at once and unloads the level.
  frames.log.clear();
  // Leaving play mode by itself triggers the unload and sets the still-loading flag, with no frame
  // run.
  Vision::Editor.SetMode(0);
  EXPECT_EQ(frames.log, (std::vector<std::string>{"unload"}));
  EXPECT_TRUE(machine.getCurrentStates().isEmpty());
  EXPECT_TRUE(Vantel::isInEditorPlayingAndStillLoading());

  // After a scene loaded in the editor's play mode the flag clears again.
  Vision::Editor.SetMode(2);
  IVisCallbackDataObject_cl loaded(&Vision::Callbacks.OnAfterSceneLoaded);
  Vision::Callbacks.OnAfterSceneLoaded.TriggerCallbacks(&loaded);
  EXPECT_FALSE(Vantel::isInEditorPlayingAndStillLoading());
  EXPECT_FLOAT_EQ(Vision::GetTimer()->GetMaxTimeDifference(), 0.12f);
  // Restores 0.25 so that the 0.12 limit set on scene load does not carry into later tests.
  Vision::GetTimer()->SetMaxTimeDifference(0.25f);
}

TEST_F(AppTest, LoadingStatusRedrawsAtMostEveryTenthSecond) {
  // The null backend lets the test count presented frames and read the suspension flag without a
  // window.
  Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
  ASSERT_TRUE(Vision::Video.init(VisAppConfig_cl()));
  VManualClock clock;
  clock.time = 10.0;
  clock.install();
  struct Step {
    double at;
    int status;
    bool redraws;
    bool suspended;
  };
  // 10.2 redraws because 0.2 s have passed since the redraw at 10.0, while 10.05 and 10.08 fall
  // within 0.1 s of it.
  const Step steps[] = {
      {10.0, 256, true, true},   // loading starts
      {10.05, 512, false, true}, // progress within 0.1 s of the last redraw
      {10.08, 512, false, true},   {10.2, 512, true, true},
      {10.21, 16, false, true},    {10.22, 7, true, true}, // any other status redraws
      {10.23, 1024, false, false},                         // finished
  };
  // A redraw is detected as a change of the stored last-redraw time.
  double lastRedraw = app->getLastLoadingRedrawTime();
  for (const Step& s : steps) {
    clock.time = s.at;
    const int presented = Vision::Video.getPresentCount();
    app->OnLoadSceneStatus(s.status, 0.5f, "");
    const bool redrew = app->getLastLoadingRedrawTime() != lastRedraw;
    lastRedraw = app->getLastLoadingRedrawTime();
    EXPECT_EQ(redrew, s.redraws) << s.status << " at " << s.at;
    // A redraw shows a frame although rendering stays suspended around it.
    EXPECT_EQ(Vision::Video.getPresentCount() - presented, s.redraws ? 1 : 0) << s.status << " at " << s.at;
    EXPECT_EQ(app->isRenderingSuspended(), s.suspended) << s.status << " at " << s.at;
    EXPECT_EQ(Vision::Video.IsRenderingSuspended(), s.suspended) << s.status << " at " << s.at;
  }
  // Only one step in the whole run fires the loading-started callback.
  EXPECT_EQ(frames.count("loading"), 1);
  VManualClock::uninstall();
  Vision::Video.deInit();
}

TEST_F(AppTest, RenderContextsInAPriorityBand) {
  struct Switching : IVisCallbackHandler_cl {
    std::vector<float> seen;
    VisRenderContext_cl* skip = nullptr;
    Switching() { Vision::Callbacks.OnRenderContextSwitching.RegisterCallback(this); }
    ~Switching() override { Vision::Callbacks.OnRenderContextSwitching.DeregisterCallback(this); }
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
      auto* d = static_cast<VisContextDataObject_cl*>(data);
      seen.push_back(d->m_pContext->GetRenderPriority());
      // Marks only the chosen context to be skipped; the handler still sees it, which is why 0.0
      // appears in `seen`.
      d->m_bSkipRendering = d->m_pContext == skip;
    }
  } switching;
  struct Collector : IVisVisibilityCollector_cl {
    int finished = 0;
    void PerformVisibilityDetermination(VisRenderContext_cl*) override {}
    void PostRender() override { ++finished; }
  };

  struct Case {
    float priority;
    bool enabled;
    bool skipped;
    bool rendered; // recently rendered afterwards
  };
  // The band's upper bound is exclusive: 999999 renders and 1000000 does not.
  const Case cases[] = {
      {-5.0f, true, false, true},     {0.0f, true, true, true}, // skipped by a handler: left as it was
      {999999.0f, true, false, true}, {1000000.0f, true, false, false}, // outside the band: untouched
      {10.0f, false, false, false},                                     // disabled: marked not rendered
  };
  VisRenderContextContainer_cl container;
  std::vector<VSmartPtr<VisRenderContext_cl>> contexts;
  VSmartPtr<Collector> collector = new Collector();
  for (const Case& c : cases) {
    VSmartPtr<VisRenderContext_cl> context = new VisRenderContext_cl();
    context->SetRenderPriority(c.priority);
    context->SetRenderingEnabled(c.enabled);
    context->SetRecentlyRendered(true);
    context->SetVisibilityCollector(collector);
    if (c.skipped)
      switching.skip = context;
    container.AddContext(context);
    contexts.push_back(context);
  }
  // This context starts as not rendered, so staying false shows that the app left it alone.
  contexts[3]->SetRecentlyRendered(false);
  app->renderContextsInRange(&container, -FLT_MAX, 1000000.0f);
  // The disabled context and the one outside the band are not switched to; the skipped context is.
  EXPECT_EQ(switching.seen, (std::vector<float>{-5.0f, 0.0f, 999999.0f}));
  for (std::size_t i = 0; i < contexts.size(); ++i)
    EXPECT_EQ(contexts[i]->WasRecentlyRendered(), cases[i].rendered) << i;
  // Every collector hears that rendering ended, whatever its priority.
  EXPECT_EQ(collector->finished, 5);
}

// The game's loading task type can be created by its name from the game's
// module; its work is empty and ends at once.
TEST(AppPreloadingTask, IsATypeOfTheGamesModuleThatRunsAndEnds) {
  VTypeManager types;
  VType* type = types.findType("VantelPreloadingTask");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type, VantelPreloadingTask::GetClassTypeId());
  EXPECT_EQ(type->getModule(), &gTorvalenModule);
  EXPECT_TRUE(type->isDerivedFrom(VThreadedTask::GetClassTypeId()));
  std::unique_ptr<VTypedObject> object(type->CreateObject());
  auto* task = dynamic_cast<VantelPreloadingTask*>(object.get());
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->GetTypeId(), type);
  ASSERT_TRUE(task->Schedule());
  task->WaitUntilFinished();
  EXPECT_EQ(task->GetState(), VThreadedTask::State::Finished);
}
