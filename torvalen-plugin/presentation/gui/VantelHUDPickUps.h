#pragma once
#include "engine/math/hkvVec3.h"

// What a paid-out pick-up shows on this machine: its gold and its torvalen
// fly as images from where it was picked up to the player's counter on the
// HUD, and its score pops up over that place. The images are local (never
// replicated) and pay nothing: the pick-up has paid already.
namespace VantelHUDPickUps {

constexpr const char* GoldPrefab = "prefabs/collectables/gold_hud.vprefab";
constexpr const char* TorvalenPrefab = "prefabs/collectables/torvalen_hud.vprefab";
constexpr const char* ScorePrefab = "prefabs/collectables/score_hud.vprefab";

// The HUD counters an image can fly to.
enum class Counter { Gold, Torvalen };

// Centre of a counter's symbol on the panel of player 0 or 1, in screen
// pixels. False while the HUD has no panels.
bool getCounterPosition(int player, Counter counter, float& x, float& y);

// Starts the images for a pick-up that paid player 0 or 1 at `position`.
// Nothing without a HUD.
void showPayOut(int player, const hkvVec3& position, bool gold, bool torvalen, bool score);

} // namespace VantelHUDPickUps
