// The whole game frame on the story level with the most enemies, played as
// the game plays it: the level's player spawner brings player 1's buggy, the
// game's AI driver drives it along the road firing (as `torvalen --drive
// LEVEL --ai-driver` does), and the level's spawn points bring their enemies
// as the buggy passes them. Player 1 is healed and refuelled outside the
// timing, so that the run goes on through the level; it keeps the level's
// normal difficulty.
//
// The level: LEVEL_BENCH_SCENE (for example "levels/castle_07") when set,
// else the level of the story whose scene holds the most enemy spawn points
// (the first such level in story order).
//
// Headless (the default): the null video and the fixed 1/60 s frame clock.
// One iteration is one frame (VisionApp_cl::Run); the physics step inside it
// is timed through a pass-through physics module, the drawing from the
// frame's last update callback on. Reported: the median frame, the median
// physics step and the ratio of the game logic (frame minus physics step,
// drawing included) to the physics step, over every frame and over the
// frames in which enemies were alive. Goal: game logic at most 1.0 times the
// physics step, the whole frame under 4 ms.
//
// --window: the same run in a 1280 x 720 window through the OpenGL renderer
// (software OpenGL where there is no graphics processor, for example under
// Xvfb). The game still advances 1/60 s a frame, so that it plays the level
// as it does at full speed however slowly the frames are drawn. Reported:
// frames per second and where the time of a frame goes (update, physics
// step, drawing and presenting).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FrameBenchSupport.h"
#include "combat/VantelEnemy.h"
#include "engine/Vision.h"
#include "engine/app/IVisPhysicsModule_cl.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/core/DynArray_cl.h"
#include "engine/core/VisCallbackManager_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/input/VInputService.h"
#include "engine/scene/VSceneLoader.h"
#include "engine/time/VClock.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelPlayerSpawnerEntity.h"
#include "players/VantelSectorMapper.h"
#include "presentation/camera/VantelCameraManager.h"
#include "vehicles/VantelKIInputScriptable.h"

