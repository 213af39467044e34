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
//
// The second benchmark adds a fight to the same arena: 20 enemy buggies
// (their AI driver weaving ahead of the players and firing, when the game
// has the driver; otherwise parked with their guns on) and 10 turrets at the
// walls. Enemies are healed outside the timing, so all 30 stay. It reports
// the same figures and the extra game logic per enemy against the first
// benchmark's frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FrameBenchSupport.h"
#include "combat/VantelBulletBehaviour.h"
#include "combat/VantelDamageable.h"
#include "combat/VantelEnemy.h"
#include "combat/VantelShot.h"
#include "engine/Vision.h"
#include "engine/app/IVisPhysicsModule_cl.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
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
#if __has_include("vehicles/VantelKIInputScriptable.h")
#include "vehicles/VantelKIInputScriptable.h"
#define FRAME_BENCH_HAS_AI_DRIVER 1
#endif

namespace {

using frame_bench::Clock;
using frame_bench::DrawStart;
using frame_bench::median;
using frame_bench::TimedPhysics;

constexpr double kStep = 1.0 / 60.0;
constexpr int kTargets = 50;
constexpr int kGuns = 10;
constexpr int kPickUps = 100;
constexpr int kEnemyBuggies = 20;
constexpr int kTurrets = 10;
// Shooters and one rammer, in turn.
const char* const kEnemyTypes[] = {"lorry_lvl1", "racingtub_lvl1", "jacuzzi_lvl1", "blitzenmeister_lvl1",
                                   "kettlerider_lvl1"};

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

VisTypedEngineObject_cl* spawn(const char* prefab, const hkvVec3& at,
                               const hkvVec3& orientation = hkvVec3()) {
  VPrefabInstanceInfo info;
  info.m_vInstancePos = at;
  info.m_vInstanceEuler = orientation;
  if (!Vantel::spawnPrefabFile(info, prefab) || info.m_Instances.empty())
    return nullptr;
  return info.m_Instances.front();
}

class Arena {
public:
  DrawStart drawStart;
  bool ready = false;
  std::string problem;
  VManualClock clock;
  VSmartPtr<VisionApp_cl> app;
  TimedPhysics* physics = nullptr;
  // The measurements of one benchmark.
  struct Figures {
    std::vector<double> frameMicros, physicsMicros, drawMicros;
    std::vector<int> bulletsInFlight;
  };
  Figures base, fight;
  Figures* figures = &base;
  std::vector<VSmartPtr<VisBaseEntity_cl>> enemies;

  Arena() {
    const std::string data = TORVALEN_BUILD_DATA_DIR;
    if (!std::filesystem::exists(data + "/levels/test_arena.vscene")) {
      problem = "the arena is not built (" + data + ")";
      return;
    }
    if (!frame_bench::prepareEngine(clock, data, VisVideo_cl::Backend::Null, problem))
      return;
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
    physics = frame_bench::timeFrames(*app, drawStart);
    ready = true;
  }

  void frame() {
    clock.advance(kStep);
    const auto start = Clock::now();
    app->Run();
    const auto end = Clock::now();
    const double frame = std::chrono::duration<double>(end - start).count();
    figures->frameMicros.push_back(frame * 1e6);
    figures->drawMicros.push_back(std::chrono::duration<double>(end - drawStart.at).count() * 1e6);
    figures->physicsMicros.push_back(physics->take() * 1e6);
  }

  // The fight: enemy buggies on the road ahead of the players, facing them,
  // and turrets at the walls.
  void addEnemies() {
    const hkvVec3 towardsPlayers(90.0f, 0.0f, 0.0f);
    for (int i = 0; i < kEnemyBuggies; ++i) {
      const float x = 40.0f + 6.0f * static_cast<float>(i);
      const float y = i % 2 ? 5.0f : -5.0f;
      const std::string prefab = std::string("prefabs/vehicles/") + kEnemyTypes[i % 5] + ".vprefab";
      auto* e = static_cast<VisBaseEntity_cl*>(spawn(prefab.c_str(), hkvVec3(x, y, 1.2f), towardsPlayers));
      if (!e)
        continue;
      enemies.emplace_back(e);
#ifdef FRAME_BENCH_HAS_AI_DRIVER
      if (auto* ai = e->Components().GetComponentOfType<VantelKIInputScriptable>()) {
        // Weave ahead of the players, firing, for as long as the run lasts.
        ai->disableDeathByScreen();
        ai->startAt(i % 2 ? 0.7f : 0.3f, 0.8f, 1);
        for (int k = 0; k < 60; ++k)
          ai->addScriptKey(k % 2 ? 0.25f : 0.75f, 0.5f + 0.1f * static_cast<float>(k % 3), 3.0f, 1,
                           AIKeyKind::DriveTo);
        continue;
      }
#endif
      // No driver: the guns fire on their own.
      for (int c = 0; c < e->GetNumChildren(); ++c) {
        if (auto* child = dynamic_cast<VisBaseEntity_cl*>(e->GetChild(c))) {
          if (auto* gun = child->Components().GetComponentOfType<VantelShot>())
            gun->mAutoTriggerShot = TRUE;
        }
      }
    }
    for (int i = 0; i < kTurrets; ++i) {
      const float x = 30.0f + 15.0f * static_cast<float>(i / 2);
      const float y = i % 2 ? 10.5f : -10.5f;
      if (auto* e =
              spawn(i % 4 < 2 ? "prefabs/turrets/turret_lvl1.vprefab" : "prefabs/turrets/turret_lvl2.vprefab",
                    hkvVec3(x, y, 0.0f)))
        enemies.emplace_back(static_cast<VisBaseEntity_cl*>(e));
    }
  }

