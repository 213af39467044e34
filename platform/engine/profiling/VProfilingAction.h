#pragma once
#include "engine/actions/VAction.h"

// The engine's console command "profiling": prints the figures of every
// profiling element (VProfiling::report); "profiling reset" forgets the
// totals and maxima so far, so that the next figures cover what follows.
class VProfilingAction : public VAction {
  VTYPE_DECLARE(VProfilingAction)
public:
  VBool execute(VArgList& args) override;
};
