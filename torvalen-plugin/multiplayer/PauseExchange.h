#pragma once
// How a machine of a network game answers the other machine's pause,
// unpause, restart and back-to-shop messages, decided in one place for both
// packet listeners.
//
// Each machine shows its own pause as MenuVisible and the other player's
// pause as MenuVisible + NetworkSessionOtherPaused; every return of the pause
// menu to playing sends an unpause, whether or not it had been paused. So
// that each press acts once on both machines:
// - an unpause lifts only the other machine's pause; without
//   NetworkSessionOtherPaused it is an echo of this machine's own resume or
//   a stale one and changes nothing (it never closes this machine's own
//   pause menu);
// - when both pause at once, the host's pause wins: the host drops the
//   joiner's pause while its own pause menu is up, and the joiner yields to
//   the host's pause, remembering its own; the host's unpause then returns
//   the joiner to its own pause menu, which announces it again;
// - a pause is taken only where the pause key could act (a running level,
//   not loading, restarting, lost, complete or waiting for start); the
//   other machine then stays paused by itself and resumes by itself;
// - a restart or a return to the shop ends the other machine's pause and
//   any pause of this machine's own (the level is left).
#include <cstdint>

#include "framework/VantelGlobalStates.h"

namespace PauseExchange {

enum class Role : std::uint8_t { Host, Joiner };
enum class Message : std::uint8_t { Pause, UnPause, RestartLevel, BackToShop };

// The pause-related part of a machine's state.
struct State {
  bool menuVisible = false;     // MenuVisible
  bool otherPaused = false;     // NetworkSessionOtherPaused
  bool ownPauseYielded = false; // joiner: its own pause waits under the host's
  bool canPause = false;        // the pause key could open the menu now

  bool operator==(const State&) const = default;
};

struct Outcome {
  State after;
  bool unpauseGame = false;      // Vantel::unpauseGame
  bool clearQuitMessage = false; // the quit question over the other's pause closes
  bool operator==(const Outcome&) const = default;
};

// The decision; `before.canPause` is kept in `after`.
Outcome decide(Role role, Message message, const State& before);

// Whether the pause key could open the pause menu under these global states.
bool canPause(const VantelGlobalStates& states);

// Reads the global states, decides and applies the outcome to the global
// states and the game's pause. `ownPauseYielded` is the listener's memory of
// a joiner's yielded pause. Restart and back-to-shop apply only their
// pause part here; the listener does the rest of their work.
void receive(Role role, Message message, bool& ownPauseYielded);

} // namespace PauseExchange
