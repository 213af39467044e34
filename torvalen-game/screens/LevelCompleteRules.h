#pragma once
#include <string>

// The rules of the level-complete results: stars per category, the time
// bonus, the overall rating and how the counters are written.
namespace LevelCompleteRules {

// Stars for a level time: t = floor(seconds); 4 at or below limits[3], 3 at
// or below limits[2], 2 at or below limits[1], 1 at or below limits[0],
// else 0 (limits: seconds for 1, 2, 3 and 4 stars).
int timeStars(float seconds, const float (&limits)[4]);
// Stars for a value against thresholds for 1 to 4 stars (at or above).
int valueStars(float value, const float (&thresholds)[4]);
// The share of a total (a float division, as the thresholds are shares).
float share(int count, int total);
// 1000 x (limit1 - time) / (limit1 - limit4), clamped to 0..1000.
float timeBonus(float seconds, const float (&limits)[4]);
// floor(sum of the four categories' stars / 4); a boss level rates by its
// time stars alone.
int rating(int timeStars, int enemyStars, int coinStars, int scoreStars, bool boss);

// "mm:ss" of a counted time, "%03i/%03i" of a counted count.
std::string timeText(float seconds);
std::string countText(int count, int total);

} // namespace LevelCompleteRules
