#pragma once
// What the whole-frame benchmarks share: the game's plug-ins loaded as the
// program loads them, and the timing of a frame from inside (the physics
// step through a pass-through physics module, the drawing from the frame's
// last update callback on, the median of the figures).
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/app/IVisPhysicsModule_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VisCallbackManager_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/input/VInputService.h"
#include "engine/time/VClock.h"
#include "engine/video/VisVideo_cl.h"

namespace frame_bench {

// Loads the game's engine plug-ins, with the engine's messages kept off
// stderr; false with the plug-in and the reason in `problem`.
inline bool loadGamePlugins(std::string& problem) {
  Vision::Error.setEchoToStderr(false);
  for (const char* name : {"TorvalenEnginePlugin", "vHavok", "VisionEnginePlugin", "ReplicaBridgePlugin"}) {
    if (!VisPluginManager_cl::LoadEnginePlugin(name)) {
      problem = std::string(name) + ": " + VisPluginManager_cl::getLastError();
      return false;
    }
  }
  return true;
}

using Clock = std::chrono::steady_clock;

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
  // The seconds spent in the physics since the last call.
  double take() {
    const double s = m_seconds;
    m_seconds = 0.0;
    return s;
  }

private:
  IVisPhysicsModule_cl* m_inner;
  double m_seconds = 0.0;
};

// Stamps the end of the frame's update, just before drawing (registered on
// OnFrameUpdatePreRender).
struct DrawStart : IVisCallbackHandler_cl {
  Clock::time_point at;
  void OnHandleCallback(IVisCallbackDataObject_cl*) override { at = Clock::now(); }
};

// What comes before the engine starts, as the benchmarks run the game: the
// frame clock that they advance, the game's plug-ins, the built data, the
// video (null or a window) and the virtual input; false with the reason in
// `problem`.
inline bool prepareEngine(VManualClock& clock, const std::string& data, VisVideo_cl::Backend video,
                          std::string& problem) {
  clock.install();
  if (!loadGamePlugins(problem))
    return false;
  Vision::File.AddDataDirectory(data.c_str());
  Vision::Video.SetBackendChoice(video);
  VInputService::selectBackend(VInputService::Backend::Virtual);
  return true;
}

// Times the frames of the started application: the draw start stamped
// from the frame's last update callback on, the physics step through a
// pass-through module (returned; the application runs it).
inline TimedPhysics* timeFrames(VisionApp_cl& app, DrawStart& drawStart) {
  Vision::Callbacks.OnFrameUpdatePreRender.RegisterCallback(&drawStart);
  auto* physics = new TimedPhysics(app.GetPhysicsModule());
  app.SetPhysicsModule(physics);
  return physics;
}

// The median of the values (the upper one of an even count); 0 when none.
inline double median(std::vector<double> v) {
  if (v.empty())
    return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace frame_bench
