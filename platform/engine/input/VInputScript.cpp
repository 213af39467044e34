/*
 * Turns input-script text into a frame-sorted list of events. parse cuts each line at its comment
 * and carriage return, splits it into words with tokenize and hands them to a LineParser. The
 * LineParser checks the frame, then dispatches on the device word to a per-form parser. That
 * parser checks the word count, resolves names and codes through VInputCodeTable and fills one
 * Event. The first failing line stops the whole parse. load reads a file into memory under a size
 * cap and then parses it.
 */
#include "engine/input/VInputScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/gui/VUtf8.h"
#include "engine/input/VInputCodeTable.h"

namespace {

using Event = VInputScript::Event;

// The words of one line; no form has more than six, so one more is enough
// to tell that a line is too long.
struct Tokens {
  static constexpr std::size_t MAX = 7;
  // The words point into the caller's line, so a Tokens must not outlive the text that parse
  // walks.
  std::string_view words[MAX];
  std::size_t n = 0;
  std::size_t size() const { return n; }
  bool empty() const { return n == 0; }
  std::string_view operator[](std::size_t i) const { return words[i]; }
};

// Parses one line's words; says what went wrong.
class LineParser {
public:
  // m_lineEnd marks where the comment-stripped line ends; parseText needs it because its text runs
  // past the tokens.
  LineParser(const Tokens& tokens, const char* lineEnd) : m_tokens(tokens), m_lineEnd(lineEnd) {}

  std::string error;

  bool parse(Event& e) {
    // Every form starts with the frame as word 0, and a frame outside 0..MAX_FRAME fails here.
    if (!readInt(0, 0, VInputScript::MAX_FRAME, e.frame, "frame"))
      return false;
    if (m_tokens.size() < 2)
      return fail("missing device");
    std::string_view device = m_tokens[1];
    if (is(device, "key"))
      return parseKey(e);
    if (is(device, "mouse"))
      return parseMouse(e);
    if (is(device, "pad"))
      return parsePad(e);
    if (is(device, "text"))
      return parseText(e, Event::Kind::Text);
    if (is(device, "wait"))
      return parseText(e, Event::Kind::Wait);
    if (is(device, "window"))
      return parseWindow(e);
    return fail("unknown device '" + std::string(device) + "' (key, mouse, pad, text, wait or window)");
  }

private:
  // Only a is lowered, so b must be written in lower case: "KEY" matches "key".
  static bool is(std::string_view a, const char* b) {
    std::string_view bv(b);
    return a.size() == bv.size() && std::equal(a.begin(), a.end(), bv.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == y;
           });
  }

  bool fail(std::string what) {
    error = std::move(what);
    return false;
  }

  // The count must match exactly, so extra words after a complete form fail. tokenize keeps at
  // most seven words, so an overlong line still fails this check.
  bool count(std::size_t n, const char* form) {
    if (m_tokens.size() != n)
      return fail(std::string("expected '") + form + "'");
    return true;
  }

