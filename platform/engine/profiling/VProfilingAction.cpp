/*
 * Runs the console command: with no arguments it prints each line of the engine's profiling
 * report, with the single argument reset (in any letter case) it clears the figures, and otherwise
 * it returns FALSE.
 */
#include "engine/profiling/VProfilingAction.h"

#include <string>
#include <strings.h>

#include "engine/core/VModule.h"
#include "engine/profiling/VProfiling.h"

VTYPE_IMPLEMENT(VProfilingAction, VAction, &gEngineModule)

VBool VProfilingAction::execute(VArgList& args) {
  VProfiling& profiling = Vision::GetProfiling();
  if (args.GetArgCount() == 0) {
    for (const std::string& line : profiling.report())
      Print("%s", line.c_str());
    return TRUE;
  }
  if (args.GetArgCount() == 1 && strcasecmp(args.AsString(1), "reset") == 0) {
    profiling.resetFigures();
    Print("profiling figures reset");
    return TRUE;
  }
  return FALSE;
}