namespace {

using frame_bench::Clock;
using frame_bench::DrawStart;
using frame_bench::median;
using frame_bench::TimedPhysics;

constexpr double kStep = 1.0 / 60.0;
bool gWindow = false;

// The story's levels in their order.
std::vector<std::string> storyLevels() {
  std::vector<std::string> levels;
  const char* acts[][2] = {{"riverbed", "boss_mantis"}, {"castle", "boss_wellnesstrain"},
                           {"underground", "boss_metalcount"}};
  for (const auto& act : acts) {
    for (int i = 1; i <= 10; ++i) {
      char name[64];
      std::snprintf(name, sizeof(name), "levels/%s_%02d", act[0], i);
      levels.emplace_back(name);
    }
    levels.emplace_back(std::string("levels/") + act[1]);
  }
  return levels;
}

std::size_t countOf(const std::string& bytes, const char* what) {
  std::size_t n = 0;
  for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
    ++n;
  return n;
}

// The story level whose scene names the most enemy spawn points; its count.
std::string densestLevel(const std::string& data, std::size_t& spawnPoints) {
  std::string best;
  spawnPoints = 0;
  for (const std::string& level : storyLevels()) {
    std::ifstream in(data + "/" + level + ".vscene", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t n = countOf(bytes, "VantelTriggerEnemyOnPlayerProgress");
    if (n > spawnPoints) {
      spawnPoints = n;
      best = level;
    }
  }
  return best;
}

struct Frame {
  double frame, physics, draw; // microseconds
  int enemies;
};

class LevelRun {
public:
  bool ready = false;
  std::string problem;
  std::string level;
  std::size_t spawnPoints = 0;
  std::vector<Frame> frames;
  int mostEnemies = 0;
  int driverInstalls = 0;
  Frame last{};

  LevelRun() {
    const std::string data = TORVALEN_BUILD_DATA_DIR;
    if (const char* chosen = std::getenv("LEVEL_BENCH_SCENE"); chosen && *chosen) {
      level = chosen;
      if (level.size() > 7 && level.compare(level.size() - 7, 7, ".vscene") == 0)
        level.resize(level.size() - 7);
      std::ifstream in(data + "/" + level + ".vscene", std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      spawnPoints = countOf(bytes, "VantelTriggerEnemyOnPlayerProgress");
    } else {
      level = densestLevel(data, spawnPoints);
    }
    if (level.empty() || !std::filesystem::exists(data + "/" + level + ".vscene")) {
      problem = "no story level with enemies is built in " + data;
      return;
    }
    m_clock.install();
    if (!frame_bench::loadGamePlugins(problem))
      return;
    Vision::File.AddDataDirectory(data.c_str());
    Vision::Video.SetBackendChoice(gWindow ? VisVideo_cl::Backend::Sdl : VisVideo_cl::Backend::Null);
    VInputService::selectBackend(VInputService::Backend::Virtual);
    m_app = Vision::GetApplication();
    VisAppConfig_cl config;
    config.m_iWidth = 1280;
    config.m_iHeight = 720;
    config.m_bFullScreen = false;
    config.m_bWaitVRetrace = false;
    config.m_windowTitle = "Torvalen level bench";
    if (!m_app || !m_app->InitEngine(config)) {
      problem = gWindow ? "the engine does not start in a window (no display?)" : "the engine does not start";
      return;
    }
    // A single-player story game on the normal difficulty, as the level
    // manager starts one, so that the spawner brings player 1's buggy.
    VantelStateMachine::GlobalManager().resetStates({VantelStates::InGame, VantelStates::SinglePlayer});
    VantelPlayerManager& players = VantelPlayerManager::GlobalManager();
    players.setDifficulty(Difficulty::Normal);
    VSceneLoader loader;
    if (!loader.LoadScene((level + ".vscene").c_str())) {
      problem = level + " does not load";
      return;
    }
    DynArray_cl<VisBaseEntity_cl*> spawners;
    const int spawnerCount = Vision::Game.SearchEntities("player", spawners);
    for (int i = 0; i < spawnerCount; ++i) {
      if (spawners.Get(i)->IsOfType(VantelPlayerSpawnerEntity::GetClassTypeId()))
        static_cast<VantelPlayerSpawnerEntity*>(spawners.Get(i))->spawnPlayerOnLevelStart();
    }
    if (!players.getPlayerEntity(PlayerNumber::Player1)) {
      problem = level + ": the level's spawner brings no buggy";
      return;
    }
    if (VantelCameraManager::sGlobalManager)
      VantelCameraManager::sGlobalManager->activateCamera(CameraType::FollowTarget);
    keepDriving();
    Vision::Callbacks.OnFrameUpdatePreRender.RegisterCallback(&m_drawStart);
    m_physics = new TimedPhysics(m_app->GetPhysicsModule());
    m_app->SetPhysicsModule(m_physics);
    ready = true;
  }

  // One frame, timed; then (untimed) player 1 healed and driven.
  void frame() {
    m_clock.advance(kStep);
    const auto start = Clock::now();
    m_app->Run();
    const auto end = Clock::now();
    Frame f;
    f.frame = std::chrono::duration<double, std::micro>(end - start).count();
    f.draw = std::chrono::duration<double, std::micro>(end - m_drawStart.at).count();
    f.physics = m_physics->take() * 1e6;
    f.enemies = enemiesAlive();
    // The figures end at the finish: after it the level only stands.
    if (!m_finished) {
      mostEnemies = std::max(mostEnemies, f.enemies);
      frames.push_back(f);
      m_finished = levelComplete();
    }
    last = f;
    keepDriving();
  }

  // Where player 1's buggy is along the road (0 to 1).
  float progress() const {
    VantelBaseEntity* buggy = VantelPlayerManager::GlobalManager().getPlayerEntity(PlayerNumber::Player1);
    VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
    if (!buggy || !mapper)
      return 0.0f;
    const hkvVec3 at = buggy->GetPosition();
    return mapper->getSectorInterpolationFromWorldPosExact(hkvVec2(at.x, at.y)).progress;
  }
  float roadLength() const {
    return VantelSectorMapper::sGlobalManager ? VantelSectorMapper::sGlobalManager->totalLength : 0.0f;
  }
  bool levelComplete() const {
    return VantelStateMachine::GlobalManager().isStateSet(VantelStates::LevelComplete);
  }

private:
  static int enemiesAlive() {
    int n = 0;
    for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
      VisBaseEntity_cl* e = Vision::Game.GetEntity(i);
      if (e && !e->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED) &&
          e->Components().GetComponentOfType<VantelEnemy>())
        ++n;
    }
    return n;
  }

  // Full health and torvalen for player 1, and the AI driver on its buggy
  // (again after a fall brings a new one).
  void keepDriving() {
    VantelPlayerManager& players = VantelPlayerManager::GlobalManager();
    players.setPlayerHealth(PlayerNumber::Player1, 1.0f);
    players.setPlayerTorvalen(PlayerNumber::Player1, 1.0f);
    if (VantelKIInputScriptable::driveForPlayer(players.getPlayerEntity(PlayerNumber::Player1)))
      ++driverInstalls;
  }

  VManualClock m_clock;
  bool m_finished = false;
  VSmartPtr<VisionApp_cl> m_app;
  TimedPhysics* m_physics = nullptr;
  DrawStart m_drawStart;
};

LevelRun& run() {
  static LevelRun r;
  return r;
}

void BM_DensestLevel(benchmark::State& state) {
  LevelRun& r = run();
  if (!r.ready) {
    state.SkipWithError(r.problem.c_str());
    return;
  }
  for (auto _ : state) {
    r.frame();
    state.SetIterationTime(r.last.frame * 1e-6);
  }
  state.counters["enemies"] = r.last.enemies;
  state.counters["progress"] = r.progress();
}

struct Medians {
  std::size_t frames = 0;
  double frame = 0, physics = 0, logic = 0, draw = 0, update = 0;
};

Medians medians(const std::vector<Frame>& all, bool fightsOnly) {
  std::vector<double> frame, physics, logic, draw, update;
  for (const Frame& f : all) {
    if (fightsOnly && f.enemies == 0)
      continue;
    frame.push_back(f.frame);
    physics.push_back(f.physics);
    logic.push_back(f.frame - f.physics);
    draw.push_back(f.draw);
    update.push_back(f.frame - f.physics - f.draw);
  }
  return {frame.size(), median(frame), median(physics), median(logic), median(draw), median(update)};
}

void reportHeadless(const char* title, const Medians& m) {
  if (m.frames == 0)
    return;
  std::printf("\n%s: median per frame over %zu frames: whole frame %.1f us (goal under 4000 us; %.1f %% of "
              "1/60 s), physics step %.1f us\n",
              title, m.frames, m.frame, m.frame / (kStep * 1e6) * 100.0, m.physics);
  std::printf("game logic (frame - physics step) %.1f us, of it drawing %.1f us and the update %.1f us\n",
              m.logic, m.draw, m.update);
  std::printf("game logic / physics step = %.2f (goal: at most 1.0); without drawing %.2f\n",
              m.physics > 0.0 ? m.logic / m.physics : 0.0, m.physics > 0.0 ? m.update / m.physics : 0.0);
}

void reportWindow(const Medians& m, const std::vector<Frame>& all) {
  if (m.frames == 0)
    return;
  double total = 0, physics = 0, draw = 0;
  for (const Frame& f : all) {
    total += f.frame;
    physics += f.physics;
    draw += f.draw;
  }
  const double update = total - physics - draw;
  std::printf("\n1280 x 720 window: %.1f frames per second on average (%zu frames), %.1f at the median frame "
              "of %.2f ms\n",
              all.size() / (total * 1e-6), all.size(), m.frame > 0 ? 1e6 / m.frame : 0.0, m.frame / 1000.0);
  std::printf("where the time goes: drawing and presenting %.1f %%, physics step %.1f %%, game update %.1f %%\n",
              100.0 * draw / total, 100.0 * physics / total, 100.0 * update / total);
  std::printf("median per frame: drawing and presenting %.2f ms, physics step %.2f ms, game update %.2f ms\n",
              m.draw / 1000.0, m.physics / 1000.0, m.update / 1000.0);
}

} // namespace

