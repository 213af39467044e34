#pragma once
// Two headless games that meet through the multiplayer menus, on the LAN or
// over the online services: the host "Hostess" opens a session from the host
// form, the joiner finds it in the session list. The steps of their key
// scripts on the join screen, and what the games log on the way.
#include <cstddef>
#include <vector>

#include "MenuKeyScript.h"

namespace menu_meeting {

// Frames each game may run: a last resort only, far more than the meeting
// needs however slowly the other game runs (it ends the run of a game whose
// wait never ends). A game that waits for a message keeps to the real clock,
// so a wait that never ends lasts 600 s, within the suite's time-out.
constexpr int kFrames = 36000;
constexpr const char* kSessionInList = "Session list: 'Hostesssgame'";
constexpr const char* kRefused = "failed with code: INVALID_PASSWORD";
constexpr const char* kFirstLevel = "VantelLevelManager: loading levels/riverbed_01.vscene";

// The host on the join screen: create, the first slot, the form (a
// password when given), confirm; the next step `confirmGap` frames later.
inline void openSessionFromTheForm(MenuKeyScript& s, const char* password, int confirmGap) {
  s.tap("F1", 40).tap("Enter", 60);
  if (password)
    s.tap("Down").type(password).tap("Down").tap("Down");
  else
    s.tap("Down").tap("Down").tap("Down");
  s.tap("Enter", confirmGap);
}

// The joiner on the join screen: one try per password (none: a session
// without one), each on the first row once the session is in the list, the
// password typed into the dialog that the choice opens; every try but the
// last is refused.
inline void tryThePasswords(MenuKeyScript& s, const std::vector<const char*>& tries) {
  for (std::size_t i = 0; i < tries.size(); ++i) {
    s.waitFor(kSessionInList).tap("Enter", 20);
    if (tries[i])
      s.type(tries[i], 20).tap("Enter", 40);
    if (i + 1 < tries.size())
      s.waitFor(kRefused);
  }
}

} // namespace menu_meeting
