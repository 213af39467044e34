#pragma once
#include <string>

#include "engine/core/VSmartPtr.h"
#include "engine/render/VisFont_cl.h"

class IVRender2DInterface;

// The action console on the screen (Vision::Console): while the action
// manager is enabled, the key left of 1 (Grave) opens it over the top of the
// screen. Typed text goes into its command line, Backspace takes the last
// character back, Enter runs the line through the action manager and Escape
// or Grave closes it again. It shows the command line and the last lines
// the actions printed.
//
// While it is open the action manager's console is active (game input stands
// still) and the keyboard is in text entry. It stays active for the input
// frame in which it closes, so the key that closed it (Escape) is no game key
// in that frame.
class VActionConsole {
public:
  static constexpr unsigned TOGGLE_KEY = 21; // Grave
  static constexpr unsigned ESCAPE_KEY = 101;
  static constexpr unsigned ENTER_KEY = 87;
  static constexpr unsigned KEYPAD_ENTER_KEY = 35;
  static constexpr unsigned BACKSPACE_KEY = 82;
  // The command line keeps at most this many bytes.
  static constexpr std::size_t MAX_LINE_BYTES = 200;
  // Printed lines shown below the command line's history.
  static constexpr int SHOWN_LINES = 12;

  // One input frame, after the devices latched their keys and text.
  void update();
  // Draws the console when it is open.
  void render(IVRender2DInterface* renderer);

  bool isOpen() const { return m_open; }
  const std::string& getLine() const { return m_line; }
  // Closes it at once (the engine shuts down, a test starts afresh).
  void reset();
  // Drops the font (the renderer stops).
  void releaseFont() { m_font = nullptr; }

private:
  void open();
  void close();
  void runLine();
  void eraseLastCharacter();

  bool m_open = false;
  bool m_releasePending = false; // closed; the manager's console goes inactive next frame
  std::string m_line;
  VSmartPtr<VisFont_cl> m_font;
  bool m_fontFailed = false;
};

namespace Vision {
extern VActionConsole Console;
}
