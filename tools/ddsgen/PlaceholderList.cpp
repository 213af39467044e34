/*
 * Parses a text list of placeholder textures into entries, renders each entry to an RGBA image and
 * writes the images as .dds files below a folder. parse replaces entries only when every line is
 * valid, and writeAll writes whatever entries hold. render hands the soft patterns to SoftPatterns
 * first and draws solid, gradient and checker itself. writeAll renders and encodes the entries in
 * list order and stops at the first file it cannot write.
 */
#include "PlaceholderList.h"

#include <charconv>
#include <filesystem>
#include <memory>
#include <sstream>

#include "SoftPatterns.h"
#include "engine/io/VDiskFileOutStream.h"

namespace {
// Requires exactly eight characters, all consumed as hex, so "FFFFFF" (six) and "GGFFFFFF" are
// refused; the first pair becomes the top byte, which is red.
bool parseColor(const std::string& text, std::uint32_t& out) {
  if (text.size() != 8)
    return false;
  auto res = std::from_chars(text.data(), text.data() + 8, out, 16);
  return res.ec == std::errc() && res.ptr == text.data() + 8;
}

// The whole text must be a decimal int: "4x" stops early and fails, and a value out of int range
// comes back from from_chars as an error.
bool parseInt(const std::string& text, int& out) {
  auto res = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && res.ec == std::errc() && res.ptr == text.data() + text.size();
}

// Refuses empty, absolute, backslash or colon names, then walks each '/'-separated part. An empty
// part (from "a//b" or a trailing '/'), "." or ".." fails; for "a/b.dds" the parts are "a" and
// "b.dds". The name must also be longer than ".dds" and end in it.
bool isSafeName(const std::string& name) {
  if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos ||
      name.find(':') != std::string::npos)
    return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos)
      end = name.size();
    std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..")
      return false;
    start = end + 1;
  }
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".dds") == 0;
}

// Writes one pixel as the bytes R, G, B, A of a 0xRRGGBBAA value; x and y must lie inside the
// image.
void put(VDdsImage& image, int x, int y, std::uint32_t rgba) {
  std::uint8_t* p = &image.rgba[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4];
  p[0] = std::uint8_t(rgba >> 24);
  p[1] = std::uint8_t(rgba >> 16);
  p[2] = std::uint8_t(rgba >> 8);
  p[3] = std::uint8_t(rgba);
}
} // namespace