  // Keeps every enemy alive (outside the timing).
  int healEnemies() {
    int alive = 0;
    for (VisBaseEntity_cl* e : enemies) {
      if (!e || e->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
        continue;
      if (auto* d = e->Components().GetComponentOfType<VantelDamageable>())
        d->addHealth(1.0e6f);
      ++alive;
    }
    return alive;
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

// Runs `frames` frames unmeasured, then clears the figures.
void warm(Arena& a, int frames) {
  for (int i = 0; i < frames; ++i) {
    a.frame();
    a.healEnemies();
  }
  *a.figures = Arena::Figures();
}

void measure(benchmark::State& state, Arena& a) {
  for (auto _ : state) {
    a.frame();
    state.SetIterationTime(a.figures->frameMicros.back() * 1e-6);
    state.PauseTiming();
    a.figures->bulletsInFlight.push_back(a.countBulletsInFlight());
    a.healEnemies();
    state.ResumeTiming();
  }
  state.counters["physics_us"] = a.figures->physicsMicros.empty() ? 0.0 : a.figures->physicsMicros.back();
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
    a.figures = &a.base;
    warm(a, 240);
    warmed = true;
  }
  measure(state, a);
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond)->UseManualTime()->Repetitions(5)->Iterations(120);

void BM_GameFrameWithEnemies(benchmark::State& state) {
  Arena& a = arena();
  if (!a.ready) {
    state.SkipWithError(a.problem.c_str());
    return;
  }
  static bool warmed = false;
  if (!warmed) {
    a.addEnemies();
    a.figures = &a.fight;
    warm(a, 120);
    warmed = true;
  }
  measure(state, a);
  state.counters["enemies"] = a.healEnemies();
}
BENCHMARK(BM_GameFrameWithEnemies)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->Iterations(120);

// The median figures of one benchmark; the game logic of its frames.
double report(const char* title, const Arena::Figures& f) {
  if (f.frameMicros.empty())
    return 0.0;
  std::vector<double> logic, update;
  for (std::size_t i = 0; i < f.frameMicros.size(); ++i) {
    logic.push_back(f.frameMicros[i] - f.physicsMicros[i]);
    update.push_back(f.frameMicros[i] - f.physicsMicros[i] - f.drawMicros[i]);
  }
  std::vector<double> bullets(f.bulletsInFlight.begin(), f.bulletsInFlight.end());
  const double frame = median(f.frameMicros), step = median(f.physicsMicros), game = median(logic);
  const double draw = median(f.drawMicros), gameUpdate = median(update);
  std::printf(
      "\n%s: median per frame over %zu frames (%.0f bullets in flight): whole frame %.1f us (%.1f %% of "
      "1/60 s), physics step %.1f us\n",
      title, f.frameMicros.size(), median(bullets), frame, frame / (kStep * 1e6) * 100.0, step);
  std::printf("game logic (frame - physics step) %.1f us, of it drawing %.1f us and the update %.1f us\n",
              game, draw, gameUpdate);
  std::printf("game logic / physics step = %.2f (goal: at most 1.0); without drawing %.2f\n",
              step > 0.0 ? game / step : 0.0, step > 0.0 ? gameUpdate / step : 0.0);
  return game;
}

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Arena& a = arena();
  if (a.ready) {
    const double base = report("the arena", a.base);
    const double fight = report("with the enemies", a.fight);
    const int enemies = a.healEnemies();
    if (!a.base.frameMicros.empty() && !a.fight.frameMicros.empty() && enemies > 0)
      std::printf(
          "%d enemies (%d buggies%s, %d turrets): game logic %.1f us more per enemy; physics step %.1f us "
          "more per enemy\n",
          enemies, enemies - kTurrets,
#ifdef FRAME_BENCH_HAS_AI_DRIVER
          " driven by their AI",
#else
          " parked, guns on",
#endif
          kTurrets, (fight - base) / enemies,
          (median(a.fight.physicsMicros) - median(a.base.physicsMicros)) / enemies);
  }
  benchmark::Shutdown();
  return 0;
}
