/*
 * Implements the developer console commands and registers them on the plug-in's module. Every
 * command reaches the game through the global player manager, the inventory manager, the state
 * machine or the debug manager's money factor, and does nothing or fails while the manager it
 * needs is missing. The equipment commands all go through setEquipment, which checks the id
 * against the inventory, then checks for a running level, writes player 1's global state and
 * respawns the players. registerDebugConsoleActions has to run before the module is handed to the
 * action manager, so that the commands exist there.
 */
#include "framework/DebugConsoleActions.h"

#include "engine/Vision.h"
#include "engine/actions/VActionManager.h"
#include "engine/core/VModule.h"
#include "framework/DebugManager.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelStateMachine.h"
#include "players/InventoryCategory.h"
#include "players/VantelInventoryManager.h"
#include "players/VantelPlayerManager.h"

VTYPE_IMPLEMENT(SetGodModeAction, VAction, &gTorvalenModule)
VTYPE_IMPLEMENT(VantelPlayerCheatInvincible, VAction, &gTorvalenModule)
VTYPE_IMPLEMENT(VantelPlayerCheatTorvalen, VAction, &gTorvalenModule)
VTYPE_IMPLEMENT(VantelPlayerCheatBoost, VAction, &gTorvalenModule)
VTYPE_IMPLEMENT(VantelPlayerCheatGold, VAction, &gTorvalenModule)
VTYPE_IMPLEMENT(VantelToggleGUIAction, VAction, &gTorvalenModule)
VTYPE_IMPLEMENT(ResetPlayersAction, VAction, &gTorvalenModule)
VTYPE_IMPLEMENT(SetBuggyIDAction, VAction, &gTorvalenModule)
VTYPE_IMPLEMENT(SetPrimaryWeaponIDAction, VAction, &gTorvalenModule)
VTYPE_IMPLEMENT(SetSecondaryWeaponIDAction, VAction, &gTorvalenModule)
VTYPE_IMPLEMENT(SetFrontRamIDAction, VAction, &gTorvalenModule)
VTYPE_IMPLEMENT(SetSideRamIDAction, VAction, &gTorvalenModule)
VTYPE_IMPLEMENT(JustGimmeTheMoneyAction, VAction, &gTorvalenModule)

namespace {

// Where the players respawn after a reset: player 1's track progress, this
// high above the track.
constexpr float kResetHeight = 3.0f;

// May be null outside the plug-in's lifetime, so every caller tests it before use.
VantelPlayerManager* players() {
  return VantelPlayerManager::sGlobalManager;
}

// The commands that respawn the players work only in a running level.
bool inLevel(VAction& action) {
  // Needs both the manager and player 1's entity; either one missing makes the command fail with a
  // message.
  if (players() && players()->getPlayerEntity(PlayerNumber::Player1))
    return true;
  action.Print("only in a running level");
  return false;
}

void resetPlayers() {
  // Call only after inLevel succeeds, since it dereferences the manager unchecked. Both players
  // restart at player 1's progress.
  players()->resetPlayers(players()->getPlayerLevelState(PlayerNumber::Player1).trackProgress, kResetHeight);
}

// Whether an id may go into an equipment slot of this kind.
bool fitsSlot(int id, InventoryCategory::Enum category, bool emptyAllowed) {
  // The empty id is accepted only for slots that allow it, and before any inventory lookup, since
  // it names no object.
  if (emptyAllowed && id == int(VantelInventoryManager::INVALID_INVENTORYID))
    return true;
  const VantelInventoryManager* inventory = VantelInventoryManager::sGlobalManager;
  // A negative id is rejected before the unsigned cast; otherwise -1 would turn into a huge
  // unsigned value and reach the lookup.
  if (!inventory || id < 0 || !inventory->isKnownId(unsigned(id)))
    return false;
  const VantelInventoryObject& object = inventory->getInventoryObject(unsigned(id));
  // The record must carry the same id and the slot's category, so a weapon id given to "ramID1"
  // fails.
  return object.id == unsigned(id) && object.category == int(category);
}

// The id commands: a whole number naming an object of the slot's kind, in a
// running level; player 1's slot takes it and the players respawn with it.
VBool setEquipment(VAction& action, VArgList& args, std::uint32_t PlayerGlobalState::*slot,
                   InventoryCategory::Enum category, bool emptyAllowed, const char* text) {
  // Argument 1 is the first word after the command name. A missing or non-integer argument fails
  // without a message.
  if (args.GetArgCount() < 1 || !args.IsInt(1))
    return FALSE;
  const int id = args.AsInt(1);
  // The id is checked before the level, so a bad id is reported even in the menus.
  if (!fitsSlot(id, category, emptyAllowed)) {
    action.Print("%i is no item for this slot", id);
    return FALSE;
  }
  if (!inLevel(action))
    return FALSE;
  // Copy, change one slot, write back: the other fields of the state stay as they were.
  PlayerGlobalState state = players()->getPlayerGlobalState(PlayerNumber::Player1);
  // The pointer to member picks the field. For "gunID2 7" it writes primaryWeaponId's sibling
  // secondaryWeaponId = 7.
  state.*slot = std::uint32_t(id);
  players()->setPlayerGlobalState(PlayerNumber::Player1, state);
  action.Print(text, id);
  // The respawn puts the new equipment to use right away.
  resetPlayers();
  return TRUE;
}

} // namespace