int main(int argc, char** argv) {
  // Our own option, taken out before the benchmark library sees the rest.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window") == 0)
      gWindow = true;
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  // Headless: 1800 frames, 30 s of game time. In a window (software OpenGL
  // draws a few frames a second) 300 frames.
  benchmark::RegisterBenchmark("BM_DensestLevel", BM_DensestLevel)
      ->Unit(benchmark::kMicrosecond)
      ->UseManualTime()
      ->Repetitions(gWindow ? 1 : 6)
      ->Iterations(300);
  benchmark::RunSpecifiedBenchmarks();
  LevelRun& r = run();
  if (r.ready) {
    std::printf("\n%s (%zu enemy spawn points, %.0f m of road): %zu frames measured%s, at most %d enemies at "
                "once, %d AI driver(s) put on player 1's buggies\n",
                r.level.c_str(), r.spawnPoints, r.roadLength(), r.frames.size(),
                r.levelComplete() ? " from the start to the finish" : "", r.mostEnemies, r.driverInstalls);
    if (gWindow) {
      reportWindow(medians(r.frames, false), r.frames);
    } else {
      reportHeadless("every frame", medians(r.frames, false));
      reportHeadless("frames with enemies alive", medians(r.frames, true));
    }
  } else {
    std::printf("\n%s\n", r.problem.c_str());
  }
  benchmark::Shutdown();
  return 0;
}
