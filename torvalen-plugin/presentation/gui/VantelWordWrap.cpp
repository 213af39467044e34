/*
 * wrap splits the text at line feeds and joins the results with line feeds, while wrapLine grows
 * each piece one word at a time, measuring the whole piece from its start each time, and emits it
 * when the next word would overflow.
 */
#include "presentation/gui/VantelWordWrap.h"

#include <cstring>

namespace {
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
  // An empty source line still emits an empty piece, so blank lines survive.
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
      // Example: for "one two three" where only "one two" fits, this emits "one two", then "three"
      // on its own.
      if (measure(p, int(wordEnd - p)) > limit) {
        if (brk) {
          emit(out, firstPiece, p, brk);
          p = brk + 1;
        } else {
          // Not even the first word fits: the rest of the line as it is.
          emit(out, firstPiece, p, end);
          p = end;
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
  }
}
} // namespace

std::string VantelWordWrap::wrap(const char* text, float limit, const Measure& measure) {
  std::string out;
  // Null text gives an empty string.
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
    // A line feed at the very end adds no empty last line: "a\n" wraps to "a".
    if (p == textEnd)
      break;
  }
  return out;
}
