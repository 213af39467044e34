#pragma once
#include "engine/actions/VAction.h"

// The developer's console commands (cheats): invincibility, unlimited
// torvalen, boost, gold, hiding the GUI, respawning, player 1's equipment
// and the world map's gold factor. Offered by the plug-in's module.
//
// Commands that respawn the players ("reset" and the equipment ids) need a
// running level with player 1's buggy; elsewhere they say so and fail. An
// equipment id must name an inventory object of the slot's kind (the weapon
// and ram slots also take the empty slot, 999).

// Offers every command on the module, in the order of the command table.
void registerDebugConsoleActions();

#define TORVALEN_DEBUG_ACTION(Name)                                                                               \
  class Name : public VAction {                                                                                   \
    VTYPE_DECLARE(Name)                                                                                           \
  public:                                                                                                         \
    VBool execute(VArgList& args) override;                                                                       \
  };

TORVALEN_DEBUG_ACTION(SetGodModeAction)           // "god"
TORVALEN_DEBUG_ACTION(VantelPlayerCheatInvincible) // "health"
TORVALEN_DEBUG_ACTION(VantelPlayerCheatTorvalen)  // "torvalen"
TORVALEN_DEBUG_ACTION(VantelPlayerCheatBoost)     // "boost"
TORVALEN_DEBUG_ACTION(VantelPlayerCheatGold)      // "gold"
TORVALEN_DEBUG_ACTION(VantelToggleGUIAction)      // "gui"
TORVALEN_DEBUG_ACTION(ResetPlayersAction)         // "reset"
TORVALEN_DEBUG_ACTION(SetBuggyIDAction)           // "buggyID"
TORVALEN_DEBUG_ACTION(SetPrimaryWeaponIDAction)   // "gunID1"
TORVALEN_DEBUG_ACTION(SetSecondaryWeaponIDAction) // "gunID2"
TORVALEN_DEBUG_ACTION(SetFrontRamIDAction)        // "ramID1"
TORVALEN_DEBUG_ACTION(SetSideRamIDAction)         // "ramID2"
TORVALEN_DEBUG_ACTION(JustGimmeTheMoneyAction)    // "justgimmethemoney"

#undef TORVALEN_DEBUG_ACTION
