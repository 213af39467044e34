// The whole game frame, headless, with the real game plug-in and engine:
// the combat arena with two buggies driving under input scripts (player 1 on
// the keyboard and mouse, player 2 on a pad, both on the throttle with the
// trigger held), 50 damageable targets, ten guns on the walls keeping about
// 300 bullets in flight, and 100 pick-ups bobbing beside the road. One
// iteration is one frame of 1/60 s (VantelApp::Run); the physics step
// inside it is timed through a pass-through physics module, the drawing
// from the frame's last update callback on. The run ends with the median
// frame, the median physics step and the ratio of the game logic (frame
// minus physics step) to the physics step, and the same without the drawing
// (the headless renderer still skins the animated models and builds the
// particles' quads). Goal: game logic at most 1.0 times the physics step,
// the whole frame far inside 1/60 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "combat/VantelBulletBehaviour.h"
#include "combat/VantelShot.h"
#include "engine/Vision.h"
#include "engine/app/IVisPhysicsModule_cl.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/core/VisCallbackManager_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/input/VInputBackendVirtual.h"
#include "engine/input/VInputScript.h"
#include "engine/input/VInputService.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/scene/VSceneLoader.h"
#include "engine/time/VClock.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelPlayerManager.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kStep = 1.0 / 60.0;
constexpr int kTargets = 50;
constexpr int kGuns = 10;
constexpr int kPickUps = 100;

// Player 1 on the keyboard and mouse, player 2 on the second pad: throttle
// and fire from the first frame, a slow weave.
const char* kInput = R"(0 key Up down
0 mouse button left down
0 pad 1 connect
0 pad 1 axis righttrigger 1
0 pad 1 button a down
120 key Left down
180 key Left up
180 pad 1 axis leftx 0.5
240 pad 1 axis leftx 0
)";

