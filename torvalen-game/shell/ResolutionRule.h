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
  // the one asked for, unchanged. A window (fullScreen false) takes
  // windowSize of the size asked for whenever that fits the desktop (the
  // largest listed mode, or any size when nothing is listed); a window too
  // big for it follows the full-screen rule, and when that gives a size the
  // screens do not hold (a desktop smaller than every such size), the
  // smallest they hold, 1024 x 576.
  static Mode choose(int width, int height, const std::vector<Mode>& listedModes, bool fullScreen = true);

  // The screens are laid out for 16:9 between 1280 and 1920 pixels wide
  // (and for 1024 wide, a full-screen width): a window is at least
  // 1280 x 720 (or 1024 wide), at most 1920 wide, and no wider than 16:9
  // (a taller window shows bars above and below the picture).
  static constexpr int MinWindowWidth = 1280, MaxWindowWidth = 1920;
  static bool holdsWindow(int width, int height);
  // The window that holds nearest to the size asked for: a narrower one
  // grows to 1280 x 720, a wider one shrinks to 1920 keeping its shape, and
  // one wider than 16:9 grows to 16:9.
  static Mode windowSize(int width, int height);
};
