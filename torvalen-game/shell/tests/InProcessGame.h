#pragma once
// The game shell run as the main program runs it, in the test's own process,
// with the program's own options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/OnlineSettings.h"
#include "shell/GameShell.h"
#include "shell/ShellLog.h"
#include "shell/ShellOptions.h"

// Runs the game with the command line `args` (without the program's name)
// and returns its exit code; -1, with a failure, when the options are wrong.
inline int runGame(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"torvalen"};
  for (const std::string& a : args)
    argv.push_back(a.c_str());
  ShellOptions options;
  std::string error;
  if (!ShellOptions::parse(static_cast<int>(argv.size()), argv.data(), options, error)) {
    ADD_FAILURE() << error;
    return -1;
  }
  options.makePathsAbsolute();
  ShellLog::install(options.logFile, options.headless);
  GameShell::seedRandom(options, 0);
  OnlineSettings::setHubFolder(options.onlineHub);
  int exitCode;
  {
    GameShell shell(options);
    exitCode = shell.run();
  }
  ShellLog::uninstall();
  return exitCode;
}
