#pragma once
#include <cstdint>
#include <vector>

// The program's own icon, drawn into RGBA pixels: a wheel in the game's
// colours. The window shows it in the task bar and the title.
class WindowIcon {
public:
  static constexpr int Size = 64;

  // Size x Size RGBA pixels, rows from the top.
  static std::vector<std::uint8_t> pixels();
  // Gives the icon to the game's window (nothing without a window).
  static void setWindowIcons();
};
