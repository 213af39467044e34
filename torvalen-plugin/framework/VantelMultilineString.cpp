/*
 * Copies a text into one owned buffer, turns each line feed into a terminating zero and records
 * where each line starts, with a null entry after the last start.
 */
#include "framework/VantelMultilineString.h"

#include <cstring>

void VantelMultilineString::clear() {
  m_text.reset();
  m_lines.reset();
  m_lineCount = 0;
  m_overridden = false;
}

void VantelMultilineString::initFromString(const char* text) {
  clear();
  if (!text)
    text = "";
  const std::size_t len = std::strlen(text);
  m_text = std::make_unique<char[]>(len + 1);
  std::memcpy(m_text.get(), text, len + 1);

  // Example: "a\nb\n" has len 4; the feed at 1 counts, the one at 3 is the last character and does
  // not, so count is 2, giving "a" and "b".
  int count = 1;
  for (std::size_t i = 0; i < len; ++i) {
    if (text[i] == '\n' && i + 1 < len)
      ++count;
  }
  m_lines = std::make_unique<char*[]>(static_cast<std::size_t>(count) + 1);
  char* p = m_text.get();
  int line = 0;
  m_lines[line++] = p;
  for (std::size_t i = 0; i < len; ++i) {
    if (p[i] != '\n')
      continue;
    p[i] = '\0';
    if (i + 1 < len)
      m_lines[line++] = p + i + 1;
  }
  m_lines[line] = nullptr;
  m_lineCount = count;
}

const char* VantelMultilineString::getLine(int i) const {
  return i >= 0 && i < m_lineCount ? m_lines[i] : "";
}
