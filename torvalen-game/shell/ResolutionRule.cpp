#include "shell/ResolutionRule.h"

#include <algorithm>

bool ResolutionRule::isAcceptable(int width, int height) {
  return (width == 1024 && height == 768) || (width == 1280 && height >= 720) ||
         (width == 1920 && height >= 1080) || (width == 1680 && height == 1050);
}

ResolutionRule::Mode ResolutionRule::choose(int width, int height, const std::vector<Mode>& listedModes,
                                            bool fullScreen) {
  Mode asked{width, height};
  if (!fullScreen && width > 0 && height > 0) {
    int desktopWidth = 0, desktopHeight = 0;
    for (const Mode& m : listedModes) {
      desktopWidth = std::max(desktopWidth, m.first);
      desktopHeight = std::max(desktopHeight, m.second);
    }
    if (listedModes.empty() || (width <= desktopWidth && height <= desktopHeight))
      return asked;
  }
  if (isAcceptable(width, height) &&
      std::find(listedModes.begin(), listedModes.end(), asked) != listedModes.end())
    return asked;
  for (auto it = listedModes.rbegin(); it != listedModes.rend(); ++it) {
    if (isAcceptable(it->first, it->second))
      return *it;
  }
  return asked;
}
