/*
 * Parses BMFont text descriptions line by line: each line is split into a tag and key=value pairs,
 * and known tags fill the font's fields after range checks. Glyphs are held back until all pages
 * are known, so their cells can be checked against the page bounds. parse resets the object before
 * parseInto runs and again after a failure, so a failed parse leaves no partial data. Errors carry
 * the line number and, once the line is split, its tag.
 */
#include "engine/render/VBMFontFile.h"

#include <charconv>
#include <string_view>

namespace {
// The tag is the first word; the values keep file order and may repeat a key.
struct Line {
  std::string tag;
  std::vector<std::pair<std::string, std::string>> values;
};

// Quoted values may hold spaces and end at the next quote; unquoted ones end at whitespace. A key
// without '=' fails, so a bare word after the tag is an error. Example: info face="My Font"
// size=32 gives the tag info, face as My Font and size as 32.
bool splitLine(std::string_view line, Line& out, std::string& error) {
  out.tag.clear();
  out.values.clear();
  std::size_t i = 0;
  auto skipSpaces = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
  };
  skipSpaces();
  while (i < line.size() && line[i] != ' ' && line[i] != '\t')
    out.tag += line[i++];
  for (skipSpaces(); i < line.size(); skipSpaces()) {
    std::string key;
    while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t')
      key += line[i++];
    if (i >= line.size() || line[i] != '=') {
      error = "expected key=value after '" + key + "'";
      return false;
    }
    ++i;
    std::string value;
    if (i < line.size() && line[i] == '"') {
      std::size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos) {
        error = "unterminated quoted value of '" + key + "'";
        return false;
      }
      value = std::string(line.substr(i + 1, end - i - 1));
      // Resumes after the closing quote; text right after it starts the next key without needing a
      // space.
      i = end + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t')
        value += line[i++];
    }
    out.values.emplace_back(std::move(key), std::move(value));
  }
  return true;
}

// Returns the first value for the key; later duplicates are ignored.
const std::string* find(const Line& line, const char* key) {
  for (const auto& kv : line.values) {
    if (kv.first == key)
      return &kv.second;
  }
  return nullptr;
}

// Reads an integer value; a missing key keeps `out` unless required.
bool readInt(const Line& line, const char* key, int& out, bool required, std::string& error) {
  const std::string* v = find(line, key);
  if (!v) {
    if (required)
      error = std::string("missing '") + key + "'";
    return !required;
  }
  int value = 0;
  // from_chars accepts no leading '+' or spaces, stops early at trailing text (so 12px fails the
  // ptr check) and reports an error on overflow or an empty value.
  auto res = std::from_chars(v->data(), v->data() + v->size(), value);
  if (res.ec != std::errc() || res.ptr != v->data() + v->size()) {
    error = std::string("'") + key + "' is not a whole number: '" + *v + "'";
    return false;
  }
  out = value;
  return true;
}

// Rejects empty names, names starting with a slash or backslash, any name containing a colon, and
// any segment equal to "..", splitting on both kinds of slash.
bool isSafePageName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
    return false;
  std::size_t start = 0;
  // Using <= lets a trailing separator yield a final empty segment; start moves past size after
  // the last segment.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos)
      end = name.size();
    if (name.compare(start, end - start, "..") == 0)
      return false;
    start = end + 1;
  }
  return true;
}
} // namespace

bool VBMFontFile::parse(const char* text, std::size_t length, std::string& error) {
  *this = VBMFontFile();
  if (!parseInto(text, length, error)) {
    *this = VBMFontFile();
    return false;
  }
  return true;
}

