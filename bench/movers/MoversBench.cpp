// 200 keyframed boxes in the game's physics world, moved for 300 steps of
// 1/60 s: half of them by easy transforms (two keys, bouncing) and half by
// path followers on a 100 m path, each through its body's target action,
// against the same 200 boxes whose key frames the benchmark sets directly
// each step (the same motions, worked out inline). One iteration is a whole
// run from the start; the reported time per step is the run's time / 300.
// Both sides' repetitions run interleaved in random order; the program ends
// with the ratio of the two medians (goal: the movers cost at most 1.5 times
// the direct key frames).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../RatioBench.h"
#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/scene/VisPath_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpKeyFrameUtility.h"
#include "physics/kit/hkpRigidBody.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelEasyTransform.h"
#include "vehicles/VantelHavokRigidBody.h"
#include "vehicles/VantelPathFollower.h"

namespace {

constexpr float Step = 1.0f / 60.0f;
constexpr int Steps = 300;
constexpr int Bodies = 200;
constexpr float PathLength = 100.0f;
constexpr float Speed = 10.0f; // m/s along the path

struct Engine {
  Engine() {
    Vision::Error.setEchoToStderr(false);
    app = new VisionApp_cl("movers bench");
    Vision::SetApplication(app);
    HavokManager::sGlobalManager = &havok;
    ok = VisPluginManager_cl::LoadEnginePlugin("vHavok") && Vision::Init(VisAppConfig_cl());
    if (ok)
      HavokManager::setupCollisionGroups();
    module = vHavokPhysicsModule::GetInstance();
    path = new VisPath_cl();
    path->SetObjectKey("bench_path");
    path->AddPathNode(hkvVec3(0, 0, 0));
    path->AddPathNode(hkvVec3(0, PathLength * 0.5f, 0));
    path->AddPathNode(hkvVec3(0, PathLength, 0));
    Vision::Game.registerSceneObject(path);
  }
  // One physics step and the after-physics events the movers listen to.
  void step() {
    module->RunPhysics(Step);
    module->FetchPhysicsResults();
  }
  VantelHavokRigidBody* box(VantelBaseEntity* e) {
    auto* rb = new VantelHavokRigidBody();
    rb->mCollisionLayer = CollisionLayer::Debris;
    rb->InitBoxRb(hkvVec3(1, 1, 1), hkvVec3(1, 1, 1),
                  vHavokRigidBody::InitTemplate{hkpMotion::MOTION_KEYFRAMED, -1, 10.0f});
    e->AddComponent(rb);
    return rb;
  }
  static hkvVec3 home(int i) { return hkvVec3(float(i % 20) * 3.0f, float(i / 20) * 3.0f, 5.0f); }

  VisionApp_cl* app = nullptr;
  HavokManager havok;
  vHavokPhysicsModule* module = nullptr;
  VisPath_cl* path = nullptr;
  bool ok = false;
};

Engine& engine() {
  static Engine e;
  return e;
}

void removeAll(std::vector<VantelBaseEntity*>& entities) {
  for (VantelBaseEntity* e : entities)
    e->DisposeObject();
  entities.clear();
  Vision::Game.ProcessMessageQueue();
}

// Each iteration: Bodies boxes on entities at their homes, which `equip(en,
// i, entity)` fits out, and then `run(en, bodies)` timed; the entities go
// after it. Skips when the physics module did not start.
template <class Equip, class Run> void timeBodies(benchmark::State& state, Equip equip, Run run) {
  Engine& en = engine();
  if (!en.ok) {
    state.SkipWithError("the physics module did not start");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<VantelBaseEntity*> entities;
    std::vector<hkpRigidBody*> bodies;
    for (int i = 0; i < Bodies; ++i) {
      auto* e =
          static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", Engine::home(i)));
      bodies.push_back(en.box(e)->GetHkRigidBody());
      equip(en, i, e);
      entities.push_back(e);
    }
    state.ResumeTiming();
    run(en, bodies);
    state.PauseTiming();
    removeAll(entities);
    state.ResumeTiming();
  }
}

void BM_Movers(benchmark::State& state) {
  timeBodies(
      state,
      [](Engine& en, int i, VantelBaseEntity* e) {
        if (i % 2 == 0) {
          const hkvVec3 at = Engine::home(i);
          auto* t = new VantelEasyTransform();
          t->mRepeatMode = EasyTransformRepeat::Bounce;
          t->addPositionKey(0.0f, at);
          t->addPositionKey(2.0f, at + hkvVec3(0, 0, 4));
          t->setPlayOnInit(true);
          e->AddComponent(t);
        } else {
          auto* f = new VantelPathFollower();
          f->mSpeedInMeterPerSecond = Speed;
          f->mUpdateDirection = FALSE;
          e->AddComponent(f);
          f->setPathObject(en.path);
        }
      },
      [](Engine& en, const std::vector<hkpRigidBody*>&) {
        for (int s = 0; s < Steps; ++s)
          en.step();
      });
}

void BM_DirectKeyFrames(benchmark::State& state) {
  timeBodies(
      state, [](Engine&, int, VantelBaseEntity*) {},
      [](Engine& en, const std::vector<hkpRigidBody*>& bodies) {
        float t = 0.0f;
        for (int s = 0; s < Steps; ++s) {
          t += Step;
          for (int i = 0; i < Bodies; ++i) {
            hkvVec3 target;
            if (i % 2 == 0) {
              // Bounce between two keys 2 s apart, eased like the Hermite of two keys.
              float u = std::fmod(t, 4.0f) / 2.0f;
              if (u > 1.0f)
                u = 2.0f - u;
              const float h = u * u * (3.0f - 2.0f * u);
              target = Engine::home(i) + hkvVec3(0, 0, 4.0f * h);
            } else {
              en.path->EvalPointSmooth(std::fmod(t * Speed / PathLength, 1.0f), target);
            }
            hkpKeyFrameUtility::applyHardKeyFrame(hkVector4(target.x, target.y, target.z), hkQuaternion(),
                                                  1.0f / Step, bodies[std::size_t(i)]);
          }
          en.step();
        }
      });
}

BENCHMARK(BM_Movers)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(9)->ReportAggregatesOnly(false);
BENCHMARK(BM_DirectKeyFrames)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(9)
    ->ReportAggregatesOnly(false);

} // namespace

int main(int argc, char** argv) {
  // Both sides' repetitions interleaved, so that a busy machine slows both.
  ratio_bench::initializeInterleaved(argc, argv);
  ratio_bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto movers = reporter.medians.find("BM_Movers"), direct = reporter.medians.find("BM_DirectKeyFrames");
  if (movers != reporter.medians.end() && direct != reporter.medians.end() && direct->second > 0) {
    std::printf("\nmedian step of 200 bodies: movers %.3f ms, direct key frames %.3f ms, ratio %.3f (goal: at most "
                "1.5)\n",
                movers->second / Steps, direct->second / Steps, movers->second / direct->second);
  }
  benchmark::Shutdown();
  return 0;
}
