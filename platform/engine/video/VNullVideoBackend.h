#pragma once
#include "engine/video/IVVideoBackend.h"

// Video without a window for headless runs: a fixed list of modes, a mode
// that changes when asked, and no picture. Tests may move the window out of
// the foreground.
class VNullVideoBackend : public IVVideoBackend {
public:
  // The fixed mode list, ascending.
  static const std::vector<VVideoMode>& fixedModes();

  const char* getName() const override { return "null"; }
  bool open(const VVideoConfig& config, const std::string& title, std::string& error) override;
  void close() override { m_open = false; }
  std::vector<VVideoMode> getModes() override { return fixedModes(); }
  bool setMode(int width, int height, bool fullScreen, std::string& error) override;
  void setVSync(bool) override {}
  void swapBuffers() override { ++m_swapCount; }
  void setTitle(const std::string& title) override { m_title = title; }
  void setIcon(int width, int height, const std::uint8_t*) override {
    m_iconWidth = width;
    m_iconHeight = height;
  }
  void setCursorVisible(bool visible) override { m_cursorVisible = visible; }
  bool isForeground() const override { return m_foreground; }
  Events pumpEvents(const EventListener&) override;
  void* getGLProcAddress(const char*) const override { return nullptr; }
  void getDrawableSize(int& width, int& height) const override {
    width = m_width;
    height = m_height;
  }

  // Test hooks.
  void setForeground(bool foreground);
  const std::string& getTitle() const { return m_title; }
  bool isCursorVisible() const { return m_cursorVisible; }
  int getSwapCount() const { return m_swapCount; }
  int getIconWidth() const { return m_iconWidth; }
  int getIconHeight() const { return m_iconHeight; }

private:
  bool m_open = false;
  int m_width = 0;
  int m_height = 0;
  std::string m_title;
  bool m_cursorVisible = true;
  bool m_foreground = true;
  bool m_focusLost = false;
  bool m_focusGained = false;
  int m_swapCount = 0;
  int m_iconWidth = 0;
  int m_iconHeight = 0;
};
