/*
 * Backends write live key state, presses and text, and latchFrame moves them into the frame copy
 * read by IsPressed, GetPressedKeys and GetTypedText. After a latch, the frame lists hold exactly
 * what arrived since the previous latch. While text entry is on, typing keys read as up, though
 * their presses and text are still collected.
 */
#include "engine/input/VisKey_cl.h"

#include <cstring>

namespace Vision {
VisKey_cl Key;
}

bool VisKey_cl::isTypingKey(unsigned code) {
  // Digits and punctuation 1-21, keypad digits and signs 22-36 (27 is the
  // left GUI key, 35 keypad Enter), Backspace 82, Space 106, letters 139-164.
  return (code >= 1 && code <= 36 && code != 27 && code != 35) || code == 82 || code == 86 || code == 67 ||
         code == 106 || (code >= 139 && code <= 164);
}

bool VisKey_cl::IsPressed(int code) const {
  return code >= 0 && code < static_cast<int>(SIZE) && m_frame[code] &&
         !(m_textEntry && isTypingKey(static_cast<unsigned>(code)));
}

float VisKey_cl::GetRawControlValue(unsigned control) const {
  return IsPressed(static_cast<int>(control)) ? 1.0f : 0.0f;
}

void VisKey_cl::setKeyDown(unsigned code, bool down) {
  if (code >= SIZE)
    return;
  // A press is listed only on the change from up to down, so a repeated down event for a held key
  // adds nothing here. Repeats come through repeatKey instead.
  if (down && !m_live[code] && m_livePresses.size() < MAX_PRESSES)
    m_livePresses.push_back(code);
  m_live[code] = down;
  if (down)
    m_tapped[code] = true;
}

void VisKey_cl::repeatKey(unsigned code) {
  if (code < SIZE && m_live[code] && m_livePresses.size() < MAX_PRESSES)
    m_livePresses.push_back(code);
}

void VisKey_cl::addText(const char* utf8) {
  if (!utf8)
    return;
  const std::size_t length = std::strlen(utf8);
  // Whole pieces only, so that a character is never cut.
  if (m_liveText.size() + length <= MAX_TEXT_BYTES)
    m_liveText.append(utf8, length);
}

void VisKey_cl::latchFrame() {
  for (unsigned i = 0; i < SIZE; ++i) {
    m_frame[i] = m_live[i] || m_tapped[i];
    m_tapped[i] = false;
  }
  // Swapping and then clearing reuses both buffers. The live list starts the next frame empty.
  m_framePresses.swap(m_livePresses);
  m_livePresses.clear();
  m_frameText.swap(m_liveText);
  m_liveText.clear();
}

void VisKey_cl::reset() {
  m_live.fill(false);
  m_tapped.fill(false);
  m_frame.fill(false);
  m_livePresses.clear();
  m_framePresses.clear();
  m_liveText.clear();
  m_frameText.clear();
  m_textEntry = false;
}
