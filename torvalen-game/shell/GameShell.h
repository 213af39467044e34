#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/VisAppConfig_cl.h"
#include "shell/ShellOptions.h"

class VManualClock;

// The main program's run: start-up, the frame loop under the game manager
// and the shutdown, each in its fixed order.
class GameShell {
public:
  // The engine plug-ins, loaded by name in this order.
  static const std::vector<std::string>& enginePluginNames();

  explicit GameShell(const ShellOptions& options);
  ~GameShell();
  GameShell(const GameShell&) = delete;
  GameShell& operator=(const GameShell&) = delete;

  // Seeds the run's random generators: the shared one with the options'
  // start seed (see ShellOptions::startSeed), and the game's own helper
  // generator, which draws gameplay (shots' spread, fuses, what enemies
  // leave when they die), from --seed when given, else from its fixed start.
  static void seedRandom(const ShellOptions& options, std::uint64_t clockTicks);

  // The whole run; returns the exit code.
  int run();

  // Brings the engine up with the data directories, the plug-ins and the
  // settings of game.cfg. True when the engine runs and the renderer is
  // usable; false after telling the user.
  bool startEngine();

  // Loads the plug-ins by name, in order. A plug-in that does not load raises
  // the engine's fatal error "Could not load <name>.dArevuz(D)"; when a fatal
  // hook returns, loading stops there and the result is false.
  static bool loadEnginePlugins(const std::vector<std::string>& names);

  // Fills the configuration from the settings: the window title, the size,
  // and full screen, vertical sync, mouse hiding and the renderer switches.
  static void fillAppConfig(VisAppConfig_cl& config, int width, int height);

  // The folder of the game's data: --data-dir, else "data" beside the
  // program's folder (the build's layout).
  std::string dataRoot() const;

  // The message of a start that failed: its caption, its whole text (for
  // stderr and the log) and the text of its box (empty: the whole text).
  struct StartFailure {
    std::string caption;
    std::string text;
    std::string boxText;
  };
  // The online services did not start, for `problem`.
  static StartFailure onlineServicesFailure(const std::string& problem);
  // The engine did not start: no application, no window (`windowError`, the
  // video's reason), or a service of it (`failedService`).
  static StartFailure engineFailure(bool hadApplication, const std::string& windowError,
                                    const std::string& failedService);
  // The renderer cannot draw the game's shaders, for `reason`.
  static StartFailure rendererFailure(const std::string& reason);

  // The configuration handed to the engine's initialisation.
  const VisAppConfig_cl& appConfig() const { return m_config; }

private:
  int runFrameLoop();
  // The line that a quit signal ended a start that had failed.
  static void logFailedStartQuit();
  void shutdown();

  ShellOptions m_options;
  VisAppConfig_cl m_config;
  // The fixed-step clock of headless runs.
  std::unique_ptr<VManualClock> m_clock;
};