bool VBMFontFile::parseInto(const char* text, std::size_t length, std::string& error) {
  if (!text) {
    error = "no text";
    return false;
  }
  std::string_view all(text, length);
  bool haveCommon = false;
  int pageCount = 0;
  int lineNo = 0;
  std::vector<std::pair<int, VBMFontGlyph>> pendingGlyphs;
  // pos = end + 1 passes the end after the final line and ends the loop; text without a trailing
  // newline still yields its last line.
  for (std::size_t pos = 0; pos < all.size();) {
    std::size_t end = all.find('\n', pos);
    if (end == std::string_view::npos)
      end = all.size();
    std::string_view raw = all.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // Strips the \r of CRLF line endings.
    if (!raw.empty() && raw.back() == '\r')
      raw.remove_suffix(1);
    if (raw.find('\0') != std::string_view::npos) {
      error = "line " + std::to_string(lineNo) + ": unexpected zero byte";
      return false;
    }
    Line line;
    std::string why;
    if (!splitLine(raw, line, why)) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    }
    auto fail = [&](const std::string& reason) {
      error = "line " + std::to_string(lineNo) + " (" + line.tag + "): " + reason;
      return false;
    };
    if (line.tag == "info") {
      if (const std::string* f = find(line, "face"))
        face = *f;
      // size is optional; a missing size keeps its value of 0.
      if (!readInt(line, "size", size, false, why))
        return fail(why);
    } else if (line.tag == "common") {
      // Evaluation stops at the first missing or malformed key, whose message is left in why.
      if (!readInt(line, "lineHeight", lineHeight, true, why) || !readInt(line, "base", base, true, why) ||
          !readInt(line, "scaleW", scaleW, true, why) || !readInt(line, "scaleH", scaleH, true, why) ||
          !readInt(line, "pages", pageCount, true, why))
        return fail(why);
      if (lineHeight < 1 || lineHeight > 4096)
        return fail("line height out of range");
      if (scaleW < 1 || scaleH < 1 || scaleW > maxPageSide || scaleH > maxPageSide)
        return fail("page size out of range");
      if (pageCount < 1 || pageCount > maxPages)
        return fail("page count out of range");
      // A later common line replaces the page list, dropping the page names read before it.
      pages.assign(std::size_t(pageCount), std::string());
      haveCommon = true;
    } else if (line.tag == "page") {
      // A page line needs common first, because the page count bounds its id.
      if (!haveCommon)
        return fail("page before common");
      int id = -1;
      if (!readInt(line, "id", id, true, why))
        return fail(why);
      const std::string* file = find(line, "file");
      if (id < 0 || id >= pageCount)
        return fail("page id out of range");
      if (!file || !isSafePageName(*file))
        return fail("missing or unsafe page file name");
      // A repeated page id overwrites the earlier name.
      pages[std::size_t(id)] = *file;
    } else if (line.tag == "char") {
      VBMFontGlyph g;
      if (!readInt(line, "id", g.id, true, why) || !readInt(line, "x", g.x, true, why) ||
          !readInt(line, "y", g.y, true, why) || !readInt(line, "width", g.width, true, why) ||
          !readInt(line, "height", g.height, true, why) || !readInt(line, "xoffset", g.xoffset, true, why) ||
          !readInt(line, "yoffset", g.yoffset, true, why) ||
          !readInt(line, "xadvance", g.xadvance, true, why) || !readInt(line, "page", g.page, false, why))
        return fail(why);
      // Ids run up to the Unicode maximum, 0x10FFFF.
      if (g.id < 0 || g.id > 0x10FFFF)
        return fail("character id out of range");
      if (g.width < 0 || g.height < 0 || g.x < 0 || g.y < 0 || g.x > maxPageSide || g.y > maxPageSide ||
          g.width > maxPageSide || g.height > maxPageSide || g.xoffset < -4096 || g.xoffset > 4096 ||
          g.yoffset < -4096 || g.yoffset > 4096 || g.xadvance < -4096 || g.xadvance > 4096)
        return fail("character values out of range");
      // The limit counts char lines, duplicates included.
      if (int(pendingGlyphs.size()) >= maxGlyphs)
        return fail("too many characters");
      // Keeps the line number for the message of the deferred cell check.
      pendingGlyphs.emplace_back(lineNo, g);
    } else if (line.tag == "kerning") {
      int first = 0, second = 0, amount = 0;
      if (!readInt(line, "first", first, true, why) || !readInt(line, "second", second, true, why) ||
          !readInt(line, "amount", amount, true, why))
        return fail(why);
      if (amount < -4096 || amount > 4096)
        return fail("kerning amount out of range");
      if (int(kernings.size()) >= maxGlyphs)
        return fail("too many kerning pairs");
      // A repeated pair overwrites its amount.
      kernings[{first, second}] = amount;
    }
    // Other lines ("chars", "kernings", empty ones) carry nothing we use.
  }
  if (!haveCommon) {
    error = "no 'common' line";
    return false;
  }
  // Every page slot must have been named.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].empty()) {
      error = "page " + std::to_string(i) + " has no file";
      return false;
    }
  }
  for (const auto& [glyphLine, g] : pendingGlyphs) {
    // Example: with scaleW 256, x 250 and width 8, 258 > 256 and the cell is rejected. The sums
    // cannot overflow, since each term is at most maxPageSide.
    if (g.page < 0 || g.page >= pageCount || g.x + g.width > scaleW || g.y + g.height > scaleH) {
      error = "line " + std::to_string(glyphLine) + " (char): cell outside its page";
      return false;
    }
    // A repeated id keeps the glyph of its last char line.
    glyphs[g.id] = g;
  }
  return true;
}
