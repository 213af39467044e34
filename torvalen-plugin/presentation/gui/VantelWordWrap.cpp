#include "presentation/gui/VantelWordWrap.h"

#include <cstring>

namespace {
// Length of the UTF-8 sequence starting at p (1 for a stray byte), within end.
int codePointLength(const char* p, const char* end) {
  const unsigned char c = static_cast<unsigned char>(*p);
  int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  for (int i = 1; i < n; ++i) {
    if (p + i >= end || (static_cast<unsigned char>(p[i]) & 0xC0) != 0x80)
      return 1;
  }
  return n;
}

// Appends [begin, end) as one piece of the current source line.
void emit(std::string& out, bool& firstPiece, const char* begin, const char* end) {
  if (!firstPiece)
    out += '\n';
  firstPiece = false;
  out.append(begin, end);
}

void wrapLine(std::string& out, const char* line, const char* end, float limit,
              const VantelWordWrap::Measure& measure) {
  bool firstPiece = true;
  const char* p = line;
  if (p == end) {
    emit(out, firstPiece, p, end);
    return;
  }
  while (p < end) {
    const char* brk = nullptr; // the space after the last word that fitted
    const char* cursor = p;
    for (;;) {
      const char* space = static_cast<const char*>(std::memchr(cursor, ' ', std::size_t(end - cursor)));
      const char* wordEnd = space ? space : end;
      if (measure(p, int(wordEnd - p)) > limit) {
        if (brk) {
          emit(out, firstPiece, p, brk);
          p = brk + 1;
        } else {
          // A word wider than the box: take as many characters as fit (at
          // least one) and go on with the rest of the word.
          const char* cut = p + codePointLength(p, end);
          while (cut < wordEnd) {
            const char* next = cut + codePointLength(cut, end);
            if (measure(p, int(next - p)) > limit)
              break;
            cut = next;
          }
          emit(out, firstPiece, p, cut);
          p = cut;
        }
        break;
      }
      if (!space) {
        emit(out, firstPiece, p, end);
        p = end;
        break;
      }
      brk = space;
      cursor = space + 1;
    }
    // A piece never starts with the spaces that separated it.
    while (p < end && *p == ' ')
      ++p;
  }
}
} // namespace

std::string VantelWordWrap::wrap(const char* text, float limit, const Measure& measure) {
  std::string out;
  if (!text)
    return out;
  const char* p = text;
  const char* textEnd = text + std::strlen(text);
  bool firstLine = true;
  while (true) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', std::size_t(textEnd - p)));
    const char* lineEnd = lf ? lf : textEnd;
    if (!firstLine)
      out += '\n';
    firstLine = false;
    wrapLine(out, p, lineEnd, limit, measure);
    if (!lf)
      break;
    p = lf + 1;
    if (p == textEnd)
      break;
  }
  return out;
}
