// The engine's smoke program: brings the engine up with its standard plug-in,
// runs a number of frames on a fixed 1/60 s clock and shuts down again.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Vision.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/time/IVTimer.h"
#include "engine/time/VClock.h"

namespace {
class SmokeApp : public VisionApp_cl {
public:
  int frames = 0;
  int maxFrames = 600;
  bool Run() override {
    VisionApp_cl::Run();
    if (++frames >= maxFrames)
      Quit();
    return !WantsToQuit();
  }
};
} // namespace

int main(int argc, char** argv) {
  int maxFrames = 600;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      maxFrames = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: engine-smoke [--frames N]\n");
      return 0;
    }
  }
  if (!VisPluginManager_cl::LoadEnginePlugin("VisionEnginePlugin")) {
    Vision::Error.FatalError("Could not load VisionEnginePlugin: %s", VisPluginManager_cl::getLastError().c_str());
    return 1;
  }
  VManualClock clock;
  clock.install();
  VSmartPtr<SmokeApp> app = new SmokeApp;
  app->maxFrames = maxFrames > 0 ? maxFrames : 1;
  Vision::SetApplication(app);
  if (!app->InitEngine(VisAppConfig_cl())) {
    Vision::Error.FatalError("engine init failed");
    return 1;
  }
  while (app->Run())
    clock.advance(1.0 / 60.0);
  std::printf("engine-smoke: %d frames, game time %.3f s\n", app->frames, Vision::GetTimer()->GetTime());
  Vision::SetApplication(nullptr);
  Vision::Shutdown();
  VManualClock::uninstall();
  return 0;
}
