// The whole game frame in one of three scenes, played as the game plays it:
//
// level (the default): the story level with the most enemies. The level's
//   player spawner brings player 1's buggy, the game's AI driver drives it
//   along the road firing (as `torvalen --drive LEVEL --ai-driver` does),
//   and the level's spawn points bring their enemies as the buggy passes
//   them. Player 1 is healed and refuelled outside the timing, so that the
//   run goes on through the level; it keeps the level's normal difficulty.
//   The level: LEVEL_BENCH_SCENE (for example "levels/castle_07") when set,
//   else the level of the story whose scene holds the most enemy spawn
//   points (the first such level in story order). The figures end at the
//   finish.
// intro: the camera's flight over a level before its start, until the
//   intro ends (LEVEL_BENCH_SCENE, else the first story level that has one).
// hub: the first act's shop hub with its screens: the chill-out area with
//   the shopkeeper, then the walk into the garage and the garage shop.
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
// Xvfb). The game still advances 1/60 s a frame, so that it plays the scene
// as it does at full speed however slowly the frames are drawn. Reported:
// frames per second, the processor time of a frame over all threads (the
// software rasteriser's included; it does not depend on the machine's load
// as the frame rate does) and the main thread's part of it, where the time of a frame goes (update, physics
// step, drawing and presenting) and the renderer's counts per frame (draw
// calls, triangles, switches, passes, shaded pixels, texture uploads, what
// the traversal culled), with the machine's load at the start and the end.
// Goal: at least 60 frames a second at the median frame on an idle machine
// of 8 cores, on the default quality.
//
// --quality high|low|both: the Options' quality (the default: high, the
// game's default). With "both" the frames are drawn at high and low quality
// in turn, and the figures of each and their ratio are printed (the
// processor time per frame of high over low; low is to draw at least twice
// the frames of high).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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
#include "engine/render/VisRenderer_cl.h"
#include "engine/scene/VSceneLoader.h"
#include "engine/time/VClock.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelUserSettingsManager.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelPlayerSpawnerEntity.h"
#include "players/VantelSectorMapper.h"
#include "presentation/camera/VantelCameraManager.h"
#include "screens/ShopKeeperLevelMenu.h"
#include "screens/TorvalenWorldMapScreen.h"
#include "vehicles/VantelKIInputScriptable.h"

namespace {

using frame_bench::Clock;
using frame_bench::DrawStart;
using frame_bench::median;
using frame_bench::TimedPhysics;

constexpr double kStep = 1.0 / 60.0;
bool gWindow = false;
enum class Scene { Level, Intro, Hub };
Scene gScene = Scene::Level;
enum class Quality { High, Low, Both };
Quality gQuality = Quality::High;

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

std::string readScene(const std::string& data, const std::string& level) {
  std::ifstream in(data + "/" + level + ".vscene", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
    const std::size_t n = countOf(readScene(data, level), "VantelTriggerEnemyOnPlayerProgress");
    if (n > spawnPoints) {
      spawnPoints = n;
      best = level;
    }
  }
  return best;
}

// The first story level with an intro.
std::string levelWithIntro(const std::string& data) {
  for (const std::string& level : storyLevels()) {
    if (countOf(readScene(data, level), "_intro.lua") > 0)
      return level;
  }
  return {};
}

// The processor time so far of the process (every thread) or of the
// calling thread, in microseconds.
double processorMicros(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one.empty() ? "?" : one;
}

struct Frame {
  double frame, physics, draw, cpu, mainCpu; // microseconds; mainCpu: the main thread's share of cpu
  int enemies;
  bool low;         // drawn at low quality
  const char* part; // the part of the scene (hub: chill-out area or garage)
  VRenderStats stats;
};

class SceneRun {
public:
  bool ready = false;
  std::string problem;
  std::string level;
  std::size_t spawnPoints = 0;
  std::vector<Frame> frames;
  int mostEnemies = 0;
  int driverInstalls = 0;
  Frame last{};
  std::string loadAtStart;

