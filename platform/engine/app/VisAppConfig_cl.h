#pragma once
#include <string>

// Configuration handed to the engine's initialisation.
class VisAppConfig_cl {
public:
  // Init flags (bit values of VisAppConfig_cl::Flags).
  enum Flags : unsigned {
    FLAG_HIDE_MOUSE = 0x08,
  };

  unsigned m_iInitFlags = 0xD2;
  std::string m_windowTitle = "Engine";
  int m_iWidth = 1280;
  int m_iHeight = 720;
  bool m_bFullScreen = false;
  bool m_bWaitVRetrace = true;
  bool m_bPerfHudAdapter = false;
  bool m_bSoftwareRendering = false;

  bool hidesMouse() const { return (m_iInitFlags & FLAG_HIDE_MOUSE) != 0; }
};
