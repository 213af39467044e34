#pragma once
#include "engine/core/VThreadedTask.h"
#include "engine/core/VType.h"

// The game's loading task type, registered in the game's module so that it
// can be created by name. Its work is empty: the level's resources are
// loaded by the resource manager on the main thread, and nothing schedules
// this task.
class VantelPreloadingTask : public VThreadedTask {
  VTYPE_DECLARE(VantelPreloadingTask)
protected:
  void Run() override {}
};
