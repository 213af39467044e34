#pragma once

class VArchive;

// A screen size in pixels.
struct ScreenResolution {
  int width = 0;
  int height = 0;

  bool operator==(const ScreenResolution&) const = default;
};

// Archive form: a version byte 0, then width and height as 32-bit integers.
VArchive& operator<<(VArchive& ar, const ScreenResolution& r);
VArchive& operator>>(VArchive& ar, ScreenResolution& r);
