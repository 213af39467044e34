/*
 * Decides the size the game runs at. isAcceptable gives the full-screen sizes and holdsWindow the
 * window sizes. windowSize moves any size into the window range. choose weighs the size asked for
 * against the modes the display lists. For a window too big for the desktop, choose calls itself
 * with fullScreen true and falls back to 1024 x 576 when that result is not a window size.
 */
#include "shell/ResolutionRule.h"

#include <algorithm>

namespace {
// The height of a 16:9 picture of that width, rounded down (1366 x 768
// counts as 16:9).
int sixteenByNineHeight(int width) {
  // Integer division rounds down: 1366 gives 12294 / 16 = 768.
  return width * 9 / 16;
}
} // namespace

bool ResolutionRule::isAcceptable(int width, int height) {
  return (width == 1024 && height == 768) || (width == 1280 && height >= 720) ||
         (width == 1920 && height >= 1080) || (width == 1680 && height == 1050);
}

bool ResolutionRule::holdsWindow(int width, int height) {
  return (width == 1024 || (width >= MinWindowWidth && width <= MaxWindowWidth)) &&
         height >= sixteenByNineHeight(width);
}

ResolutionRule::Mode ResolutionRule::windowSize(int width, int height) {
  if (holdsWindow(width, height))
    return {width, height};
  if (width > MaxWindowWidth) {
    // The shape is kept: 2560 x 1440 becomes 1920 x (1440 * 1920 / 2560) = 1920 x 1080.
    height = int(double(height) * MaxWindowWidth / width);
    width = MaxWindowWidth;
  } else if (width < MinWindowWidth && width != 1024) {
    width = MinWindowWidth;
  }
  // The height is only ever raised to the 16:9 height of the new width. For example, 1000 x 500
  // becomes 1280 x max(500, 720) = 1280 x 720, and 1024 x 500 becomes 1024 x 576.
  return {width, std::max(height, sixteenByNineHeight(width))};
}

ResolutionRule::Mode ResolutionRule::choose(int width, int height, const std::vector<Mode>& listedModes,
                                            bool fullScreen) {
  Mode asked{width, height};
  if (!fullScreen && width > 0 && height > 0) {
    const Mode window = windowSize(width, height);
    int desktopWidth = 0, desktopHeight = 0;
    // The desktop is taken as the largest width and the largest height of any listed modes, which
    // need not come from the same mode.
    for (const Mode& m : listedModes) {
      desktopWidth = std::max(desktopWidth, m.first);
      desktopHeight = std::max(desktopHeight, m.second);
    }
    if (listedModes.empty() || (window.first <= desktopWidth && window.second <= desktopHeight))
      return window;
    // Too big for the desktop: a full-screen size the display lists, else
    // the smallest the screens hold, even when the desktop is smaller.
    const Mode mode = choose(width, height, listedModes, true);
    return holdsWindow(mode.first, mode.second) ? mode : Mode{1024, 576};
  }
  if (isAcceptable(width, height) &&
      std::find(listedModes.begin(), listedModes.end(), asked) != listedModes.end())
    return asked;
  // Searching from the end means the last acceptable listed mode wins.
  for (auto it = listedModes.rbegin(); it != listedModes.rend(); ++it) {
    if (isAcceptable(it->first, it->second))
      return *it;
  }
  return asked;
}
