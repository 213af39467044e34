/*
 * Stands in for a window that never exists. open and setMode check the size against VVideoLimits
 * and record it. setForeground turns a change of foreground into a pending focus flag, which the
 * next pumpEvents reports once and then clears.
 */
#include "engine/video/VNullVideoBackend.h"

#include "engine/video/VVideoLimits.h"

// The list is built on the first call. It is already ascending by width and height with no
// duplicates, as getModes promises.
const std::vector<VVideoMode>& VNullVideoBackend::fixedModes() {
  static const std::vector<VVideoMode> modes = {
      {800, 600, 32, 60},   {1024, 768, 32, 60},  {1280, 720, 32, 60},  {1280, 800, 32, 60},
      {1280, 1024, 32, 60}, {1366, 768, 32, 60},  {1600, 900, 32, 60},  {1680, 1050, 32, 60},
      {1920, 1080, 32, 60}, {1920, 1200, 32, 60}, {2560, 1440, 32, 60},
  };
  return modes;
}

bool VNullVideoBackend::open(const VVideoConfig& config, const std::string& title, std::string& error) {
  if (!VVideoLimits::isValidSize(config.m_iWidth, config.m_iHeight, error))
    return false;
  m_width = config.m_iWidth;
  m_height = config.m_iHeight;
  m_title = title;
  m_open = true;
  return true;
}

bool VNullVideoBackend::setMode(int width, int height, bool, std::string& error) {
  if (!VVideoLimits::isValidSize(width, height, error))
    return false;
  m_width = width;
  m_height = height;
  return true;
}

void VNullVideoBackend::setForeground(bool foreground) {
  if (foreground == m_foreground)
    return;
  // Only a real change raises a flag, so setting the same state twice reports nothing. A loss and
  // then a gain before one pump reports both.
  m_foreground = foreground;
  (foreground ? m_focusGained : m_focusLost) = true;
}

IVVideoBackend::Events VNullVideoBackend::pumpEvents(const EventListener&) {
  Events e;
  e.focusLost = m_focusLost;
  e.focusGained = m_focusGained;
  m_focusLost = m_focusGained = false;
  return e;
}