void registerDebugConsoleActions() {
  // A second init of the plug-in registers nothing again, so no name is added twice.
  static bool registered = false;
  if (registered)
    return;
  registered = true;
  const std::pair<const char*, VType*> commands[] = {
      {"god", SetGodModeAction::GetClassTypeId()},
      {"health", VantelPlayerCheatInvincible::GetClassTypeId()},
      {"torvalen", VantelPlayerCheatTorvalen::GetClassTypeId()},
      {"boost", VantelPlayerCheatBoost::GetClassTypeId()},
      {"gold", VantelPlayerCheatGold::GetClassTypeId()},
      {"gui", VantelToggleGUIAction::GetClassTypeId()},
      {"reset", ResetPlayersAction::GetClassTypeId()},
      {"buggyID", SetBuggyIDAction::GetClassTypeId()},
      {"gunID1", SetPrimaryWeaponIDAction::GetClassTypeId()},
      {"gunID2", SetSecondaryWeaponIDAction::GetClassTypeId()},
      {"ramID1", SetFrontRamIDAction::GetClassTypeId()},
      {"ramID2", SetSideRamIDAction::GetClassTypeId()},
      {"justgimmethemoney", JustGimmeTheMoneyAction::GetClassTypeId()},
  };
  // Binds each console name to the action type that the module creates when the command is typed.
  for (const auto& [name, type] : commands)
    gTorvalenModule.RegisterScriptAction(name, type);
}

// Both flags toggle separately, so if exactly one was on, "god" swaps them instead of turning both
// on.
VBool SetGodModeAction::execute(VArgList&) {
  if (players()) {
    players()->toggleCheatInvincible();
    players()->toggleCheatTorvalen();
  }
  return TRUE;
}

VBool VantelPlayerCheatInvincible::execute(VArgList&) {
  if (players())
    players()->toggleCheatInvincible();
  return TRUE;
}

VBool VantelPlayerCheatTorvalen::execute(VArgList&) {
  if (players())
    players()->toggleCheatTorvalen();
  return TRUE;
}

VBool VantelPlayerCheatBoost::execute(VArgList&) {
  if (players())
    players()->toggleCheatBoost();
  return TRUE;
}

VBool VantelPlayerCheatGold::execute(VArgList&) {
  // Unlike the toggles, this command reports failure when there is no player manager.
  if (!players())
    return FALSE;
  for (PlayerNumber::Enum p : {PlayerNumber::Player1, PlayerNumber::Player2}) {
    PlayerGlobalState state = players()->getPlayerGlobalState(p);
    // Both players get the same fixed amount, whatever they had before.
    state.gold = 99999;
    players()->setPlayerGlobalState(p, state);
    Print("max gold activated");
  }
  return TRUE;
}

VBool VantelToggleGUIAction::execute(VArgList&) {
  // GlobalManager dereferences the pointer, so it is tested first.
  if (!VantelStateMachine::sGlobalManager)
    return FALSE;
  VantelStateMachine& states = VantelStateMachine::GlobalManager();
  // Each call flips DisableGUI, so two calls leave the state as it was.
  if (states.isStateSet(VantelStates::DisableGUI))
    states.unSetState(VantelStates::DisableGUI);
  else
    states.setState(VantelStates::DisableGUI);
  return TRUE;
}

VBool ResetPlayersAction::execute(VArgList&) {
  if (!inLevel(*this))
    return FALSE;
  resetPlayers();
  return TRUE;
}

VBool SetBuggyIDAction::execute(VArgList& args) {
  return setEquipment(*this, args, &PlayerGlobalState::buggyId, InventoryCategory::BuggyUpgrades, false,
                      "changed buggy ID to %i");
}

VBool SetPrimaryWeaponIDAction::execute(VArgList& args) {
  return setEquipment(*this, args, &PlayerGlobalState::primaryWeaponId, InventoryCategory::Weapons, true,
                      "changed primary weapon ID to %i");
}

VBool SetSecondaryWeaponIDAction::execute(VArgList& args) {
  return setEquipment(*this, args, &PlayerGlobalState::secondaryWeaponId, InventoryCategory::SecondaryWeapons,
                      true, "changed secondary weapon ID to %i");
}

VBool SetFrontRamIDAction::execute(VArgList& args) {
  return setEquipment(*this, args, &PlayerGlobalState::frontRamId, InventoryCategory::Rams, true,
                      "changed front ram ID to %i");
}

VBool SetSideRamIDAction::execute(VArgList& args) {
  return setEquipment(*this, args, &PlayerGlobalState::sideRamId, InventoryCategory::Rams, true,
                      "changed side ram ID to %i");
}

VBool JustGimmeTheMoneyAction::execute(VArgList& args) {
  // The factor must be given as a number the parser accepts as a float.
  if (args.GetArgCount() < 1 || !args.IsFloat(1))
    return FALSE;
  DebugManager::JustGimmeTheMoneyFactor = args.AsFloat(1);
  // Any non-zero factor, including a negative one, gets the first message.
  Print(DebugManager::JustGimmeTheMoneyFactor != 0.0f ? "The Shop is all yours..." : "So, you want to play again?");
  return TRUE;
}
