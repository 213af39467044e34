// The main program: takes our own options out of the command line and runs
// the game.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/input/VInputBackendVirtual.h"
#include "engine/input/VInputScript.h"
#include "engine/input/VInputService.h"
#include "online/OnlineSettings.h"
#include "shell/ExitCode.h"
#include "shell/GameShell.h"
#include "shell/QuitSignal.h"
#include "shell/SdlMessageBox.h"
#include "shell/ShellLog.h"
#include "shell/ShellOptions.h"

// Asks hybrid-graphics drivers to run the program on the discrete graphics
// processor.
extern "C" {
__attribute__((visibility("default"), used)) std::int32_t NvOptimusEnablement = 1;
}

// Sanitizer builds: the D-Bus library that SDL uses in windowed runs keeps a
// buffer until the process ends; it is not reported as a leak. Neither is the
// Vorbis codec setup (allocated in libvorbis's vorbis_info_init) that the
// sound decoding library leaks when it gives up on a damaged Ogg file.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:vorbis_info_init\n";
}

int main(int argc, char** argv) {
  ShellOptions options;
  std::string error;
  if (!ShellOptions::parse(argc, argv, options, error)) {
    std::fprintf(stderr, "torvalen: %s\n%s", error.c_str(), ShellOptions::usage());
    return ExitBadCommandLine;
  }
  if (options.help) {
    std::fputs(ShellOptions::usage(), stdout);
    return ExitNormal;
  }
  options.makePathsAbsolute();
  if (!options.inputFile.empty()) {
    VInputScript script;
    if (!script.load(options.inputFile.c_str(), error)) {
      std::fprintf(stderr, "torvalen: --input %s: %s\n", options.inputFile.c_str(), error.c_str());
      return ExitBadCommandLine;
    }
    VInputService::virtualInput().setScript(std::move(script));
  }

  if (!options.logFile.empty() && !ShellLog::canAppend(options.logFile, error)) {
    std::fprintf(stderr, "torvalen: --log %s: %s\n", options.logFile.c_str(), error.c_str());
    return ExitBadCommandLine;
  }
  QuitSignal::install(options.logFile);
  ShellLog::install(options.logFile, options.headless);
  if (!options.headless)
    SdlMessageBox::install();
  GameShell::seedRandom(
      options, static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  if (!options.onlineHub.empty())
    OnlineSettings::setHubFolder(options.onlineHub);

  int exitCode;
  {
    GameShell shell(options);
    exitCode = shell.run();
  }
  SdlMessageBox::uninstall();
  ShellLog::uninstall();
  return exitCode;
}
