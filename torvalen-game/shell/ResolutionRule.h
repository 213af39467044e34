#pragma once
#include <utility>
#include <vector>

// The screen sizes the game's layout supports: 1024 x 768, 1280 x (720 or
// more), 1680 x 1050 and 1920 x (1080 or more).
class ResolutionRule {
public:
  using Mode = std::pair<int, int>; // width, height

  static bool isAcceptable(int width, int height);
  // The pair to use for full screen: the one asked for when it is acceptable
  // and listed; otherwise the last listed mode that is acceptable; otherwise
  // the one asked for, unchanged. A window (fullScreen false) takes the size
  // asked for whenever it fits the desktop (the largest listed mode, or any
  // size when nothing is listed); a window too big for it follows the
  // full-screen rule.
  static Mode choose(int width, int height, const std::vector<Mode>& listedModes, bool fullScreen = true);
};