bool PlaceholderList::parse(const std::string& text, std::string& error) {
  // Cleared at once so that a failed parse leaves no entries; lines that pass collect in parsed
  // and are kept only at the end.
  entries.clear();
  std::istringstream lines(text);
  std::string line;
  int lineNo = 0;
  std::vector<Entry> parsed;
  while (std::getline(lines, line)) {
    ++lineNo;
    // Drops the carriage return of a CRLF line end so that the last word still parses.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;)
      w.push_back(word);
    // A word read with >> holds at least one character, so w[0][0] exists; blank lines and lines
    // starting with '#' are skipped.
    if (w.empty() || w[0][0] == '#')
      continue;
    auto fail = [&](const std::string& reason) {
      error = "line " + std::to_string(lineNo) + ": " + reason;
      return false;
    };
    Entry e;
    e.name = w[0];
    if (!isSafeName(e.name))
      return fail("'" + e.name + "' is not a relative .dds name inside the folder");
    if (w.size() < 5 || !parseInt(w[1], e.width) || !parseInt(w[2], e.height) || e.width < 1 ||
        e.height < 1 || e.width > maxSide || e.height > maxSide)
      return fail("expected a size from 1 to " + std::to_string(maxSide) + " after the name");
    e.pattern = w[3];
    // wanted counts every word of the line: solid 5 (name, width, height, pattern, colour),
    // gradient 6, checker 7. Soft patterns report their own count, and 0 means an unknown pattern.
    std::size_t wanted = e.pattern == "solid"      ? 5
                         : e.pattern == "gradient" ? 6
                         : e.pattern == "checker"  ? 7
                                                   : SoftPatterns::wordCount(e.pattern);
    if (wanted == 0)
      return fail("unknown pattern '" + e.pattern + "'");
    if (w.size() != wanted)
      return fail("wrong number of values for '" + e.pattern + "'");
    // Reads at most two colours, and only as many as leave room before wanted. Checker, radial and
    // cloud get w[4] and w[5]; solid, streak and glint get only w[4]. The seventh word is handled
    // below.
    for (std::size_t c = 0; c + 4 < wanted && c < 2; ++c) {
      if (!parseColor(w[4 + c], e.colors[c]))
        return fail("'" + w[4 + c] + "' is not a colour RRGGBBAA");
    }
    // Word 6 is the cell size for checker and the seed for cloud, and both are stored in e.cell; a
    // seed may be 0, but a cell may not.
    if (e.pattern == "checker" && (!parseInt(w[6], e.cell) || e.cell < 1))
      return fail("the checker cell size must be a positive number");
    if (e.pattern == "cloud" && (!parseInt(w[6], e.cell) || e.cell < 0))
      return fail("the cloud's seed must be a number from 0 up");
    // Each line is checked against the earlier ones, so the error carries the line number of the
    // second occurrence.
    for (const Entry& other : parsed) {
      if (other.name == e.name)
        return fail("'" + e.name + "' is listed twice");
    }
    parsed.push_back(e);
  }
  entries = std::move(parsed);
  return true;
}

VDdsImage PlaceholderList::render(const Entry& e) {
  VDdsImage image;
  image.width = e.width;
  image.height = e.height;
  // The buffer starts zeroed, with the size worked out in size_t.
  image.rgba.assign(std::size_t(e.width) * std::size_t(e.height) * 4, 0);
  if (SoftPatterns::render(e, image))
    return image;
  // The checker is the look of missing art: the game can tell it drew one.
  image.placeholder = e.pattern == "checker";
  for (int y = 0; y < e.height; ++y) {
    for (int x = 0; x < e.width; ++x) {
      std::uint32_t c = e.colors[0];
      if (e.pattern == "checker") {
        // The parity of the cell indices picks the colour. With cell 2, pixel (1,1) gives (0+0)%2
        // = 0, the first colour, and (2,0) gives (1+0)%2 = 1, the second.
        c = e.colors[((x / e.cell) + (y / e.cell)) % 2];
      } else if (e.pattern == "gradient") {
        // t runs from 0 at the left column to 1 at the right, and a one-pixel-wide image takes the
        // left colour. Each byte is blended on its own and rounded by adding 0.5: from 000000FF to
        // FF804000 over width 3, the middle red is 255*0.5+0.5, giving 128.
        float t = e.width > 1 ? float(x) / float(e.width - 1) : 0.0f;
        c = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          float a = float((e.colors[0] >> shift) & 0xFF), b = float((e.colors[1] >> shift) & 0xFF);
          c |= std::uint32_t(a + (b - a) * t + 0.5f) << shift;
        }
      }
      put(image, x, y, c);
    }
  }
  return image;
}

bool PlaceholderList::writeAll(const std::string& folder, std::string& error) const {
  for (const Entry& e : entries) {
    std::filesystem::path path = std::filesystem::path(folder) / e.name;
    std::error_code ec;
    // create_directories reports through ec instead of throwing; a folder that is still missing
    // shows up as a failed open below.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::vector<std::uint8_t> bytes = render(e).encode();
    std::unique_ptr<VDiskFileOutStream> out = VDiskFileOutStream::create(path.c_str());
    // A file that cannot be opened, fully written or closed ends the run with its path, and the
    // files written before it stay.
    if (!out || out->Write(bytes.data(), bytes.size()) != bytes.size() || !out->Close()) {
      error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}
