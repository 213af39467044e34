// The cost of a frame of effects and meshes on the headless renderer: 50
// particle effects holding 20,000 live particles between them and 200
// meshes, updated on the engine timer (1/60 s a frame) and recorded for
// drawing. Each iteration runs one such frame and then only walks the same
// objects (every particle and every mesh read once), timing both; the run
// ends with the two medians and their ratio, frame over walk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/particles/VParticleRenderer.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/time/VClock.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"

namespace {
constexpr int kEffects = 50;
constexpr int kMeshes = 200;
constexpr double kStep = 1.0 / 60.0;

// Smoke and flames emitted steadily and living about a second, so that each
// effect holds its 400 particles (320 + 80) while they are born and die
// every frame.
const char* kEffect = R"(<particleeffect>
  <emitter texture="textures/particles/smoke_puff.dds" rate="640" max="320" lifetime="1 1.2" speed="1 3"
           spread="40" radius="0.5" drag="0.5" gravity="0 0 1" size="0.3 0.6" rotation="0 360" spin="-30 30">
    <size t="0" value="0.5"/><size t="1" value="2"/>
    <color t="0" value="40404080"/><color t="1" value="60606000"/>
  </emitter>
  <emitter texture="textures/particles/fire.dds" blend="additive" rate="400" max="80" lifetime="0.25"
           speed="1 2" spread="20" size="0.4 0.6"/>
</particleeffect>)";

class BenchWorld {
public:
  BenchWorld() {
    m_folder =
        std::filesystem::temp_directory_path() / ("torvalen-bench-render-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_folder / "particles");
    std::ofstream(m_folder / "particles/bench.xml") << kEffect;
    m_clock.install();
    Vision::Error.setEchoToStderr(false);
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
    Vision::File.AddDataDirectory(m_folder.c_str());
    m_app = new VisionApp_cl("bench");
    Vision::SetApplication(m_app);
    VisAppConfig_cl config;
    config.m_iWidth = 1280;
    config.m_iHeight = 720;
    m_app->InitEngine(config);
    VisContextCamera_cl* camera = VisRenderContext_cl::GetMainRenderContext()->GetCamera();
    camera->SetPosition(hkvVec3(-30, 0, 10));
    camera->SetDirection(hkvVec3(1, 0, -0.2f));
    VisParticleEffectFile_cl* file =
        VisParticleGroupManager_cl::GlobalManager().LoadFromFile("particles/bench.xml");
    for (int i = 0; i < kEffects; ++i) {
      VisParticleEffect_cl* fx = file->CreateParticleEffectInstance(
          hkvVec3(float(i % 10) * 4.0f, float(i / 10) * 4.0f - 8.0f, 0), hkvVec3());
      fx->SetRemoveWhenFinished(false);
      m_effects.push_back(fx);
    }
    for (int i = 0; i < kMeshes; ++i) {
      VisBaseEntity_cl* e = Vision::Game.CreateEntity(
          "VisBaseEntity_cl", hkvVec3(float(i % 20) * 2.5f, float(i / 20) * 2.5f - 12.0f, -1.0f));
      e->SetMeshFile("#box 1 1 1");
      m_meshes.push_back(e);
    }
    // Two seconds bring every effect to its steady number of particles.
    for (int i = 0; i < 120; ++i)
      frame();
  }
  ~BenchWorld() {
    m_effects.clear();
    m_meshes.clear();
    m_app->DeInitEngine();
    Vision::SetApplication(nullptr);
    m_app = nullptr;
    VManualClock::uninstall();
    std::filesystem::remove_all(m_folder);
  }

  // One frame: update on the engine timer, record the views, present.
  void frame() {
    m_clock.advance(kStep);
    m_app->Run();
  }
  // Reads every particle and every mesh's placement once.
  float walk() const {
    float sum = 0.0f;
    for (const VSmartPtr<VisParticleEffect_cl>& fx : m_effects) {
      for (int g = 0; g < fx->GetParticleGroupCount(); ++g) {
        const VisParticleGroup_cl* group = fx->GetParticleGroup(g);
        const VisParticle_t* p = group->GetParticles();
        for (int i = 0; i < group->GetParticleCount(); ++i)
          sum += p[i].position.x + p[i].size + p[i].age;
      }
    }
    for (VisBaseEntity_cl* e : m_meshes)
      sum += e->GetWorldMatrix().data()[12] + float(e->GetMesh()->GetVertexCount());
    return sum;
  }
  int liveParticles() const { return VisParticleGroupManager_cl::GlobalManager().GetParticleCount(); }

private:
  std::filesystem::path m_folder;
  VManualClock m_clock;
  VSmartPtr<VisionApp_cl> m_app;
  std::vector<VSmartPtr<VisParticleEffect_cl>> m_effects;
  std::vector<VisBaseEntity_cl*> m_meshes;
};

std::vector<double> g_frameMicros, g_walkMicros;

double micros(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

void BM_FrameAndWalk(benchmark::State& state) {
  BenchWorld world;
  std::chrono::steady_clock::duration frameTime{}, walkTime{};
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    world.frame();
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(world.walk());
    auto t2 = std::chrono::steady_clock::now();
    frameTime += t1 - t0;
    walkTime += t2 - t1;
  }
  double n = double(state.iterations());
  double frame = micros(frameTime) / n, walk = micros(walkTime) / n;
  g_frameMicros.push_back(frame);
  g_walkMicros.push_back(walk);
  state.counters["frame_us"] = frame;
  state.counters["walk_us"] = walk;
  state.counters["ratio"] = walk > 0.0 ? frame / walk : 0.0;
  state.counters["particles"] = world.liveParticles();
  const VDrawList& last = Vision::Renderer.getLastFrame();
  state.counters["drawn_particles"] = VParticleRenderer::countDrawnParticles(last);
  state.counters["drawn_meshes"] = double(last.getMeshNames().size());
}
BENCHMARK(BM_FrameAndWalk)->Unit(benchmark::kMicrosecond)->Repetitions(5)->Iterations(120);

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
  double frame = median(g_frameMicros), walk = median(g_walkMicros);
  if (walk > 0.0)
    std::printf("\nmedian per frame: update and draw %.1f us, walk only %.1f us, ratio %.1f\n", frame, walk,
                frame / walk);
  benchmark::Shutdown();
  return 0;
}
