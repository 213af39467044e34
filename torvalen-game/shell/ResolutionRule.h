#pragma once
#include <utility>
#include <vector>

// The screen sizes the game's layout supports: 1024 x 768, 1280 x (720 or
// more), 1680 x 1050 and 1920 x (1080 or more).
class ResolutionRule {
public:
  using Mode = std::pair<int, int>; // width, height

  static bool isAcceptable(int width, int height);
  // The pair to use: the one asked for when it is acceptable and listed;
  // otherwise the last listed mode that is acceptable; otherwise the one
  // asked for, unchanged.
  static Mode choose(int width, int height, const std::vector<Mode>& listedModes);
};
