/*
 * Pure functions that turn a finished level's time and counts into stars, a time bonus, a rating
 * and display strings.
 */
#include "screens/LevelCompleteRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace LevelCompleteRules {

int timeStars(float seconds, const float (&limits)[4]) {
  // The floor makes 45.9 s count as 45 against the limits.
  const float t = std::floor(seconds);
  if (t <= limits[3])
    return 4;
  if (t <= limits[2])
    return 3;
  if (t <= limits[1])
    return 2;
  if (t <= limits[0])
    return 1;
  return 0;
}

int valueStars(float value, const float (&thresholds)[4]) {
  for (int stars = 4; stars >= 1; --stars)
    if (value >= thresholds[stars - 1])
      return stars;
  return 0;
}

float share(int count, int total) {
  return float(count) / float(total);
}

float timeBonus(float seconds, const float (&limits)[4]) {
  const float span = limits[0] - limits[3];
  if (span <= 0.0f)
    return seconds <= limits[3] ? 1000.0f : 0.0f;
  // Example: limits 120, 90, 60, 45 give a span of 75; 70 s yields (120 - 70) / 75 x 1000, about
  // 667.
  return std::clamp((limits[0] - seconds) / span, 0.0f, 1.0f) * 1000.0f;
}

int rating(int time, int enemies, int coins, int score, bool boss) {
  if (boss)
    return time;
  // Example: stars 4, 3, 2 and 3 sum to 12, rated 3.
  return int(std::floor(float(time + enemies + coins + score) * 0.25f));
}

std::string timeText(float seconds) {
  char text[32];
  // Whole seconds: a count at 59.7 s shows 00:59, never 00:60.
  const float whole = std::floor(seconds);
  // Multiplying by about 1/60 gives the minutes. Example: 125.4 s gives "02:05".
  std::snprintf(text, sizeof text, "%02.0f:%02.0f", std::floor(whole * 0.016666668f),
                std::fmod(whole, 60.0f));
  return text;
}

std::string countText(int count, int total) {
  char text[32];
  std::snprintf(text, sizeof text, "%03i/%03i", count, total);
  return text;
}

} // namespace LevelCompleteRules