  bool readInt(std::size_t i, int low, int high, int& out, const char* what) {
    std::string_view t = m_tokens[i];
    int v = 0;
    // from_chars rejects a leading '+' or blank and reports an out-of-range number through ec. The
    // end check rejects trailing junk such as "12a".
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || v < low || v > high)
      return fail(std::string("bad ") + what + " '" + std::string(t) + "' (" + std::to_string(low) + " to " +
                  std::to_string(high) + ")");
    out = v;
    return true;
  }

  bool readFloat(std::size_t i, float low, float high, float& out, const char* what) {
    std::string_view t = m_tokens[i];
    float v = 0.0f;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // isfinite rejects "inf" and "nan". A NaN would otherwise pass, because both range comparisons
    // are false for it.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v) || v < low || v > high)
      return fail(std::string("bad ") + what + " '" + std::string(t) + "'");
    out = v;
    return true;
  }

  bool readDown(std::size_t i, bool& down) {
    if (is(m_tokens[i], "down"))
      down = true;
    else if (is(m_tokens[i], "up"))
      down = false;
    else
      return fail("expected 'down' or 'up', got '" + std::string(m_tokens[i]) + "'");
    return true;
  }

  static bool isNumber(std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  }

  bool parseKey(Event& e) {
    if (!count(4, "<frame> key <name or code> down|up"))
      return false;
    std::string name(m_tokens[2]);
    const VInputCodeTable::Key* key = nullptr;
    if (isNumber(name)) {
      int code = 0;
      // The range check comes before the table lookup, so a huge number reports "bad key code". A
      // code in range that the table lacks still fails as an unknown key.
      if (!readInt(2, 0, static_cast<int>(VInputCodeTable::MAX_KEY_CODE), code, "key code"))
        return false;
      key = VInputCodeTable::findKey(static_cast<unsigned>(code));
    } else {
      key = VInputCodeTable::findKey(name.c_str());
    }
    if (!key)
      return fail("unknown key '" + name + "'");
    e.kind = Event::Kind::Key;
    // The table's code is stored, so a key name and its number give the same event.
    e.code = key->code;
    return readDown(3, e.down);
  }

  bool parseWindow(Event& e) {
    if (!count(3, "<frame> window close"))
      return false;
    if (!is(m_tokens[2], "close"))
      return fail("unknown window event '" + std::string(m_tokens[2]) + "'");
    e.kind = Event::Kind::WindowClose;
    return true;
  }

  // The text runs from the first character after "text" (or "wait") and its
  // blanks to the end of the line (before a comment); \s stands for a space,
  // \h for '#', \\ for a backslash.
  bool parseText(Event& e, Event::Kind kind) {
    const char* form = kind == Event::Kind::Wait ? "wait" : "text";
    if (m_tokens.size() < 3)
      return fail(std::string("expected '<frame> ") + form + " <text>'");
    // begin points into the original line, so the text keeps the blanks between words that
    // tokenize dropped: "text a  b" types "a  b".
    const char* begin = m_tokens[2].data();
    std::string_view raw(begin, static_cast<std::size_t>(m_lineEnd - begin));
    // Trailing blanks are dropped, so a trailing space has to be written as \s.
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t'))
      raw.remove_suffix(1);
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\\') {
        text += raw[i];
        continue;
      }
      // A lone backslash at the end of the line sees '\0' and fails as an unknown escape.
      const char next = i + 1 < raw.size() ? raw[i + 1] : '\0';
      if (next == 's')
        text += ' ';
      else if (next == 'h')
        text += '#';
      else if (next == '\\')
        text += '\\';
      else
        return fail("unknown escape in text (\\s, \\h or \\\\)");
      // This skips the escape's second character. So the file text \\s (two backslashes, then s)
      // gives a backslash followed by a plain s.
      ++i;
    }
    if (text.size() > VInputScript::MAX_TEXT_BYTES)
      return fail("text longer than " + std::to_string(VInputScript::MAX_TEXT_BYTES) + " bytes");
    if (!VUtf8::isValid(text))
      return fail("text is not UTF-8");
    e.kind = kind;
    e.text = std::move(text);
    return true;
  }

  bool parseMouse(Event& e) {
    if (m_tokens.size() < 3)
      return fail("expected 'move', 'button' or 'wheel' after 'mouse'");
    std::string_view what = m_tokens[2];
    const float limit = VInputScript::MAX_MOUSE_COORDINATE;
    if (is(what, "move")) {
      e.kind = Event::Kind::MouseMove;
      // The kind is set before the checks, so a failing line leaves e partly filled; parse
      // discards it.
      return count(5, "<frame> mouse move <x> <y>") && readFloat(3, -limit, limit, e.x, "x") &&
             readFloat(4, -limit, limit, e.y, "y");
    }
    if (is(what, "button")) {
      if (!count(5, "<frame> mouse button left|right|middle down|up"))
        return false;
      std::string name(m_tokens[3]);
      const VInputCodeTable::MouseButton* b = VInputCodeTable::findMouseButton(name.c_str());
      if (!b)
        return fail("unknown mouse button '" + name + "'");
      e.kind = Event::Kind::MouseButton;
      e.code = b->code;
      return readDown(4, e.down);
    }
    if (is(what, "wheel")) {
      e.kind = Event::Kind::MouseWheel;
      return count(4, "<frame> mouse wheel <clicks>") &&
             readInt(3, -VInputScript::MAX_WHEEL_CLICKS, VInputScript::MAX_WHEEL_CLICKS, e.clicks, "clicks");
    }
    return fail("unknown mouse event '" + std::string(what) + "'");
  }

  bool parsePad(Event& e) {
    if (m_tokens.size() < 4)
      return fail("expected '<frame> pad <index> connect|disconnect|button|axis ...'");
    // The index range 0..1 matches the two pads the device manager keeps.
    if (!readInt(2, 0, 1, e.pad, "pad index"))
      return false;
    std::string_view what = m_tokens[3];
    if (is(what, "connect") || is(what, "disconnect")) {
      e.kind = Event::Kind::PadConnect;
      e.down = is(what, "connect");
      return count(4, "<frame> pad <index> connect|disconnect");
    }
    if (is(what, "button")) {
      if (!count(6, "<frame> pad <index> button <name or code> down|up"))
        return false;
      std::string name(m_tokens[4]);
      const VInputCodeTable::PadControl* c = nullptr;
      if (isNumber(name)) {
        int code = 0;
        if (!readInt(4, 0, static_cast<int>(VInputCodeTable::PAD_CONTROL_COUNT) - 1, code, "pad control"))
          return false;
        c = VInputCodeTable::findPadControl(static_cast<unsigned>(code));
      } else {
        c = VInputCodeTable::findPadControl(name.c_str());
      }
      // Stick directions and triggers are also in the pad control table, but they are set through
      // axis events. So a name or code whose source is not Button is rejected here.
      if (!c || c->source != VInputCodeTable::PadSource::Button)
        return fail("unknown pad button '" + name + "'");
      e.kind = Event::Kind::PadButton;
      e.code = c->code;
      return readDown(5, e.down);
    }
    if (is(what, "axis")) {
      if (!count(6, "<frame> pad <index> axis <name> <value>"))
        return false;
      std::string name(m_tokens[4]);
      e.axis = VInputCodeTable::findPadAxis(name.c_str());
      if (e.axis < 0)
        return fail("unknown pad axis '" + name + "'");
      e.kind = Event::Kind::PadAxis;
      // Axis indices 4 and 5 are the triggers, so they take 0..1, while the sticks take -1..1.
      bool trigger = e.axis >= 4;
      return readFloat(5, trigger ? 0.0f : -1.0f, 1.0f, e.x,
                       trigger ? "trigger value (0 to 1)" : "axis value (-1 to 1)");
    }
    return fail("unknown pad event '" + std::string(what) + "'");
  }

  const Tokens& m_tokens;
  const char* m_lineEnd;
};