// Passes the frame's physics on to the engine's module and times it.
class TimedPhysics : public IVisPhysicsModule_cl {
public:
  explicit TimedPhysics(IVisPhysicsModule_cl* inner) : m_inner(inner) {}
  void RunPhysics(float dt) override {
    const auto start = Clock::now();
    m_inner->RunPhysics(dt);
    m_seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  void FetchPhysicsResults() override {
    const auto start = Clock::now();
    m_inner->FetchPhysicsResults();
    m_seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  bool IsAsynchronous() const override { return m_inner->IsAsynchronous(); }
  void WaitForSimulationToComplete() override { m_inner->WaitForSimulationToComplete(); }
  double take() {
    const double s = m_seconds;
    m_seconds = 0.0;
    return s;
  }

private:
  IVisPhysicsModule_cl* m_inner;
  double m_seconds = 0.0;
};

VisTypedEngineObject_cl* spawn(const char* prefab, const hkvVec3& at,
                               const hkvVec3& orientation = hkvVec3()) {
  VPrefabInstanceInfo info;
  info.m_vInstancePos = at;
  info.m_vInstanceEuler = orientation;
  if (!Vantel::spawnPrefabFile(info, prefab) || info.m_Instances.empty())
    return nullptr;
  return info.m_Instances.front();
}

// Stamps the end of the frame's update, just before drawing.
struct DrawStart : IVisCallbackHandler_cl {
  Clock::time_point at;
  void OnHandleCallback(IVisCallbackDataObject_cl*) override { at = Clock::now(); }
};

class Arena {
public:
  DrawStart drawStart;
  std::vector<double> drawMicros;
  bool ready = false;
  std::string problem;
  VManualClock clock;
  VSmartPtr<VisionApp_cl> app;
  TimedPhysics* physics = nullptr;
  std::vector<double> frameMicros, physicsMicros;
  std::vector<int> bulletsInFlight;

  Arena() {
    const std::string data = TORVALEN_BUILD_DATA_DIR;
    if (!std::filesystem::exists(data + "/levels/test_arena.vscene")) {
      problem = "the arena is not built (" + data + ")";
      return;
    }
    clock.install();
    Vision::Error.setEchoToStderr(false);
    for (const char* name : {"TorvalenEnginePlugin", "vHavok", "VisionEnginePlugin", "ReplicaBridgePlugin"}) {
      if (!VisPluginManager_cl::LoadEnginePlugin(name)) {
        problem = std::string(name) + ": " + VisPluginManager_cl::getLastError();
        return;
      }
    }
    Vision::File.AddDataDirectory(data.c_str());
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
    VInputService::selectBackend(VInputService::Backend::Virtual);
    VInputScript script;
    std::string error;
    if (!script.parse(kInput, error)) {
      problem = "input script: " + error;
      return;
    }
    VInputService::virtualInput().setScript(std::move(script));
    app = Vision::GetApplication();
    if (!app || !app->InitEngine(VisAppConfig_cl())) {
      problem = "the engine does not start";
      return;
    }
    VSceneLoader loader;
    if (!loader.LoadScene("levels/test_arena.vscene")) {
      problem = "the arena does not load";
      return;
    }
    VantelStateMachine::GlobalManager().resetStates({VantelStates::InGame, VantelStates::SinglePlayer});
    VantelPlayerManager& players = VantelPlayerManager::GlobalManager();
    // The arena runs along +x; the buggies drive along their local +y.
    const hkvVec3 facing(-90.0f, 0.0f, 0.0f);
    if (!players.spawnPlayerBuggy(hkvVec3(8, -4, 1.2f), facing, PlayerNumber::Player1, true, true) ||
        !players.spawnPlayerBuggy(hkvVec3(8, 4, 1.2f), facing, PlayerNumber::Player2, true, true)) {
      problem = "the buggies do not spawn";
      return;
    }
    // Targets in five rows across the far half of the road.
    for (int i = 0; i < kTargets; ++i) {
      const float x = 100.0f + 10.0f * static_cast<float>(i / 5);
      const float y = -8.0f + 4.0f * static_cast<float>(i % 5);
      spawn("prefabs/props/target.vprefab", hkvVec3(x, y, 0.0f));
    }
    // Guns above the walls firing down the arena.
    for (int i = 0; i < kGuns; ++i) {
      auto* e = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity(
          "VantelBaseEntity", hkvVec3(2.0f, -11.0f + 2.4f * static_cast<float>(i), 6.0f)));
      e->SetOrientation(-90.0f, 0.0f, 0.0f);
      auto* gun = new VantelShot();
      gun->vsBulletPrefabName =
          i % 2 ? "prefabs/bullets/spittingeve.vprefab" : "prefabs/bullets/blastermaster.vprefab";
      gun->mBulletSpeed = 60.0f;
      gun->mShootFrequency = 11.0f;
      gun->mInAccuracySpreadingAngle = 3.0f;
      gun->mVelocityZOffset = 1.0f;
      gun->mAreBulletsRecycable = TRUE;
      gun->mAutoTriggerShot = TRUE;
      e->AddComponent(gun);
    }
    // Pick-ups outside the walls, out of the buggies' reach.
    for (int i = 0; i < kPickUps; ++i) {
      const float x = 10.0f + 4.0f * static_cast<float>(i / 2);
      spawn("prefabs/collectables/gold.vprefab", hkvVec3(x, i % 2 ? 30.0f : -30.0f, 1.0f));
    }
    Vision::Callbacks.OnFrameUpdatePreRender.RegisterCallback(&drawStart);
    physics = new TimedPhysics(app->GetPhysicsModule());
    app->SetPhysicsModule(physics);
    ready = true;
  }

  void frame() {
    clock.advance(kStep);
    const auto start = Clock::now();
    app->Run();
    const auto end = Clock::now();
    const double frame = std::chrono::duration<double>(end - start).count();
    frameMicros.push_back(frame * 1e6);
    drawMicros.push_back(std::chrono::duration<double>(end - drawStart.at).count() * 1e6);
    physicsMicros.push_back(physics->take() * 1e6);
  }

  int countBulletsInFlight() const {
    int n = 0;
    for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
      VisBaseEntity_cl* e = Vision::Game.GetEntity(i);
      if (!e || e->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
        continue;
      if (auto* b = e->Components().GetComponentOfType<VantelBulletBehaviour>())
        n += !b->isParked();
    }
    return n;
  }
};

Arena& arena() {
  static Arena a;
  return a;
}

void BM_GameFrame(benchmark::State& state) {
  Arena& a = arena();
  if (!a.ready) {
    state.SkipWithError(a.problem.c_str());
    return;
  }
  // The guns fill the air first.
  static bool warmed = false;
  if (!warmed) {
    for (int i = 0; i < 240; ++i)
      a.frame();
    a.frameMicros.clear();
    a.physicsMicros.clear();
    a.drawMicros.clear();
    warmed = true;
  }
  for (auto _ : state) {
    a.frame();
    state.SetIterationTime(a.frameMicros.back() * 1e-6);
    state.PauseTiming();
    a.bulletsInFlight.push_back(a.countBulletsInFlight());
    state.ResumeTiming();
  }
  state.counters["physics_us"] = a.physicsMicros.empty() ? 0.0 : a.physicsMicros.back();
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond)->UseManualTime()->Repetitions(5)->Iterations(120);

double median(std::vector<double> v) {
  if (v.empty())
    return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Arena& a = arena();
  if (a.ready && !a.frameMicros.empty()) {
    std::vector<double> logic, update;
    for (std::size_t i = 0; i < a.frameMicros.size(); ++i) {
      logic.push_back(a.frameMicros[i] - a.physicsMicros[i]);
      update.push_back(a.frameMicros[i] - a.physicsMicros[i] - a.drawMicros[i]);
    }
    std::vector<double> bullets(a.bulletsInFlight.begin(), a.bulletsInFlight.end());
    const double frame = median(a.frameMicros), step = median(a.physicsMicros), game = median(logic);
    const double draw = median(a.drawMicros), gameUpdate = median(update);
    std::printf(
        "\nmedian per frame over %zu frames (%.0f bullets in flight): whole frame %.1f us (%.1f %% of "
        "1/60 s), physics step %.1f us\n",
        a.frameMicros.size(), median(bullets), frame, frame / (kStep * 1e6) * 100.0, step);
    std::printf("game logic (frame - physics step) %.1f us, of it drawing %.1f us and the update %.1f us\n",
                game, draw, gameUpdate);
    std::printf("game logic / physics step = %.2f (goal: at most 1.0); without drawing %.2f\n",
                step > 0.0 ? game / step : 0.0, step > 0.0 ? gameUpdate / step : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
