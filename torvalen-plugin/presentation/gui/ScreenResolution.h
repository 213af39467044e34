#pragma once

// A screen size in pixels.
struct ScreenResolution {
  int width = 0;
  int height = 0;
};
