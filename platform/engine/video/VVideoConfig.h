#pragma once

// The video configuration in effect (Vision::Video.GetCurrentConfig()).
// Width and height are 0 x 0 while no mode is set.
struct VVideoConfig {
  int m_iWidth = 0;
  int m_iHeight = 0;
  int m_iBitsPerPixel = 32;
  bool m_bFullScreen = false;
  bool m_bWaitVRetrace = true;
};
