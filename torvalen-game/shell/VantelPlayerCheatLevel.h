#pragma once
#include "engine/actions/VAction.h"

// The developer console action "level": moves the profiles on to the next
// level of the chain and loads it at once, or goes back to the main menu
// after the last level. Always reports success.
class VantelPlayerCheatLevel : public VAction {
  VTYPE_DECLARE(VantelPlayerCheatLevel)
public:
  VBool execute(VArgList& args) override;

  // Offers the action as "level" on the engine's action console.
  static void registerWithConsole();
};