Tokens tokenize(std::string_view line) {
  Tokens tokens;
  std::size_t i = 0;
  // Runs of blanks separate words. Words past the seventh are dropped, but the scan still runs to
  // the end of the line.
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t')
      ++i;
    if (i > start && tokens.n < Tokens::MAX)
      tokens.words[tokens.n++] = line.substr(start, i - start);
  }
  return tokens;
}

} // namespace

bool VInputScript::parse(std::string_view text, std::string& error) {
  std::vector<Event> events;
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Blank and comment-only lines still count, so the numbers in errors match the file.
    ++lineNumber;
    // The '#' cut happens before tokenizing, even inside text; that is why text writes '#' as \h.
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    // The carriage return is removed after the comment cut, so CRLF files work whether or not a
    // line has a comment.
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    Tokens tokens = tokenize(line);
    if (tokens.empty())
      continue;
    // This is checked before the line is parsed. A script may hold exactly MAX_EVENTS events, and
    // the next non-blank line fails.
    if (events.size() >= MAX_EVENTS) {
      error = "line " + std::to_string(lineNumber) + ": more than " + std::to_string(MAX_EVENTS) + " events";
      return false;
    }
    LineParser parser(tokens, line.data() + line.size());
    Event e;
    if (!parser.parse(e)) {
      error = "line " + std::to_string(lineNumber) + ": " + parser.error;
      return false;
    }
    events.push_back(std::move(e));
  }
  auto byFrame = [](const Event& a, const Event& b) { return a.frame < b.frame; };
  // stable_sort keeps file order within a frame. Lines at frames 5, 2, 5 become 2, 5, 5, with the
  // two frame-5 events still in their original order.
  if (!std::is_sorted(events.begin(), events.end(), byFrame))
    std::stable_sort(events.begin(), events.end(), byFrame);
  m_events = std::move(events);
  return true;
}

bool VInputScript::load(const char* path, std::string& error) {
  std::ifstream in(path ? path : "", std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  std::string text;
  char buffer[65536];
  // Reads in 64 KiB chunks and checks the size after each one, so at most one chunk past
  // MAX_FILE_SIZE is ever held. A short final read appends its bytes and ends the loop.
  while (in) {
    in.read(buffer, sizeof(buffer));
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > MAX_FILE_SIZE) {
      error = "the file is larger than " + std::to_string(MAX_FILE_SIZE) + " bytes";
      return false;
    }
  }
  // eof and fail are expected once the loop ends; only bad marks a real read error.
  if (in.bad()) {
    error = "cannot read the file";
    return false;
  }
  return parse(text, error);
}
