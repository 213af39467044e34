#pragma once

// One display mode of an adapter.
struct VVideoMode {
  int m_iWidth = 0;
  int m_iHeight = 0;
  // Colour depth; true-colour modes report 32.
  int m_iBitsPerPixel = 32;
  // Refresh rate in Hz; 0 when the display does not tell.
  int m_iRefreshRate = 0;

  bool operator==(const VVideoMode&) const = default;
};
