#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "os/MessageBox.h"

// Shows the program's messages in a window (windowed runs): start-up
// failures through os::MessageBox, and the engine's fatal error, which then
// ends the program.
class SdlMessageBox {
public:
  // The longest line a box holds, in characters. The window library's box
  // neither wraps its text nor keeps to the screen: it is as wide as its
  // longest line plus its text's height (and 2 pixels) on either side. Its
  // font is the X server's first of 12 points and medium weight: in
  // Debian's X fonts the widest character of ASCII and Latin-1 in any such
  // font is 17 pixels ("@" in Helvetica at 100 dots an inch) and the tallest
  // such font 29 pixels high. So 56 characters take at most 1014 pixels,
  // inside the smallest screen the game is laid out for (1024 wide).
  static constexpr std::size_t MaxLineLength = 56;
  static constexpr int WidestCharacter = 17;
  static constexpr int MaxMargin = 29 + 2;

  // Installs the presenter and the fatal hook.
  static void install();
  static void uninstall();
  // A modal box; returns when the user closed it (at once when there is no
  // display, or when a quit signal ends it).
  static void present(os::MessageIcon icon, const std::string& caption, const std::string& text);
  // The text as the box shows it: every line broken at spaces into lines of
  // at most MaxLineLength characters (a longer word is cut).
  static std::string layout(std::string_view text);
};