  SceneRun() {
    const std::string data = TORVALEN_BUILD_DATA_DIR;
    const char* chosen = std::getenv("LEVEL_BENCH_SCENE");
    if (gScene == Scene::Hub) {
      level = "levels/shop_riverbed";
    } else if (chosen && *chosen) {
      level = chosen;
      if (level.size() > 7 && level.compare(level.size() - 7, 7, ".vscene") == 0)
        level.resize(level.size() - 7);
      spawnPoints = countOf(readScene(data, level), "VantelTriggerEnemyOnPlayerProgress");
    } else if (gScene == Scene::Intro) {
      level = levelWithIntro(data);
    } else {
      level = densestLevel(data, spawnPoints);
    }
    if (level.empty() || !std::filesystem::exists(data + "/" + level + ".vscene")) {
      problem = "the scene to play is not built in " + data;
      return;
    }
    if (!frame_bench::prepareEngine(m_clock, data, gWindow ? VisVideo_cl::Backend::Sdl : VisVideo_cl::Backend::Null,
                                    problem))
      return;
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
    Vision::Renderer.SetCountShadedPixels(gWindow);
    // The player's settings as the game applies them at its start.
    VantelUserSettingsManager& settings = VantelUserSettingsManager::GlobalManager();
    settings.settings.resolutionX = 1280;
    settings.settings.resolutionY = 720;
    setQuality(gQuality != Quality::Low);
    VantelPlayerManager& players = VantelPlayerManager::GlobalManager();
    VSceneLoader loader;
    switch (gScene) {
    case Scene::Level:
      // A single-player story game on the normal difficulty, as the level
      // manager starts one, so that the spawner brings player 1's buggy.
      VantelStateMachine::GlobalManager().resetStates({VantelStates::InGame, VantelStates::SinglePlayer});
      players.setDifficulty(Difficulty::Normal);
      if (!loader.LoadScene((level + ".vscene").c_str())) {
        problem = level + " does not load";
        return;
      }
      if (!startDriving())
        return;
      break;
    case Scene::Intro:
      // A story game's level as it starts after the loading screen: its
      // intro entity flies the camera, then ends the intro.
      VantelStateMachine::GlobalManager().resetStates({VantelStates::IntroCutscene});
      players.setDifficulty(Difficulty::Normal);
      if (!loader.LoadScene((level + ".vscene").c_str())) {
        problem = level + " does not load";
        return;
      }
      break;
    case Scene::Hub:
      VantelStateMachine::GlobalManager().resetStates({});
      players.setGameMode(GameMode::Storymode);
      players.setCurrentLevelID(1);
      players.resetGlobalState();
      if (!loader.LoadScene((level + ".vscene").c_str())) {
        problem = level + " does not load";
        return;
      }
      m_hub = std::make_unique<ShopKeeperLevelMenu>();
      m_map = std::make_unique<TorvalenWorldMapScreen>();
      Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
      VantelStateMachine::GlobalManager().setStates({VantelStates::ShopKeeperLevel, VantelStates::ChillOutArea});
      break;
    }
    m_physics = frame_bench::timeFrames(*m_app, m_drawStart);
    loadAtStart = loadAverage();
    ready = true;
  }

  ~SceneRun() {
    m_map.reset();
    m_hub.reset();
  }

