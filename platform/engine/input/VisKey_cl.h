#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/input/IVInputDevice.h"
#include "engine/input/VInputCodeTable.h"

// The keyboard (Vision::Key). Key codes as in VInputCodeTable.
//
// Besides the keys' state it keeps, per input frame, the keys that went
// down (in order, with the system's key repeat) and the text typed (UTF-8,
// as the system's text input composes it), for text fields.
class VisKey_cl : public IVInputDevice {
public:
  // At most this many bytes of typed text and key presses are kept between
  // two input frames; the rest is dropped.
  static constexpr std::size_t MAX_TEXT_BYTES = 256;
  static constexpr std::size_t MAX_PRESSES = 64;

  // Whether the key is down in the current input frame. A key pressed and
  // released again between two frames counts as down for one frame. While
  // text entry is on, the keys that type (letters, digits, punctuation, the
  // keypad's digits, Space and Backspace) read as up.
  bool IsPressed(int code) const;
  float GetRawControlValue(unsigned control) const override;
  // The keys that went down during the last input frame, and the text typed.
  const std::vector<unsigned>& GetPressedKeys() const { return m_framePresses; }
  const std::string& GetTypedText() const { return m_frameText; }

  // Set while a text field has the keyboard: its typing keys are then no
  // game keys (see IsPressed).
  void setTextEntry(bool on) { m_textEntry = on; }
  bool isTextEntry() const { return m_textEntry; }
  static bool isTypingKey(unsigned code);

  // Backends: a key went down or up; the system repeated a held key; text
  // was typed.
  void setKeyDown(unsigned code, bool down);
  void repeatKey(unsigned code);
  void addText(const char* utf8);
  void latchFrame() override;
  void reset() override;

private:
  static constexpr unsigned SIZE = VInputCodeTable::MAX_KEY_CODE + 1;
  std::array<bool, SIZE> m_live{};
  std::array<bool, SIZE> m_tapped{}; // went down since the last frame
  std::array<bool, SIZE> m_frame{};
  std::vector<unsigned> m_livePresses;
  std::vector<unsigned> m_framePresses;
  std::string m_liveText;
  std::string m_frameText;
  bool m_textEntry = false;
};

namespace Vision {
extern VisKey_cl Key;
}
