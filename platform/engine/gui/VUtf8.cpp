/*
 * Checks, decodes and cuts UTF-8 text; prefix and popBack rely on decode to find where characters
 * start and end.
 */
#include "engine/gui/VUtf8.h"

namespace VUtf8 {

std::size_t decode(std::string_view text, char32_t& codePoint) {
  if (text.empty())
    return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (first < 0x80) {
    codePoint = first;
    return 1;
  } else if ((first & 0xE0) == 0xC0) {
    length = 2;
    value = first & 0x1F;
    least = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3;
    value = first & 0x0F;
    least = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4;
    value = first & 0x07;
    least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length)
    return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80)
      return 0;
    // Example: for bytes C3 A9 the lead gives 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is at
    // least 0x80, so the length is 2.
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // The least bound rejects overlong forms, which would fit in fewer bytes.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  codePoint = value;
  return length;
}

bool isValid(std::string_view text) {
  while (!text.empty()) {
    char32_t c = 0;
    const std::size_t n = decode(text, c);
    if (n == 0)
      return false;
    text.remove_prefix(n);
  }
  return true;
}

std::string_view prefix(std::string_view text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    char32_t c = 0;
    std::size_t n = decode(text.substr(end), c);
    // A malformed byte counts as one byte so the loop always advances. Example: a, a 2-byte
    // character and a 3-byte character with maxBytes 5 stop at 3, since the last would end at 6.
    if (n == 0)
      n = 1;
    if (end + n > maxBytes)
      break;
    end += n;
  }
  return text.substr(0, end);
}

void popBack(std::string& text) {
  if (text.empty())
    return;
  std::size_t start = text.size() - 1;
  // Step back over continuation bytes, at most three of them.
  while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
    --start;
  text.erase(start);
}

} // namespace VUtf8