  // One frame, timed; then (untimed) the scene kept going.
  void frame() {
    const bool low = gQuality == Quality::Low || (gQuality == Quality::Both && m_count % 2 == 1);
    if (gQuality == Quality::Both)
      setQuality(!low);
    m_clock.advance(kStep);
    const double cpuStart = processorMicros(CLOCK_PROCESS_CPUTIME_ID);
    const double mainStart = processorMicros(CLOCK_THREAD_CPUTIME_ID);
    const auto start = Clock::now();
    m_app->Run();
    const auto end = Clock::now();
    Frame f;
    f.cpu = processorMicros(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    f.mainCpu = processorMicros(CLOCK_THREAD_CPUTIME_ID) - mainStart;
    f.frame = std::chrono::duration<double, std::micro>(end - start).count();
    f.draw = std::chrono::duration<double, std::micro>(end - m_drawStart.at).count();
    f.physics = m_physics->take() * 1e6;
    f.enemies = enemiesAlive();
    f.low = low;
    f.part = part();
    f.stats = Vision::Renderer.getLastFrame().stats;
    // The figures end at the end of the scene: the level's finish, the end
    // of the intro.
    if (!m_finished) {
      mostEnemies = std::max(mostEnemies, f.enemies);
      frames.push_back(f);
      m_finished = finished();
    }
    last = f;
    ++m_count;
    if (gScene == Scene::Level)
      keepDriving();
    if (gScene == Scene::Hub && m_count == kHubChillOutFrames)
      VantelStateMachine::GlobalManager().setStates({VantelStates::Shop, VantelStates::Transitioning});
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
  bool finished() const {
    switch (gScene) {
    case Scene::Level:
      return VantelStateMachine::GlobalManager().isStateSet(VantelStates::LevelComplete);
    case Scene::Intro:
      return !VantelStateMachine::GlobalManager().isStateSet(VantelStates::IntroCutscene);
    case Scene::Hub:
      break;
    }
    return false;
  }

  // The hub: the chill-out area for these frames, then the garage.
  static constexpr int kHubChillOutFrames = 150;

private:
  const char* part() const {
    if (gScene != Scene::Hub)
      return "";
    return m_count < kHubChillOutFrames ? "chill-out area" : "garage";
  }

  // The quality preset, the texture detail and the gamma of the Options.
  static void setQuality(bool high) {
    VantelUserSettingsManager& settings = VantelUserSettingsManager::GlobalManager();
    VantelUserSettings s = settings.settings;
    s.quality = high ? 1 : 0;
    settings.applySettings(s);
    settings.applyGammaAndTextureLODBias();
  }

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

  bool startDriving() {
    DynArray_cl<VisBaseEntity_cl*> spawners;
    const int spawnerCount = Vision::Game.SearchEntities("player", spawners);
    for (int i = 0; i < spawnerCount; ++i) {
      if (spawners.Get(i)->IsOfType(VantelPlayerSpawnerEntity::GetClassTypeId()))
        static_cast<VantelPlayerSpawnerEntity*>(spawners.Get(i))->spawnPlayerOnLevelStart();
    }
    if (!VantelPlayerManager::GlobalManager().getPlayerEntity(PlayerNumber::Player1)) {
      problem = level + ": the level's spawner brings no buggy";
      return false;
    }
    if (VantelCameraManager::sGlobalManager)
      VantelCameraManager::sGlobalManager->activateCamera(CameraType::FollowTarget);
    keepDriving();
    return true;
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
  int m_count = 0;
  VSmartPtr<VisionApp_cl> m_app;
  TimedPhysics* m_physics = nullptr;
  DrawStart m_drawStart;
  std::unique_ptr<ShopKeeperLevelMenu> m_hub;
  std::unique_ptr<TorvalenWorldMapScreen> m_map;
};

SceneRun& run() {
  static SceneRun r;
  return r;
}

void BM_Scene(benchmark::State& state) {
  SceneRun& r = run();
  if (!r.ready) {
    state.SkipWithError(r.problem.c_str());
    return;
  }
  for (auto _ : state) {
    r.frame();
    state.SetIterationTime(r.last.frame * 1e-6);
  }
  state.counters["enemies"] = r.last.enemies;
  if (gScene == Scene::Level)
    state.counters["progress"] = r.progress();
}

struct Medians {
  std::size_t frames = 0;
  double frame = 0, physics = 0, logic = 0, draw = 0, update = 0, cpu = 0, mainCpu = 0;
};

template <class Keep> Medians medians(const std::vector<Frame>& all, Keep keep) {
  std::vector<double> frame, physics, logic, draw, update, cpu, mainCpu;
  for (const Frame& f : all) {
    if (!keep(f))
      continue;
    frame.push_back(f.frame);
    physics.push_back(f.physics);
    logic.push_back(f.frame - f.physics);
    draw.push_back(f.draw);
    update.push_back(f.frame - f.physics - f.draw);
    cpu.push_back(f.cpu);
    mainCpu.push_back(f.mainCpu);
  }
  return {frame.size(), median(frame),  median(physics), median(logic),
          median(draw), median(update), median(cpu), median(mainCpu)};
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

// The renderer's counts per frame: medians, and the texture data of the
// whole run.
template <class Keep> void reportCounts(const char* indent, const std::vector<Frame>& all, Keep keep) {
  std::vector<double> draws, triangles, programs, textures, passes, fullScreen, pixels, tested, culled, chunks,
      chunksCulled;
  double uploaded = 0;
  bool pixelsCounted = false;
  for (const Frame& f : all) {
    if (!keep(f))
      continue;
    const VRenderStats& s = f.stats;
    draws.push_back(s.drawCalls);
    triangles.push_back(double(s.triangles));
    programs.push_back(s.programSwitches);
    textures.push_back(s.textureSwitches);
    passes.push_back(s.passes);
    fullScreen.push_back(s.fullScreenPasses);
    pixels.push_back(double(s.pixelsShaded));
    pixelsCounted = pixelsCounted || s.pixelsShaded >= 0;
    tested.push_back(s.objectsTested);
    culled.push_back(s.objectsCulled);
    chunks.push_back(s.chunksTested);
    chunksCulled.push_back(s.chunksCulled);
    uploaded += double(s.textureBytesUploaded);
  }
  if (draws.empty())
    return;
  std::printf("%srenderer per frame (medians): %.0f draw calls, %.0f triangles, %.0f program and %.0f texture "
              "switches, %.0f passes (%.0f full-screen)",
              indent, median(draws), median(triangles), median(programs), median(textures), median(passes),
              median(fullScreen));
  if (pixelsCounted)
    std::printf(", %.2f million pixels shaded (%.2f times the window's)", median(pixels) * 1e-6,
                median(pixels) / (1280.0 * 720.0));
  std::printf("\n%sscene traversal per frame (medians): %.0f of %.0f objects and %.0f of %.0f chunks of large "
              "meshes left out; texture data uploaded %.1f MB\n",
              indent, median(culled), median(tested), median(chunksCulled), median(chunks),
              uploaded / (1024.0 * 1024.0));
}

void reportWindow(const char* title, const std::vector<Frame>& all, bool low) {
  auto keep = [&](const Frame& f) { return f.low == low; };
  const Medians m = medians(all, keep);
  if (m.frames == 0)
    return;
  double total = 0, physics = 0, draw = 0;
  std::size_t n = 0;
  for (const Frame& f : all) {
    if (!keep(f))
      continue;
    total += f.frame;
    physics += f.physics;
    draw += f.draw;
    ++n;
  }
  const double update = total - physics - draw;
  std::printf("\n%s quality, 1280 x 720 window: %.1f frames per second on average (%zu frames), %.1f at the "
              "median frame of %.2f ms\n",
              title, double(n) / (total * 1e-6), n, m.frame > 0 ? 1e6 / m.frame : 0.0, m.frame / 1000.0);
  // The main thread's part: the game, the driver's work that is not spread
  // over the rasteriser's threads (vertices, binning, waking them and
  // waiting for them) and presenting, a floor under the frame's time.
  std::printf("processor time per frame over all threads (median): %.2f ms, of it the main thread %.2f ms\n",
              m.cpu / 1000.0, m.mainCpu / 1000.0);
  std::printf("where the time goes: drawing and presenting %.1f %%, physics step %.1f %%, game update %.1f %%\n",
              100.0 * draw / total, 100.0 * physics / total, 100.0 * update / total);
  std::printf("median per frame: drawing and presenting %.2f ms, physics step %.2f ms, game update %.2f ms\n",
              m.draw / 1000.0, m.physics / 1000.0, m.update / 1000.0);
  reportCounts("", all, keep);
  if (gScene != Scene::Hub)
    return;
  for (const char* part : {"chill-out area", "garage"}) {
    auto inPart = [&](const Frame& f) { return f.low == low && std::strcmp(f.part, part) == 0; };
    const Medians p = medians(all, inPart);
    if (p.frames == 0)
      continue;
    std::printf("%s: %.1f frames per second at the median frame of %.2f ms, processor time %.2f ms\n", part,
                p.frame > 0 ? 1e6 / p.frame : 0.0, p.frame / 1000.0, p.cpu / 1000.0);
    reportCounts("  ", all, inPart);
  }
}

const char* sceneName() {
  switch (gScene) {
  case Scene::Intro:
    return "BM_IntroFlight";
  case Scene::Hub:
    return "BM_ShopHub";
  case Scene::Level:
    break;
  }
  return "BM_DensestLevel";
}

bool parseArguments(int argc, char** argv, std::vector<char*>& rest) {
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* name, std::string& out) {
      const std::string prefix = std::string(name) + "=";
      if (a.rfind(prefix, 0) == 0) {
        out = a.substr(prefix.size());
        return true;
      }
      if (a == name && i + 1 < argc) {
        out = argv[++i];
        return true;
      }
      return false;
    };
    std::string v;
    if (a == "--window") {
      gWindow = true;
    } else if (value("--scene", v)) {
      if (v == "level")
        gScene = Scene::Level;
      else if (v == "intro")
        gScene = Scene::Intro;
      else if (v == "hub")
        gScene = Scene::Hub;
      else
        return false;
    } else if (value("--quality", v)) {
      if (v == "high")
        gQuality = Quality::High;
      else if (v == "low")
        gQuality = Quality::Low;
      else if (v == "both")
        gQuality = Quality::Both;
      else
        return false;
    } else {
      rest.push_back(argv[i]);
    }
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  // Our own options, taken out before the benchmark library sees the rest.
  std::vector<char*> args;
  if (!parseArguments(argc, argv, args)) {
    std::fprintf(stderr, "usage: %s [--window] [--scene level|intro|hub] [--quality high|low|both] "
                         "[benchmark options]\n",
                 argv[0]);
    return 64;
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  // Headless: 1800 frames, 30 s of game time. In a window 300 frames (600
  // when the two qualities take turns); the hub's part in the garage starts
  // with the walk there.
  const int frames = gWindow ? (gQuality == Quality::Both ? 600 : 300) : 300;
  benchmark::RegisterBenchmark(sceneName(), BM_Scene)
      ->Unit(benchmark::kMicrosecond)
      ->UseManualTime()
      ->Repetitions(gWindow ? 1 : 6)
      ->Iterations(gScene == Scene::Hub ? std::max(frames, 2 * SceneRun::kHubChillOutFrames) : frames);
  benchmark::RunSpecifiedBenchmarks();
  SceneRun& r = run();
  if (r.ready) {
    if (gScene == Scene::Level)
      std::printf("\n%s (%zu enemy spawn points, %.0f m of road): %zu frames measured%s, at most %d enemies at "
                  "once, %d AI driver(s) put on player 1's buggies\n",
                  r.level.c_str(), r.spawnPoints, r.roadLength(), r.frames.size(),
                  r.finished() ? " from the start to the finish" : "", r.mostEnemies, r.driverInstalls);
    else
      std::printf("\n%s, %s: %zu frames measured%s\n", r.level.c_str(),
                  gScene == Scene::Intro ? "the intro's flight" : "the shop hub and its garage", r.frames.size(),
                  gScene == Scene::Intro && r.finished() ? " to the end of the intro" : "");
    if (gWindow) {
      std::printf("machine load (1-minute average): %s at the start, %s at the end\n", r.loadAtStart.c_str(),
                  loadAverage().c_str());
      if (gQuality != Quality::Low)
        reportWindow("high", r.frames, false);
      if (gQuality != Quality::High)
        reportWindow("low", r.frames, true);
      if (gQuality == Quality::Both) {
        const Medians high = medians(r.frames, [](const Frame& f) { return !f.low; });
        const Medians low = medians(r.frames, [](const Frame& f) { return f.low; });
        std::printf("\nhigh / low quality, frames drawn in turn: processor time per frame %.2f (goal: at least "
                    "2), median frame time %.2f\n",
                    low.cpu > 0 ? high.cpu / low.cpu : 0.0, low.frame > 0 ? high.frame / low.frame : 0.0);
      }
    } else {
      reportHeadless("every frame", medians(r.frames, [](const Frame&) { return true; }));
      reportHeadless("frames with enemies alive", medians(r.frames, [](const Frame& f) { return f.enemies > 0; }));
      reportCounts("", r.frames, [](const Frame&) { return true; });
    }
  } else {
    std::printf("\n%s\n", r.problem.c_str());
  }
  benchmark::Shutdown();
  return 0;
}
