#pragma once
#include <string>

#include "os/MessageBox.h"

// Shows the program's messages in a window (windowed runs): start-up
// failures through os::MessageBox, and the engine's fatal error, which then
// ends the program.
class SdlMessageBox {
public:
  // Installs the presenter and the fatal hook.
  static void install();
  static void uninstall();
  // A modal box; returns when the user closed it (at once when there is no
  // display).
  static void present(os::MessageIcon icon, const std::string& caption, const std::string& text);
};
