/*
 * Implements the developer console action "level". execute asks the profile manager to advance: on
 * success it sets the loading and restart states and clears the cutscene, boss-fight and GUI-off
 * states; otherwise it resets the state machine to the main menu alone. registerWithConsole
 * registers the action with the plug-in's module once. If the console still cannot find "level",
 * it also hands the console a static module of the program's own that holds the action.
 */
#include "shell/VantelPlayerCheatLevel.h"

#include "engine/Vision.h"
#include "engine/actions/VActionManager.h"
#include "engine/core/VModule.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelStateMachine.h"
#include "screens/TorvalenPlayerProfileManager.h"

VTYPE_IMPLEMENT(VantelPlayerCheatLevel, VAction, &gTorvalenModule)

VBool VantelPlayerCheatLevel::execute(VArgList&) {
  using S = VantelStates;
  VantelStateMachine& states = VantelStateMachine::GlobalManager();
  // A missing profile manager takes the same path as having no next level: the main menu.
  if (gProfileManager && gProfileManager->advanceToNextLevel()) {
    Print("Switching to next level.");
    states.setStates({S::PressStart, S::RestartCurrentLevel, S::Loading});
    states.unSetStates({S::Cutscene, S::BossFight, S::DisableGUI});
  } else {
    Print("There is no next level, switching to MainMenu.");
    // resetStates replaces the whole state set, so every in-level state is dropped along with the
    // others.
    states.resetStates({S::Mainmenu});
  }
  return TRUE;
}

void VantelPlayerCheatLevel::registerWithConsole() {
  // The flag is static, so the plug-in module gets the action only on the first call, however
  // often this runs.
  static bool offered = false;
  if (!offered) {
    gTorvalenModule.RegisterScriptAction("level", GetClassTypeId());
    offered = true;
  }
  // The plug-in's module reached the console when the plug-in started,
  // before this program's action was offered: a module of the program's own
  // brings it there.
  VActionManager* console = Vision::GetActionManager();
  if (console && !console->findAction("level")) {
    // The module is static because the console keeps a pointer to it, so it must outlive this
    // call.
    static VModule programModule(0x10100, "Torvalen", "Torvalen developers", "Torvalen program actions",
                                 nullptr);
    // On later calls the static module already holds the action, and this check keeps it from
    // being added a second time.
    if (programModule.getScriptActions().empty())
      programModule.RegisterScriptAction("level", GetClassTypeId());
    console->RegisterModule(&programModule);
  }
}
