#include "multiplayer/PauseExchange.h"

#include "framework/VantelServices.h"
#include "multiplayer/ControlMessageSupport.h"

namespace PauseExchange {

namespace {
using S = VantelStates;

bool ownPauseUp(const State& s) {
  return s.menuVisible && !s.otherPaused;
}

void apply(S::Enum state, bool before, bool after) {
  if (after && !before)
    ControlMessageSupport::setState(state);
  else if (before && !after)
    ControlMessageSupport::unSetState(state);
}
} // namespace

bool canPause(const VantelGlobalStates& states) {
  if (!states.isSet(S::InGame))
    return false;
  // Where the pause menu has nothing to show; MenuVisible would also clear
  // the level's other states (its layer): a restart in flight, the death
  // menu, the level-complete screen, the wait for start.
  for (S::Enum s : {S::ConnectionLost, S::PressStart, S::PlayerDead, S::LevelComplete, S::RestartCurrentLevel,
                    S::Loading, S::Cutscene, S::IntroCutscene})
    if (states.isSet(s))
      return false;
  return true;
}

Outcome decide(Role role, Message message, const State& before) {
  Outcome out;
  out.after = before;
  State& after = out.after;
  switch (message) {
  case Message::Pause:
    if (!before.canPause)
      break;
    if (role == Role::Host && ownPauseUp(before))
      break; // the host's own pause wins; the joiner yields to it
    if (role == Role::Joiner && !before.otherPaused)
      after.ownPauseYielded = ownPauseUp(before);
    after.menuVisible = true;
    after.otherPaused = true;
    break;
  case Message::UnPause:
    if (!before.otherPaused)
      break; // an echo of this machine's resume, or stale
    after.otherPaused = false;
    out.clearQuitMessage = role == Role::Joiner;
    if (after.ownPauseYielded) {
      // Back to this machine's own pause, which is announced again.
      after.ownPauseYielded = false;
    } else {
      after.menuVisible = false;
      out.unpauseGame = true;
    }
    break;
  case Message::RestartLevel:
  case Message::BackToShop:
    // The level is left: no pause of either machine remains. The loading
    // that follows pauses and resumes the game itself.
    after.menuVisible = false;
    after.otherPaused = false;
    after.ownPauseYielded = false;
    break;
  }
  return out;
}

void receive(Role role, Message message, bool& ownPauseYielded) {
  VantelStateMachine* machine = ControlMessageSupport::states();
  State before;
  if (machine) {
    const VantelGlobalStates& current = machine->getCurrentStates();
    before.menuVisible = current.isSet(S::MenuVisible);
    before.otherPaused = current.isSet(S::NetworkSessionOtherPaused);
    before.canPause = canPause(current);
  }
  before.ownPauseYielded = ownPauseYielded;
  const Outcome out = decide(role, message, before);
  apply(S::MenuVisible, before.menuVisible, out.after.menuVisible);
  apply(S::NetworkSessionOtherPaused, before.otherPaused, out.after.otherPaused);
  if (out.clearQuitMessage)
    ControlMessageSupport::unSetState(S::QuitMessage);
  ownPauseYielded = out.after.ownPauseYielded;
  if (out.unpauseGame)
    Vantel::unpauseGame();
}

} // namespace PauseExchange
