#pragma once
#include "engine/core/VisError_cl.h"

// Exit codes of the main program.
enum ExitCode : int {
  // The game quit (quit chord, menu, window closed, or --frames reached).
  ExitNormal = 0,
  // A fatal error: a plug-in missing, the online services or the engine
  // failing to start, or the engine's fatal error.
  ExitFatal = VisError_cl::FATAL_EXIT_CODE,
  // A headless run without --frames that did not quit by itself within
  // ShellOptions::HeadlessFrameLimit frames.
  ExitTimedOut = 3,
  // The command line holds an option of ours that is wrong.
  ExitBadCommandLine = 64,
};
