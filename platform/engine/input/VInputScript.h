#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A timeline of input events by input frame, for the virtual devices of
// tests and headless runs. Text format, one event per line ('#' starts a
// comment; blank lines are ignored; names compare without regard to case):
//
//   <frame> key <name or code> down|up
//   <frame> mouse move <x> <y>
//   <frame> mouse button left|right|middle down|up
//   <frame> mouse wheel <clicks>
//   <frame> pad <0|1> connect|disconnect
//   <frame> pad <0|1> button <name or code> down|up
//   <frame> pad <0|1> axis leftx|lefty|rightx|righty|lefttrigger|righttrigger <value>
//   <frame> text <text>
//   <frame> wait <text>
//   <frame> window close
//
// Frames count input frames from 0, the first frame after the script is
// started; events of one frame apply in file order. Key, button and axis
// names are those of VInputCodeTable; a number names a key or pad control by
// its code. A text event types its text (UTF-8, at most MAX_TEXT_BYTES
// bytes) as the system's text input would: it runs to the end of the line,
// with \s for a space, \h for '#' and \\ for a backslash; it presses no
// keys.
//
// A window close asks the program to quit as the window's close button (or
// the desktop closing the window, Alt+F4 in most) does.
//
// A wait holds the script at its line until the program logs a message (a
// system message, warning or error) that contains its text (written as a
// text event's), logged after the message that ended the script's previous
// wait; the script's frames stand still meanwhile, so the lines after it
// come as many frames after the wait ended as their frames lie after its
// frame. A script steps on what the program shows (a screen, an answer from
// another machine), not on a number of frames that a slow machine may not
// reach in time.
class VInputScript {
public:
  struct Event {
    enum class Kind {
      Key,
      MouseMove,
      MouseButton,
      MouseWheel,
      PadConnect,
      PadButton,
      PadAxis,
      Text,
      Wait,
      WindowClose
    };
    int frame = 0;
    Kind kind = Kind::Key;
    int pad = 0;
    unsigned code = 0; // key, mouse button or pad button control
    int axis = 0;
    bool down = false; // key and buttons pressed; pad connected
    float x = 0.0f;    // mouse x, axis value
    float y = 0.0f;
    int clicks = 0;
    std::string text; // typed text; the text waited for
  };

  static constexpr int MAX_FRAME = 100000000;
  static constexpr std::size_t MAX_EVENTS = 250000;
  static constexpr std::size_t MAX_FILE_SIZE = 16u << 20;
  static constexpr float MAX_MOUSE_COORDINATE = 1.0e6f;
  static constexpr int MAX_WHEEL_CLICKS = 10000;
  static constexpr std::size_t MAX_TEXT_BYTES = 256;

  // Replaces the events with those of the text. On an error the events stay
  // as they were and `error` says "line <n>: <what>".
  bool parse(std::string_view text, std::string& error);
  // Reads and parses a file (at most MAX_FILE_SIZE bytes).
  bool load(const char* path, std::string& error);

  // Sorted by frame; file order within a frame.
  const std::vector<Event>& getEvents() const { return m_events; }

private:
  std::vector<Event> m_events;
};
